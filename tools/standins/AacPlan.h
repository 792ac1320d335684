#pragma once

#include "FfmpegEncode.h"

#include <QPair>
#include <QVector>

// What the AAC stand-ins share: ffmpeg's native AAC encoder (AAC LC only) into
// an MP4-family container chosen by the output's extension.
struct AacRequest {
    QString product;
    QString input;
    QString output;
    int kbps = 128;
    QString rateText;        // how the tool's setting became kbps, for the announcement
    bool fastStart = false;  // moov atom before the media data
    bool ignoreLength = false; // read the WAV to its end whatever its header says
    int sampleRate = 0;      // 0 keeps the input's rate
    QStringList notHonoured;
};
FfmpegPlan BuildAacPlan(const AacRequest &request);

// Channels of the input WAV (2 when its header cannot be read): the tools' VBR
// qualities are mapped to bit rates per channel pair.
int InputChannels(const QString &input);
// A stereo bit rate for another channel count.
int ScaleStereoKbps(double stereoKbps, int channels);
// Straight-line interpolation in a table of (setting, value), held at its ends.
double Interpolate(const QVector<QPair<double, double>> &table, double x);
