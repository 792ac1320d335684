#pragma once

#include "common/UnitCommonTypes.h"

#include <QString>
#include <QStringList>

struct CodecSettings;

// The main window's one-line codec summary (SummaryLabel):
// "Sample rate: 44100 | Channels: Original | Bit depth: Original | VBR: 2".
QString CodecSummaryLabel(TEncoderType kind, const CodecSettings &settings);
// The codec part alone (after the last " | ").
QString CodecSummaryPart(TEncoderType kind, const CodecSettings &settings);
// The label while "Copy Audio" is chosen on the converter tab.
inline const QString CopyingAudioSummary = QStringLiteral("Copying audio");

// The encoder lines of the run's settings summary ("Encoder: Lame",
// "VBR: 2", "Algorithm quality: 3").
QStringList EncoderSummaryLines(TEncoderType kind, const CodecSettings &settings);
// The two lossyWAV lines that precede them when the pre-stage applies, else
// nothing.
QStringList LossyWavSummaryLines(TEncoderType kind, const CodecSettings &settings);
