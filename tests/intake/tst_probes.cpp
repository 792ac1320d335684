/*
 * Checks the probe objects that run ffprobe or a picture tool and turn the printed text into
 * stream indexes, durations, ReplayGain values and picture types. Literal text goes through the
 * parsing functions first, then the command lines are compared, and after that the probes run
 * against recorder scripts, real media and tools that hang or are missing. A probe is built from
 * its source and tool, run through RunProbe or through Start followed by WaitUntilDone, and then
 * read through its public fields. The tests share one temporary directory and the ffprobe path
 * looked up in initTestCase.
 */
#include "fixtures/IntakeMedia.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"
#include "intake/ProbeOutput.h"
#include "intake/UnitArtworkExtractor.h"
#include "intake/UnitAudioDurationExtractor.h"
#include "intake/UnitFFProbeInformer.h"
#include "intake/UnitFileInfo.h"
#include "intake/UnitImageTypeExtractor.h"
#include "intake/UnitRGInfoExtractor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <signal.h>

namespace
{

// Text that ends in a newline yields one more, empty entry here, while SplitToolOutput drops it.
// The parsers below therefore also have to cope with a blank last line.
QStringList lines(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

// A name that would split or change a command line if it were not quoted.
const QString kHostileName = QStringLiteral("a \"b\" c\\ d\\\\\" $(x) 'é'.wav");

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot ending in _data first to
// fill the rows for its namesake. A test that is not declared in this section is not run.
class TestProbes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void splitToolOutput();
    void audioStreamIndexes_data();
    void audioStreamIndexes();
    void durationFromIni_data();
    void durationFromIni();
    void replayGainFromJson();
    void argumentStrings_data();
    void argumentStrings();
    void valuesReachTheToolUnchanged();
    void fileInfoOnRealFiles();
    void durationOnRealFiles_data();
    void durationOnRealFiles();
    void informerAndReplayGainOnRealFlac();
    void pictureToolAnswers();
    void hangingToolIsStopped();
    void missingToolDoesNotStart();

private:
    QString m_ffprobe;
    // Deleted with its contents when the test object goes. The tests share it, so a new test needs
    // file names that do not clash with those already used.
    QTemporaryDir m_dir;
};

void TestProbes::initTestCase()
{
    // If a check in this slot fails, Qt Test does not run the test functions, so they use the
    // directory and the ffprobe path without testing them again.
    QVERIFY(m_dir.isValid());
    m_ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    QVERIFY2(!m_ffprobe.isEmpty(), "ffprobe is needed");
}

void TestProbes::splitToolOutput()
{
    // A newline closes a line rather than separating two: no bytes give no lines, and a lone
    // newline gives one empty line.
    QCOMPARE(SplitToolOutput(QByteArray()), QStringList());
    QCOMPARE(SplitToolOutput("\n"), QStringList{QString()});
    // The carriage return goes with the line end, and a last line without a newline still counts.
    QCOMPARE(SplitToolOutput("jpg\r\nmore"), (QStringList{"jpg", "more"}));
    QCOMPARE(SplitToolOutput("a\n\nb\n"), (QStringList{"a", "", "b"}));
    QCOMPARE(SplitToolOutput("caf\xC3\xA9\n"), QStringList{QStringLiteral("café")});
}

void TestProbes::audioStreamIndexes_data()
{
    QTest::addColumn<QStringList>("captured");
    QTest::addColumn<QStringList>("indexes");

    // The disposition and tags subsections sit between the streams and must neither add an index
    // nor disturb the stream before them. Stream 0 is video, so 1 and 2 remain.
    QTest::newRow("video then two audio")
        << lines("[streams.stream.0]\nindex=0\ncodec_type=video\n"
                 "[streams.stream.0.disposition]\ndefault=1\n"
                 "[streams.stream.1]\nindex=1\ncodec_type=audio\n"
                 "[streams.stream.1.tags]\nlanguage=eng\n"
                 "[streams.stream.2]\nindex=2\ncodec_type=audio\n[format]\nnb_streams=3")
        << QStringList{"1", "2"};
    QTest::newRow("audio without index gives 0")
        << lines("[streams.stream.0]\ncodec_type=audio\n") << QStringList{"0"};
    // Letter case matters, so "Audio" in stream 0 is not counted, but the blank after "audio" in
    // stream 1 does not prevent a match.
    QTest::newRow("codec_type compared exactly")
        << lines("[streams.stream.0]\nindex=0\ncodec_type=Audio\n[streams.stream.1]\nindex=1\n"
                 "codec_type=audio \n")
        << QStringList{"1"};
    // Tool messages can land in the middle of a section. The stray codec_type=video after the
    // warning must not undo the audio already read for stream 0, so 0 is still reported beside 1.
    QTest::newRow("banner and warnings are not sections")
        << lines("ffprobe version 5.1.9 Copyright (c) 2007-2026 the FFmpeg developers\n"
                 "  configuration: --prefix=/usr --enable-gpl\n"
                 "Input #0, matroska,webm, from 'x.mkv':\n"
                 "[streams.stream.0]\nindex=0\ncodec_type=audio\n"
                 "[aac @ 0x55d0c0a4b2c0] Too many bits 8832 > 6144 per frame\n"
                 "codec_type=video\n"
                 "[streams.stream.1]\nindex=1\ncodec_type=audio\n")
        << QStringList{"0", "1"};
    // If the bracketed warning opened a section, the codec_type after it would be cut off from
    // index=5 and the answer would be 0, as in the row without an index.
    QTest::newRow("a warning that looks like a header with text after it")
        << lines("[streams.stream.0]\nindex=5\n[mp3 @ 0x1] codec_type=audio\ncodec_type=audio\n")
        << QStringList{"5"};
    QTest::newRow("nothing printed") << QStringList() << QStringList();
}

void TestProbes::audioStreamIndexes()
{
    QFETCH(QStringList, captured);
    QFETCH(QStringList, indexes);
    QCOMPARE(AudioStreamIndexesFromIni(captured), indexes);
}

void TestProbes::durationFromIni_data()
{
    QTest::addColumn<QStringList>("captured");
    QTest::addColumn<double>("ms");

    // 441000 ticks of 1/44100 second are 10 seconds, hence 10000 ms.
    QTest::newRow("ticks over time base")
        << lines("[streams.stream.0]\ntime_base=1/44100\nduration_ts=441000\n") << 10000.0;
    QTest::newRow("N/A passed over, next digit-only section decides")
        << lines("[streams.stream.0]\ntime_base=1/1000\nduration_ts=N/A\n"
                 "[streams.stream.1]\ntime_base=1/1000\nduration_ts=2500\n")
        << 2500.0;
    // "0" consists of digits, so this section decides, and the zero divisor gives 0 instead of a
    // division. Stream 1, which would give 2500, is not reached.
    QTest::newRow("zero time base ends the search")
        << lines("[streams.stream.0]\ntime_base=0\nduration_ts=100\n"
                 "[streams.stream.1]\ntime_base=1/1000\nduration_ts=2500\n")
        << 0.0;
    // Missing keys count as 0, which is made of digits. The disposition section therefore ends the
    // search with 0 before stream 1 is looked at, although stream 0 was passed over for its N/A.
    QTest::newRow("a section without either key matches the 0/0 defaults")
        << lines("[streams.stream.0]\ntime_base=1/1000\nduration_ts=N/A\n"
                 "[streams.stream.0.disposition]\ndefault=1\n"
                 "[streams.stream.1]\ntime_base=1/1000\nduration_ts=2500\n")
        << 0.0;
    // 2048/1225 disqualifies stream 0, so stream 1 decides: 25 ticks of 1/10 second are 2.5
    // seconds.
    QTest::newRow("fractional time base is not digits")
        << lines("[streams.stream.0]\ntime_base=2048/1225\nduration_ts=100\n"
                 "[streams.stream.1]\ntime_base=1/10\nduration_ts=25\n")
        << 2500.0;
    // About 2037.55 ms; rounding to whole milliseconds or seconds would fail here.
    QTest::newRow("fractional result kept")
        << lines("[streams.stream.0]\ntime_base=1/14112000\nduration_ts=28753920\n")
        << 28753920.0 / 14112000.0 * 1000.0;
    // An overflowing tick count gives 0, not a wrapped or clipped number.
    QTest::newRow("numbers too big for 64 bits")
        << lines("[streams.stream.0]\ntime_base=1/1000\nduration_ts=99999999999999999999999\n")
        << 0.0;
    QTest::newRow("banner only") << lines("ffprobe version 5.1.9\nInput #0, wav") << 0.0;
}

void TestProbes::durationFromIni()
{
    QFETCH(QStringList, captured);
    QFETCH(double, ms);
    // QCOMPARE compares doubles with a small relative tolerance, so the last bits of the division
    // do not matter.
    QCOMPARE(DurationMsFromIni(captured), ms);
}

void TestProbes::replayGainFromJson()
{
    // ALBUM_PEAK occurs under both streams and format to show which one is kept. TRACK_GAIN_X
    // comes after the real TRACK_GAIN, so matching by prefix would replace -7.03 with 9.
    const TRGInfo rg =
        RGInfoFromJsonLines(lines("{\n  \"streams\": [\n    {\n      \"tags\": {\n"
                                  "        \"REPLAYGAIN_TRACK_GAIN\": \"-7.03 dB\",\n"
                                  "        \"REPLAYGAIN_TRACK_PEAK\": \"0.988525\",\n"
                                  "        \"replaygain_album_gain\": \"-1.00 dB\",\n"
                                  "        \"REPLAYGAIN_ALBUM_PEAK\": \"0.5\"\n"
                                  "      }\n    }\n  ],\n  \"format\": {\n    \"tags\": {\n"
                                  "        \"REPLAYGAIN_ALBUM_PEAK\": \"0.999\",\n"
                                  "        \"REPLAYGAIN_TRACK_GAIN_X\": \"9 dB\"\n"
                                  "    }\n  }\n}"));
    // The dB unit is cut off, and the number stays text, sign and decimals included.
    QCOMPARE(rg.TrackGain, QStringLiteral("-7.03"));
    QCOMPARE(rg.TrackPeak, QStringLiteral("0.988525"));
    QCOMPARE(rg.AlbumGain, QString());               // other letter case is not recognised
    QCOMPARE(rg.AlbumPeak, QStringLiteral("0.999")); // the later line wins
    QCOMPARE(RGInfoFromJsonLines({}), TRGInfo());
}

void TestProbes::argumentStrings_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    // The whole string is compared, leading blanks included. The path holds a blank, so missing
    // quotes would show up as a difference.
    QTest::newRow("file info")
        << "fileinfo"
        << "  -print_format ini -show_streams -show_format -pretty -i \"/m/a b.mkv\"";
    // Unlike the file info probe, this one does not ask for the format section.
    QTest::newRow("duration") << "duration"
                              << "  -print_format ini -show_streams -pretty -i \"/m/a b.mkv\"";
    QTest::newRow("informer")
        << "informer"
        << "  -print_format json -show_streams -show_format -pretty -i \"/m/a b.mkv\"";
    QTest::newRow("replaygain")
        << "replaygain"
        << "  -print_format json -show_streams -show_format -pretty -i \"/m/a b.mkv\"";
    // Two arguments of a single blank each come before the path; the artwork probe adds its
    // destination as a fourth.
    QTest::newRow("image type") << "imagetype"
                                << " \" \" \" \" \"/m/a b.mkv\"";
    QTest::newRow("artwork") << "artwork"
                             << " \" \" \" \" \"/m/a b.mkv\" \"/tmp/cover x\"";
}

