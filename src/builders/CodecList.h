#pragma once

#include "common/UnitCommonTypes.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The main window's codec list. Its order differs from TEncoderType: the list
// index is what the codec settings pages, the custom options and the presets
// are numbered by, the kind is what the builders and the runner use.
struct CodecListEntry {
    QString item;        // the list text, "[Lossy] [*.mp3] Lame"
    TEncoderType kind;
    QString extension;   // ".mp3"; empty where the AAC extension setting decides
    QString captionName; // "MP3" in the settings window caption
    QString customKey;   // the key of the custom options in custom.ini
};

const QVector<CodecListEntry> &CodecListEntries();

// The list items in list order.
QStringList CodecListItems();

// The kind of a list index; false when the index is not a list index.
bool KindForCodecIndex(int index, TEncoderType *kind);
// The list index of a codec kind, or -1 for a kind that is not a codec.
int CodecIndexForKind(TEncoderType kind);

// The output extension of a codec: "." + the lower-cased AAC extension item
// (GeneralSettings::aacExtension) for FDK, Fraunhofer, Nero, QAAC and Apple
// Lossless; fixed otherwise (FFMpeg AAC always writes ".m4a"). Empty for a
// kind that is not a codec.
QString CodecExtension(TEncoderType kind, int aacExtensionIndex);

// "Settings for  " (two blanks) + the codec's caption name.
QString CodecSettingsCaption(int codecIndex);
