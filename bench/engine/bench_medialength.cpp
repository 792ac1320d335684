// The cost of measuring an output's audio in-process (MeasureAudio), set
// against the encode that wrote the output and against an ffprobe run that
// counts the same packets. One sox-made source of the given length is encoded
// by each tool; each output is then measured several times (the best and the
// median time are printed, the file being in the page cache as it is right
// after an encode). For lossless outputs, the decode and hash of their
// samples (DecodeAudioContent, the check of their content) is timed too. Not
// a test: nothing is asserted.
//
//   bench_medialength [seconds] [runs]   (defaults: 30 s, 20 runs)
#include "engine/AudioContent.h"
#include "engine/MediaLength.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

struct Encoder {
    const char *name;
    QString output;
    QString program;
    QStringList args; // "%in" and "%out" stand for the two paths
};

double runMs(const QString &program, QStringList args, const QString &in, const QString &out)
{
    args.replaceInStrings(QStringLiteral("%in"), in);
    args.replaceInStrings(QStringLiteral("%out"), out);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1.0;
    return double(clock.nsecsElapsed()) / 1e6;
}

struct Timing {
    double best = 0.0;
    double median = 0.0;
};

template <typename Work> Timing time(int runs, Work work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const double seconds = args.size() > 1 ? args.at(1).toDouble() : 30.0;
    const int runs = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 20;

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.wav"));
    if (runMs(QStringLiteral("sox"),
              {"-n", "-r", "44100", "-c", "2", "-b", "16", "%out", "synth",
               QString::number(seconds), "sine", "440", "sine", "660", "vol", "0.5"},
              {}, source) < 0) {
        std::fprintf(stderr, "sox could not make the source\n");
        return 1;
    }

    const QStringList ffmpeg = {"-nostdin", "-v", "error", "-y", "-i", "%in"};
    const std::vector<Encoder> encoders = {
        {"WAV (sox)", "out.wav", "sox", {"%in", "%out"}},
        {"WAV (ffmpeg)", "ff.wav", "ffmpeg", ffmpeg + QStringList{"%out"}},
        {"FLAC (flac -5)", "out.flac", "flac", {"-s", "-f", "-5", "-o", "%out", "%in"}},
        {"WavPack", "out.wv", "wavpack", {"-q", "-y", "%in", "-o", "%out"}},
        {"MP3 (lame -V2)", "out.mp3", "lame", {"--quiet", "-V2", "%in", "%out"}},
        {"AAC (ffmpeg, ADTS)", "out.aac", "ffmpeg", ffmpeg + QStringList{"-c:a", "aac", "%out"}},
        {"Opus (opusenc)", "out.opus", "opusenc", {"--quiet", "%in", "%out"}},
    };

    std::printf("%.0f s of 44.1 kHz stereo, %d runs each (times in ms)\n", seconds, runs);
    std::printf("%-20s %9s %12s %12s %8s %10s %12s\n", "output", "encode", "measure best",
                "measure med", "share", "ffprobe", "samples med");
    for (const Encoder &encoder : encoders) {
        const QString output = dir.filePath(encoder.output);
        const double encodeMs = runMs(encoder.program, encoder.args, source, output);
        if (encodeMs < 0) {
            std::printf("%-20s could not be encoded\n", encoder.name);
            continue;
        }
        MeasuredAudio measured;
        const Timing measure = time(runs, [&] { measured = MeasureAudio(output); });
        const double probeMs =
            runMs(QStringLiteral("ffprobe"),
                  {"-v", "error", "-select_streams", "a:0", "-count_packets", "-show_entries",
                   "stream=nb_read_packets", "-of", "csv=p=0", "%in"},
                  output, {});
        const Timing content =
            measured.lossless ? time(runs, [&] { DecodeAudioContent(output); }) : Timing{};
        std::printf("%-20s %9.1f %12.2f %12.2f %7.2f%% %10.1f %12.2f   %s %.3f s\n", encoder.name,
                    encodeMs, measure.best, measure.median, 100.0 * measure.median / encodeMs,
                    probeMs, content.median, measured.ok ? "" : "NOT OK", measured.seconds);
    }
    return 0;
}