// Builds the probe for a row's kind; a kind that matches none of the comparisons becomes the
// artwork probe. Tool and work directory come in the opposite order to the two constructors that
// take both, and as all are QStrings a mix-up would still compile.
static std::unique_ptr<TProbe> makeProbe(const QString &kind, const QString &source,
                                         const QString &tool, const QString &work)
{
    if (kind == QLatin1String("fileinfo"))
        return std::make_unique<TFileInfo>(source, work, tool);
    if (kind == QLatin1String("duration"))
        return std::make_unique<TAudioDurationExtractor>(source, work, tool);
    if (kind == QLatin1String("informer"))
        return std::make_unique<TFFProbeInformer>(source, tool);
    if (kind == QLatin1String("replaygain"))
        return std::make_unique<TRGInfoExtractor>(source, tool);
    if (kind == QLatin1String("imagetype"))
        return std::make_unique<TImageTypeExtractor>(source, tool);
    // The destination is fixed because the expected values in argumentStrings and
    // valuesReachTheToolUnchanged spell it out.
    return std::make_unique<TArtworkExtractor>(source, tool, QStringLiteral("/tmp/cover x"));
}

void TestProbes::argumentStrings()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    const auto probe =
        makeProbe(kind, QStringLiteral("/m/a b.mkv"), QStringLiteral("tool"), QStringLiteral("/w"));
    // The string is read without starting the probe, so "tool" need not exist.
    QCOMPARE(probe->ArgumentString(), expected);
}

