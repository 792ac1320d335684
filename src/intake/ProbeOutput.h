#pragma once

#include "common/UnitTagTypes.h"

#include <QByteArray>
#include <QStringList>

// Pure readers of the probe tools' captured output (standard output and
// standard error in arrival order, one string per line).

// The tool's bytes as lines: UTF-8, split at LF, a CR before the LF dropped;
// no bytes give no lines.
QStringList SplitToolOutput(const QByteArray &bytes);

// The INI part of ffprobe's output. The banner, the input summary and the
// warnings share the pipe with the sections (the banner before the first
// section, warnings between sections), so only section headers such as
// "[streams.stream.0]" and "key=value" lines after the first header are kept.
QStringList ProbeIniLines(const QStringList &captured);

// The "index" of every section whose "codec_type" is exactly "audio", in
// file order ("0" when the section has no "index").
QStringList AudioStreamIndexesFromIni(const QStringList &captured);

// Milliseconds from the first section whose "duration_ts" and "time_base"
// (with every "1/" removed; both "0" when missing) are plain numbers:
// duration_ts / time_base * 1000, or 0 when the time base is 0.
double DurationMsFromIni(const QStringList &captured);

// The four ReplayGain values from ffprobe's JSON output: a trimmed line whose
// first 24 characters are "REPLAYGAIN_TRACK_GAIN": (quotes, exact case) and
// so on gives the value with the key, every quote, every "," and every "dB"
// removed. A later line overwrites an earlier one.
TRGInfo RGInfoFromJsonLines(const QStringList &captured);

// The picture tool's answer: its first line, or "fff" when it printed nothing.
QString FirstLineOrNoPicture(const QStringList &captured);
