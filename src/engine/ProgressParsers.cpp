#include "engine/ProgressParsers.h"

// Placeholder bodies: every parser reads nothing yet.
int ClockToSeconds(const QString &) { return 0; }
int CountOccurrences(const QString &, const QString &) { return 0; }
int ParseClockProgress(const QString &, const QString &) { return 0; }
int ParseBracketPercent(const QString &) { return 0; }
int ParseFdkPercent(const QString &, const OutputListHook &) { return 0; }
int ParseSoxPercent(const QString &) { return 0; }
int ParseLamePercent(const QString &) { return 0; }
int ParseFlacPercent(const QString &) { return 0; }
int ParseFhgPercent(const QString &) { return 0; }
int ParseOpusClock(const QString &, const QString &) { return 0; }
int ParseMpcPercent(const QString &) { return 0; }
int ParseColumnTenPercent(const QString &) { return 0; }
int ParseTakDots(const QString &) { return 0; }
int ParseNeroSeconds(const QString &, const QString &) { return 0; }
int ParseWmaPercent(const QString &) { return 0; }
int ParseLossyWavPercent(const QString &) { return 0; }
int ParseDcaPercent(const QString &) { return 0; }
int ParseWavPackPercent(const QString &) { return 0; }
int SlotProgress(TEncoderType, const QString &, const QString &, const OutputListHook &) { return 0; }
int MergeProgress(TEncoderType, const QString &, const QString &, const OutputListHook &) { return 0; }