// Every probe hands the source path (and the artwork destination) to the
// tool as one argument, byte for byte, whatever characters it holds.
void TestProbes::valuesReachTheToolUnchanged()
{
    const QString argsFile = m_dir.filePath(QStringLiteral("args.bin"));
    const QString tool = IntakeMedia::MakeArgumentRecorder(m_dir.path(), argsFile);
    const QString source = m_dir.filePath(kHostileName);
    // Neither source is created on disk. The recorder notes down its arguments, so the names alone
    // matter.
    const QString newlineSource = m_dir.filePath(QStringLiteral("line\nbreak.wav"));
    const QStringList kinds = {"fileinfo",   "duration",  "informer",
                               "replaygain", "imagetype", "artwork"};
    for (const QString &src : {source, newlineSource}) {
        for (const QString &kind : kinds) {
            // Without this a probe that failed to call the tool could pass on the arguments
            // recorded for the kind before it.
            QFile::remove(argsFile);
            const auto probe = makeProbe(kind, src, tool, m_dir.path());
            QVERIFY2(RunProbe(*probe, nullptr), qPrintable(kind));
            const QStringList args = IntakeMedia::RecordedArguments(argsFile);
            if (kind == QLatin1String("imagetype")) {
                QCOMPARE(args, (QStringList{" ", " ", src}));
            } else if (kind == QLatin1String("artwork")) {
                QCOMPARE(args, (QStringList{" ", " ", src, "/tmp/cover x"}));
            } else {
                // For the ffprobe kinds the last two arguments are enough here, since
                // argumentStrings already checks the options before them.
                QCOMPARE(args.constLast(), src);
                QCOMPARE(args.at(args.size() - 2), QStringLiteral("-i"));
            }
        }
    }
}

