// A cue track or trimmed range with "Check if input needs decoding to wav"
// on: the decoder seeks the source to the cut's start (-ss before -i) where
// that gives the very samples of decoding from the file's start and dropping
// all before the cut (PCM WAV, FLAC, WavPack), and keeps that form elsewhere
// (MP3, Opus, Vorbis, a rate change). Both command lines of every case are
// run for real and their PCM compared.

#include "builders/FileJobBuilder.h"
#include "engine/UnitEncoder.h"
#include "fixtures/BuilderFixtures.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace BuilderFixtures;

namespace
{

constexpr qint64 SourceMs = 8000;

TestMedia::ToolResult tool(const QString &program, const QStringList &args)
{
    return TestMedia::Run(program, args);
}

// The MD5 of the decoded audio as 32-bit samples, and the sample count.
QString pcmHash(const QString &path)
{
    const TestMedia::ToolResult r =
        tool(QStringLiteral("ffmpeg"),
             {"-v", "error", "-i", path, "-c:a", "pcm_s32le", "-f", "md5", "-"});
    return r.exitCode == 0 ? r.output.trimmed() : QStringLiteral("error: ") + r.output;
}

struct Built {
    TEncoder slot;
    RunData run;
    RecordingLog log;
};

} // namespace

class TestCutSeek : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The decode stage of the entry's job.
    static EncoderStage decodeStage(FileJobSettings settings, const FileListEntry &entry,
                                    bool checkDecoding)
    {
        settings.general.checkDecodingNeeded = checkDecoding;
        Built b;
        FileJobBuilder builder(settings, {entry}, &b.log);
        builder.buildJob(0, 1, b.slot, b.run);
        return b.slot.CommandCount() > 0 ? b.slot.stage(0) : EncoderStage();
    }

    // Runs the stage and returns the PCM hash of the WAV it wrote.
    static QString decodedHash(const EncoderStage &stage)
    {
        const QStringList args = ToolArguments(stage);
        const TestMedia::ToolResult r = tool(stage.executable, args);
        if (r.exitCode != 0)
            return QStringLiteral("error: ") + r.output;
        return pcmHash(args.last());
    }

    // The argument string without its last value, the output (a new name
    // for every job).
    static QString withoutOutput(const QString &arguments)
    {
        return arguments.left(arguments.lastIndexOf(QLatin1String(" \"")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(LoadMediaInfo());
        QVERIFY(QDir().mkpath(path("src")));
        // A sweep under noise: no two stretches of samples alike, so a cut one
        // sample off shows.
        const QString w16 = path("src/w16.wav");
        const QString w24 = path("src/w24.wav");
        const QStringList signal = {"synth", "8", "sine", "200-5000", "whitenoise", "vol", "0.4"};
        QCOMPARE(tool("sox", QStringList{"-n", "-r", "44100", "-c", "2", "-b", "16", w16} + signal)
                     .exitCode,
                 0);
        QCOMPARE(tool("sox", QStringList{"-n", "-r", "48000", "-c", "2", "-b", "24", "-t",
                                         "wavpcm", w24} +
                                 signal)
                     .exitCode,
                 0);
        QCOMPARE(tool("flac", {"-s", "-f", w16, "-o", path("src/f16.flac")}).exitCode, 0);
        QCOMPARE(tool("flac", {"-s", "-f", w24, "-o", path("src/f24.flac")}).exitCode, 0);
        QCOMPARE(tool("wavpack", {"-q", "-y", w16, "-o", path("src/w16.wv")}).exitCode, 0);
        QCOMPARE(tool("lame", {"--quiet", w16, path("src/l.mp3")}).exitCode, 0);
        QCOMPARE(tool("opusenc", {"--quiet", w16, path("src/o.opus")}).exitCode, 0);
        QCOMPARE(tool("oggenc", {"-Q", w16, "-o", path("src/v.ogg")}).exitCode, 0);
    }

    void sameSamples_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("cue");
        QTest::addColumn<qint64>("startMs");
        QTest::addColumn<qint64>("endMs");
        QTest::addColumn<QString>("option"); // a decoder option of the codec settings
        QTest::addColumn<bool>("seeks");     // with the setting on

        struct Cut {
            const char *name;
            bool cue;
            qint64 start;
            qint64 end;
        };
        // 3013 ms is no frame's start (FLAC's 4096-sample frames, WavPack's
        // blocks), and not a whole number of samples at 44.1 kHz.
        const Cut cuts[] = {{"first track", true, 0, 2500},
                            {"mid track", true, 2000, 4750},
                            {"off frame", true, 3013, 5987},
                            {"last track to the end", true, 5337, SourceMs},
                            {"trimmed", false, 1250, 6500}};
        const struct {
            const char *file;
            bool seeks;
        } sources[] = {{"w16.wav", true}, {"w24.wav", true}, {"f16.flac", true},
                       {"f24.flac", true}, {"w16.wv", true},  {"l.mp3", false},
                       {"o.opus", false},  {"v.ogg", false}};
        for (const auto &source : sources) {
            for (const Cut &cut : cuts) {
                QTest::addRow("%s, %s", source.file, cut.name)
                    << path(QStringLiteral("src/") + source.file) << cut.cue << cut.start
                    << cut.end << QString() << source.seeks;
            }
        }
        // What the decoder changes per sample keeps the seek; a rate change
        // does not (the resampler would start elsewhere in the signal).
        for (const char *file : {"f24.flac", "w16.wav"}) {
            const QString source = path(QStringLiteral("src/") + file);
            QTest::addRow("%s, 16 bits", file) << source << true << 3013LL << 5987LL << "bits 16"
                                               << true;
            QTest::addRow("%s, mono", file) << source << true << 3013LL << 5987LL
                                            << "channels Mono" << true;
            QTest::addRow("%s, 22050 Hz", file) << source << true << 3013LL << 5987LL
                                                << "rate 22050" << false;
        }
    }

    // The setting on and off give the same samples; on seeks the source
    // where the table says so, off keeps the cut after the output switches.
    void sameSamples()
    {
        QFETCH(QString, source);
        QFETCH(bool, cue);
        QFETCH(qint64, startMs);
        QFETCH(qint64, endMs);
        QFETCH(QString, option);
        QFETCH(bool, seeks);

        FileJobSettings s = Settings(m_dir.path(), RunMethod::EncodeAudio, etFLAC);
        const QString value = option.section(QLatin1Char(' '), 1);
        if (option.startsWith(QLatin1String("bits")))
            s.decode.bitDepth = value;
        else if (option.startsWith(QLatin1String("channels")))
            s.decode.channels = value;
        else if (option.startsWith(QLatin1String("rate")))
            s.decode.sampleRate = value;
        FileListEntry entry = cue ? CueTrackEntry(source, startMs, endMs, "01", "Track")
                                  : AudioFileEntry(source);
        if (!cue) {
            entry.StartMs = startMs;
            entry.EndMs = endMs;
            entry.LengthMs = endMs - startMs;
        }

        const EncoderStage onStage = decodeStage(s, entry, true);
        const EncoderStage offStage = decodeStage(s, entry, false);
        const QString &on = onStage.arguments;
        const QString &off = offStage.arguments;
        QVERIFY2(off.startsWith(QStringLiteral(" -y -i ")), qPrintable(off));
        QVERIFY2(off.contains(QStringLiteral(" -ss ") + FormatCutTime(startMs) +
                              QStringLiteral(" -t ") + FormatCutTime(endMs - startMs) +
                              QStringLiteral(" \"")),
                 qPrintable(off));
        if (!seeks) {
            // Today's command line itself. (With a rate change ffmpeg's soxr
            // output is not the same from one run to the next, so no hash
            // could be compared anyway.)
            QCOMPARE(withoutOutput(on), withoutOutput(off));
            return;
        }
        QVERIFY2(on.startsWith(QStringLiteral(" -y -ss ") + FormatCutTime(startMs) +
                               QStringLiteral(" -i ")),
                 qPrintable(on));
        QVERIFY2(on.contains(QStringLiteral(" -t ") + FormatCutTime(endMs - startMs) +
                             QStringLiteral(" \"")),
                 qPrintable(on));
        QCOMPARE(on.count(QStringLiteral(" -ss ")), 1);
        const QString onHash = decodedHash(onStage);
        QVERIFY2(onHash.startsWith(QLatin1String("MD5=")), qPrintable(onHash));
        QCOMPARE(onHash, decodedHash(offStage));
    }
};

QTEST_GUILESS_MAIN(TestCutSeek)
#include "tst_cutseek.moc"
