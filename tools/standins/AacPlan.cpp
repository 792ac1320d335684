/*
 * Turns an AacRequest into the ffmpeg arguments for an AAC encode, and holds the arithmetic that
 * maps a tool's quality setting to a bit rate. A caller looks up a stereo rate with Interpolate,
 * scales it by InputChannels through ScaleStereoKbps, stores it in the request and passes that to
 * BuildAacPlan. Nothing is run here.
 */
#include "AacPlan.h"

#include "WavFormat.h"

#include <QFileInfo>

#include <cmath>

int InputChannels(const QString &input)
{
    const int channels = ReadWavFormat(input).channels;
    // Falling back to 2 makes ScaleStereoKbps leave the stereo rate as it is.
    return channels > 0 ? channels : 2;
}

int ScaleStereoKbps(double stereoKbps, int channels)
{
    // 170 kbit/s for stereo becomes 85 for mono and 510 for six channels; the result never drops
    // below 8.
    return qMax(8, static_cast<int>(std::lround(stereoKbps * channels / 2.0)));
}

double Interpolate(const QVector<QPair<double, double>> &table, double x)
{
    // The table must not be empty and its settings must rise, or the first matching segment below
    // would be the wrong one.
    if (x <= table.first().first)
        return table.first().second;
    // With (2, 64) and (3, 96), x = 2.5 gives 64 + 32 * 0.5 / 1 = 80.
    for (int i = 1; i < table.size(); ++i) {
        const auto &a = table.at(i - 1);
        const auto &b = table.at(i);
        if (x <= b.first)
            return a.second + (b.second - a.second) * (x - a.first) / (b.first - a.first);
    }
    return table.last().second;
}

FfmpegPlan BuildAacPlan(const AacRequest &request)
{
    FfmpegPlan plan;
    plan.product = request.product;
    plan.input = request.input;
    plan.output = request.output;
    plan.notHonoured = request.notHonoured;
    // A WAV demuxer option: ffmpeg refuses it for any other input.
    if (request.ignoreLength && ReadWavFormat(request.input).channels > 0)
        plan.inputOptions = {QStringLiteral("-ignore_length"), QStringLiteral("1")};
    plan.outputOptions = {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                          QString::number(request.kbps) + QLatin1Char('k')};
    if (request.sampleRate > 0)
        plan.outputOptions += {QStringLiteral("-ar"), QString::number(request.sampleRate)};
    if (request.fastStart)
        plan.outputOptions += {QStringLiteral("-movflags"), QStringLiteral("+faststart")};
    // ".mp4" is written as MP4; every other name (m4a, m4b, m4r, aac, ...) as an
    // iTunes-style M4A, so the tag tool always finds MP4 atoms to write into.
    const bool mp4 = QFileInfo(request.output).suffix().compare(QLatin1String("mp4"), Qt::CaseInsensitive) == 0;
    // The format is named outright because ffmpeg would otherwise choose it by the suffix, and
    // ".aac" would give a raw stream without MP4 atoms.
    plan.outputOptions += {QStringLiteral("-f"), mp4 ? QStringLiteral("mp4") : QStringLiteral("ipod")};
    plan.encodedBy = QStringLiteral("ffmpeg's native AAC encoder (AAC LC, %1) into an %2 container")
                         .arg(request.rateText, mp4 ? QStringLiteral("MP4") : QStringLiteral("M4A"));
    return plan;
}