void TestProbes::fileInfoOnRealFiles()
{
    const QString mkv = m_dir.filePath(QStringLiteral("two audio.mkv"));
    QVERIFY(IntakeMedia::MakeVideo(mkv, 2));
    TFileInfo info(mkv, m_dir.path(), m_ffprobe);
    QVERIFY(RunProbe(info, nullptr));
    QVERIFY(info.Done);
    // The video is stream 0, so the two audio tracks follow as 1 and 2.
    QCOMPARE(info.AudioStreamIndexes, (QStringList{"1", "2"}));
    // The captured output stays on disk, banner included.
    QFile kept(m_dir.filePath(QStringLiteral("fileinfo.ini")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll().contains("codec_type=audio"));

    // The awkward name goes through the real ffprobe here, not just through the recorder.
    const QString mp3 = m_dir.filePath(kHostileName + QStringLiteral(".mp3"));
    QVERIFY(TestMedia::MakeWithFfmpeg(mp3, 1.0));
    TFileInfo single(mp3, m_dir.path(), m_ffprobe);
    QVERIFY(RunProbe(single, nullptr));
    QCOMPARE(single.AudioStreamIndexes, QStringList{"0"});

    // The text file left by the earlier run serves as a source that is not media. RunProbe still
    // returns true because the tool ran to its end; the empty index list is what tells the caller
    // that there is no audio.
    TFileInfo notMedia(m_dir.filePath(QStringLiteral("fileinfo.ini")), m_dir.path(), m_ffprobe);
    QVERIFY(RunProbe(notMedia, nullptr));
    QVERIFY(notMedia.AudioStreamIndexes.isEmpty());
}

void TestProbes::durationOnRealFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("expectedMs");
    QTest::newRow("wav") << "d.wav" << 2000.0;
    QTest::newRow("m4a") << "d.m4a" << 2000.0;
    QTest::newRow("flac") << "d.flac" << 2000.0;
}

