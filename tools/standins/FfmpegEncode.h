#pragma once

#include "StandinConsole.h"

#include <QString>
#include <QStringList>
#include <functional>

// One encode through ffmpeg: the settings already mapped to ffmpeg's switches.
struct FfmpegPlan {
    QString product;            // the missing tool, for example "FDK AAC"
    QString encodedBy;          // what encodes instead, with the mapped settings
    QString input;
    QString output;
    QStringList inputOptions;   // before -i
    QStringList outputOptions;  // codec, rate and container switches
    QStringList notHonoured;
};

// The tool's own progress line for a percentage (0 to 100) and the seconds of
// audio done and in all (total 0 when unknown).
using ProgressLine = std::function<QString(int percent, double doneSeconds, double totalSeconds)>;

// Announces the plan, runs ffmpeg into a partial file, prints progress lines as
// it goes and the 100 % line only once the output is complete and in place.
// Returns the stand-in's exit code.
int RunFfmpegPlan(StandinConsole &console, const FfmpegPlan &plan, const ProgressLine &progressLine);

// ffmpeg reads a path as a URL unless it is marked as a file, so a name like
// "-x.wav" or "http:x" stays a file name.
QString FfmpegFileUrl(const QString &path);
