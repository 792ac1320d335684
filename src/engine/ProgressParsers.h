#pragma once

#include "common/UnitCommonTypes.h"

#include <QString>
#include <functional>

// Progress parsers: pure functions from one trimmed output line (and, for the
// time-based ones, the length in whole seconds as text) to a whole percentage.
// Every parser returns 0 when the text does not fit its pattern; none clamps.

// Receives texts a parser copies to the log window's output list.
using OutputListHook = std::function<void(const QString &)>;

// "hh:mm:ss" (exactly 8 characters, three parts) as seconds; a part that is
// not a plain number counts 0; any other text gives 0.
int ClockToSeconds(const QString &text);
// Non-overlapping occurrences of needle in text.
int CountOccurrences(const QString &needle, const QString &text);

int ParseClockProgress(const QString &text, const QString &length);
int ParseBracketPercent(const QString &text);
int ParseFdkPercent(const QString &text, const OutputListHook &toOutputList = {});
int ParseSoxPercent(const QString &text);
int ParseLamePercent(const QString &text);
int ParseFlacPercent(const QString &text);
int ParseFhgPercent(const QString &text);
int ParseOpusClock(const QString &text, const QString &length);
int ParseMpcPercent(const QString &text);
int ParseColumnTenPercent(const QString &text);
int ParseTakDots(const QString &text);
int ParseNeroSeconds(const QString &text, const QString &length);
int ParseWmaPercent(const QString &text);
int ParseLossyWavPercent(const QString &text);
int ParseDcaPercent(const QString &text);
int ParseWavPackPercent(const QString &text);

// The parser of a worker slot's running stage, chosen by its kind; 0 for an
// empty line and for kinds without a parser.
int SlotProgress(TEncoderType kind, const QString &lastLine, const QString &stageDuration,
                 const OutputListHook &toOutputList = {});
// The merge slot's dispatch: the merge total duration replaces the stage's;
// Monkey's Audio, TTA and WavPack lines also go to the debug output, WavPack
// lines to the output list too.
int MergeProgress(TEncoderType kind, const QString &lastLine, const QString &mergeTotalDuration,
                  const OutputListHook &toOutputList = {});