void TestProbes::durationOnRealFiles()
{
    QFETCH(QString, name);
    QFETCH(double, expectedMs);
    const QString path = m_dir.filePath(name);
    if (name.endsWith(QLatin1String(".wav")))
        QVERIFY(TestMedia::MakeWav(path, 2.0));
    else
        QVERIFY(TestMedia::MakeWithFfmpeg(path, 2.0));
    TAudioDurationExtractor d(path, m_dir.path(), m_ffprobe);
    QVERIFY(RunProbe(d, nullptr));
    // Anything strictly between 1940 and 2060 ms passes. AAC is coded in whole frames, so the m4a
    // need not come out at exactly 2000.
    QVERIFY(qAbs(d.DurationMs - expectedMs) < 60.0);
    // The name differs from the fileinfo.ini of TFileInfo, so both probes can work in the same
    // directory without overwriting each other's capture.
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("info.ini"))));
}

void TestProbes::informerAndReplayGainOnRealFlac()
{
    const QString wav = m_dir.filePath(QStringLiteral("rg.wav"));
    const QString flac = m_dir.filePath(QStringLiteral("rg.flac"));
    QVERIFY(TestMedia::MakeWav(wav, 1.0));
    // The tag names are written in capitals because the parser does not recognise other letter
    // case, as replayGainFromJson shows.
    QCOMPARE(TestMedia::Run(QStringLiteral("flac"),
                            {"-s", "-f", "--tag=REPLAYGAIN_TRACK_GAIN=-7.03 dB",
                             "--tag=REPLAYGAIN_TRACK_PEAK=0.988525",
                             "--tag=REPLAYGAIN_ALBUM_GAIN=-6.50 dB",
                             "--tag=REPLAYGAIN_ALBUM_PEAK=1.000000", wav, "-o", flac})
                 .exitCode,
             0);

    TRGInfoExtractor rg(flac, m_ffprobe);
    QVERIFY(RunProbe(rg, nullptr));
    QCOMPARE(rg.Values.TrackGain, QStringLiteral("-7.03"));
    QCOMPARE(rg.Values.TrackPeak, QStringLiteral("0.988525"));
    QCOMPARE(rg.Values.AlbumGain, QStringLiteral("-6.50"));
    // The trailing zeros survive because the values are carried as text.
    QCOMPARE(rg.Values.AlbumPeak, QStringLiteral("1.000000"));

    TFFProbeInformer informer(flac, m_ffprobe);
    QVERIFY(RunProbe(informer, nullptr));
    // The first form expects the exact indentation as a line of its own; the second accepts the
    // key anywhere, so a change of indentation does not fail the test.
    QVERIFY(informer.Lines.contains(QStringLiteral("    \"streams\": [")) ||
            informer.Lines.join(QLatin1Char('\n')).contains(QStringLiteral("\"streams\": [")));
    QVERIFY(informer.Lines.join(QLatin1Char('\n'))
                .contains(QStringLiteral("\"codec_name\": \"flac\"")));
}

void TestProbes::pictureToolAnswers()
{
    const QString tool = TestMedia::ProgramDir() + QStringLiteral("/picturepull");
    // QSKIP leaves the function here and reports the test as skipped, not failed.
    if (!QFile::exists(tool))
        QSKIP("the picture tool is not built in this tree");

    const QString wav = m_dir.filePath(QStringLiteral("nopic.wav"));
    QVERIFY(TestMedia::MakeWav(wav, 1.0));
    TImageTypeExtractor none(wav, tool);
    QVERIFY(RunProbe(none, nullptr));
    // "fff" stands for no picture; the same value is expected in hangingToolIsStopped when the
    // tool gives no usable answer.
    QCOMPARE(none.ImageType, QStringLiteral("fff"));

    const QString png = m_dir.filePath(QStringLiteral("cover.png"));
    QVERIFY(
        TestMedia::Run(QStringLiteral("ffmpeg"), {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                                  "color=c=red:size=8x8", "-frames:v", "1", png})
            .exitCode == 0);
    const QString flac = m_dir.filePath(QStringLiteral("pic.flac"));
    QVERIFY(
        TestMedia::Run(QStringLiteral("flac"), {"-s", "-f", "--picture=" + png, wav, "-o", flac})
            .exitCode == 0);
    TImageTypeExtractor type(flac, tool);
    QVERIFY(RunProbe(type, nullptr));
    QCOMPARE(type.ImageType, QStringLiteral("png"));

    // The base has no extension. The picture's type supplies it, so "out cover" becomes "out
    // cover.png".
    const QString base = m_dir.filePath(QStringLiteral("out cover"));
    TArtworkExtractor art(flac, tool, base);
    QVERIFY(RunProbe(art, nullptr));
    QCOMPARE(art.Reply, QStringLiteral("png"));
    QVERIFY(QFile::exists(base + QStringLiteral(".png")));
}

// A tool that never answers is stopped after the bound, with the processes
// it started, and the probe ends with its empty result and a log line.
void TestProbes::hangingToolIsStopped()
{
    const QString pidFile = m_dir.filePath(QStringLiteral("child.pid"));
    // The script puts one sleep in the background, writes that process's id to the file, prints a
    // line and then blocks itself. Killing the script alone would leave the background sleep
    // running.
    const QString tool = IntakeMedia::MakeScript(
        m_dir.path(), QStringLiteral("hangs"),
        QStringLiteral("sleep 300 &\necho $! > '%1'\necho partial\nsleep 300\n").arg(pidFile));

    RecordingLog log;
    TImageTypeExtractor type(m_dir.filePath(QStringLiteral("x.mp3")), tool);
    QVERIFY(type.Start());
    QVERIFY(!type.WaitUntilDone(&log, 700));
    // Done is set after a time-out too, so it means that the probe has ended, not that it
    // succeeded; TimedOut tells the two apart.
    QVERIFY(type.Done);
    QVERIFY(type.TimedOut());
    // The "partial" line printed before the stop must not be taken for a picture type.
    QCOMPARE(type.ImageType, QStringLiteral("fff"));
    QCOMPARE(log.main.size(), 1);
    // The single log line names both the tool and the source.
    QVERIFY(log.main.at(0).contains(QStringLiteral("hangs")));
    QVERIFY(log.main.at(0).contains(QStringLiteral("x.mp3")));

    // The grandchild went with the tool's process group.
    QFile pid(pidFile);
    QVERIFY(pid.open(QIODevice::ReadOnly));
    const pid_t child = pid.readAll().trimmed().toInt();
    QVERIFY(child > 0);
    // Signal 0 delivers nothing and just asks whether the process exists. The check is repeated
    // for up to 5 seconds because the process may disappear a little after the probe has returned.
    QTRY_VERIFY_WITH_TIMEOUT(
        ::kill(child, 0) != 0 ||
            [&] {
                // A killed process that its parent has not yet collected still answers signal 0.
                // In its stat line the state follows the bracketed command name, so ") Z " marks
                // such a zombie, which counts as gone.
                QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
                return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
            }(),
        5000);

    // The same script now hangs a probe that keeps its output in a file, with a bound of 300 ms
    // passed through RunProbe. The log is shared with the first probe, hence two lines in the end.
    TFileInfo info(m_dir.filePath(QStringLiteral("x.mkv")), m_dir.path(), tool);
    QVERIFY(!RunProbe(info, &log, nullptr, 300));
    QVERIFY(info.Done);
    QVERIFY(info.AudioStreamIndexes.isEmpty());
    QCOMPARE(log.main.size(), 2);
}

void TestProbes::missingToolDoesNotStart()
{
    TFFProbeInformer informer(m_dir.filePath(QStringLiteral("x.wav")),
                              m_dir.filePath(QStringLiteral("no such tool")));
    QVERIFY(!informer.Start());
    QVERIFY(!informer.StartError.isEmpty());
    // Waiting for a probe that did not start reports failure. Done stays false here, in contrast
    // to a time-out, where it becomes true.
    QVERIFY(!informer.WaitUntilDone(nullptr, 60000));
    QVERIFY(!informer.Done);

    QString error;
    TRGInfoExtractor rg(m_dir.filePath(QStringLiteral("x.wav")), QString());
    // RunProbe hands the reason for a failed start to its third argument, so the caller need not
    // look at StartError.
    QVERIFY(!RunProbe(rg, nullptr, &error));
    QVERIFY(!error.isEmpty());
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc file is included
// below it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestProbes)
#include "tst_probes.moc"
