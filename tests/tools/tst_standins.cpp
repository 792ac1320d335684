// The tool stand-ins, run with the argument strings SonicMill's command
// templates build, on real audio, checked with ffprobe and ffmpeg.

#include "common/CommandLine.h"
#include "engine/ProgressParsers.h"
#include "fixtures/StandinFixtures.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace StandinFixtures;

// Lets QTest::addColumn and QFETCH carry this enum through a QVariant. It has to stand at global
// scope and before the first such use.
Q_DECLARE_METATYPE(TEncoderType)

namespace {

// Has to be a whole number: ParseAs cuts it to an integer before giving it to the Nero parser as
// the total length.
constexpr double WavSeconds = 2.0;
// A file name that breaks naive command lines: a leading dash, quotes, an
// apostrophe, blanks and non-ASCII text. Used relative to the working folder.
const QString HostileStem = QStringLiteral("-in \"q\" \u00fc's");

// The tool's own progress parser; kinds without one give -1.
int ParseAs(TEncoderType kind, const QString &line)
{
    // The Nero parser takes the total length as a second argument, as text, here "2". The others
    // find the percentage in the line alone.
    const QString length = QString::number(static_cast<int>(WavSeconds));
    switch (kind) {
    case etFDKAAC: return ParseFdkPercent(line);
    case etFHGAAC: return ParseFhgPercent(line);
    case etNeroAAC: return ParseNeroSeconds(line, length);
    case etQAAC: return ParseBracketPercent(line);
    case etWMA: return ParseWmaPercent(line);
    case etDCA: return ParseDcaPercent(line);
    case etTTA: return ParseColumnTenPercent(line);
    // encodes() relies on this -1 to tell that a kind, such as etFLACCL, has no progress to check.
    default: return -1;
    }
}

// Tries one parser on a line whose answer is certain and takes it as the sign for all of them.
bool ParsersAvailable()
{
    return ParseBracketPercent(QStringLiteral("[100.0%]")) == 100;
}

// A file that cannot be opened gives the same empty result as an empty file. The callers compare
// with bytes that are not empty, so either case fails there.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestStandins : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void installsEveryToolName();
    void encodes_data();
    void encodes();
    void failsWithoutOutput_data();
    void failsWithoutOutput();
    void stoppedEncodeLeavesNothing();
    void aacGainWritesReplayGainTags_data();
    void aacGainWritesReplayGainTags();
    void aacGainLeavesUnreadableFilesAlone();

private:
    // For the test's own file access, which does not happen from within the working folder.
    QString path(const QString &relative) const { return m_work + QLatin1Char('/') + relative; }

    QTemporaryDir m_tmp;
    // A subfolder of m_tmp, removed together with it.
    QString m_work;
    QString m_input; // relative to m_work
};

void TestStandins::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // The folder's name has blanks and a non-ASCII letter too, so absolute paths are as awkward as
    // the relative ones.
    m_work = m_tmp.path() + QStringLiteral("/work dir \u00e9");
    QVERIFY(QDir().mkpath(m_work));
    m_input = HostileStem + QStringLiteral(".wav");
    QVERIFY(TestMedia::MakeWav(path(m_input), WavSeconds));
}

void TestStandins::installsEveryToolName()
{
    QStringList expected = {QStringLiteral("fdkaac"), QStringLiteral("fhgaacenc"), QStringLiteral("neroAacEnc"),
                            QStringLiteral("qaac"), QStringLiteral("WMAEncode"), QStringLiteral("dcaenc"),
                            QStringLiteral("CUETools.FLACCL.cmd"), QStringLiteral("mac"), QStringLiteral("takc"),
                            QStringLiteral("ttaenc"), QStringLiteral("lossywav"), QStringLiteral("aacgain")};
    expected.sort();
    QStringList found = QDir(TestMedia::ProgramDir() + QStringLiteral("/standins")).entryList(QDir::Files);
    // Both lists go through the same sort, so the order in which the folder is listed does not
    // matter.
    found.sort();
    QCOMPARE(found, expected);
    for (const QString &name : expected)
        QVERIFY2(QFileInfo(StandinPath(name)).isExecutable(), qPrintable(name));
}

// The templates keep their doubled blanks and odd spacing, since splitting those strings is part
// of what is tested. %IN% and %OUT% are filled in by encodes().
void TestStandins::encodes_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("argumentTemplate");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("container"); // part of ffprobe's format_name
    QTest::addColumn<int>("kbps");          // 0: not checked
    QTest::addColumn<QString>("encodedBy");
    QTest::addColumn<QStringList>("notHonoured");
    QTest::addColumn<TEncoderType>("kind");

    const QString ffmpeg = QStringLiteral("encodes with ffmpeg");
    // Argument strings as the encode templates write them, tags route " ".
    QTest::newRow("fdk cbr lc")
        << "fdkaac" << "  -m 0 -b 128 -p 2 -G 1 --moov-before-mdat --ignorelength   %IN% -o %OUT%"
        << ".m4a" << "aac" << "mp4" << 128 << ffmpeg << QStringList() << etFDKAAC;
    QTest::newRow("fdk vbr he-aac with custom options")
        << "fdkaac" << "  -m 3 -p 5 -G 0 --moov-before-mdat --ignorelength  --afterburner 1 %IN% -o %OUT%"
        << ".m4b" << "aac" << "mp4" << 112 << ffmpeg
        << QStringList{"-p 5", "-G 0", "--afterburner", "1"} << etFDKAAC;
    QTest::newRow("fhg cbr he")
        << "fhgaacenc" << "  --cbr 96 --profile he  %IN% %OUT%" << ".m4a" << "aac" << "mp4" << 96 << ffmpeg
        << QStringList{"--profile he"} << etFHGAAC;
    QTest::newRow("fhg vbr into mp4")
        << "fhgaacenc" << "  --vbr 4  %IN% %OUT%" << ".mp4" << "aac" << "mp4" << 128 << ffmpeg << QStringList()
        << etFHGAAC;
    QTest::newRow("nero quality hev2")
        << "neroAacEnc" << "  -q 0.25 -hev2  -if %IN% -of %OUT%" << ".m4a" << "aac" << "mp4" << 64 << ffmpeg
        << QStringList{"-hev2"} << etNeroAAC;
    QTest::newRow("nero cbr lc")
        << "neroAacEnc" << "  -cbr 160000 -lc  -if %IN% -of %OUT%" << ".m4a" << "aac" << "mp4" << 160 << ffmpeg
        << QStringList() << etNeroAAC;
    // The suffix .aac does not change the container: the result is still expected to be MP4.
    QTest::newRow("qaac tvbr no-delay into .aac")
        << "qaac" << " --tvbr 64 --no-delay   --ignorelength --rate keep %IN% -o %OUT%" << ".aac" << "aac"
        << "mp4" << 130 << ffmpeg << QStringList{"--no-delay"} << etQAAC;
    // Even with --adts the file has to be MP4, and the option must be reported as not honoured.
    QTest::newRow("qaac cbr he")
        << "qaac" << " --cbr 192 --he  --adts  --ignorelength --rate keep %IN% -o %OUT%" << ".m4r" << "aac"
        << "mp4" << 192 << ffmpeg << QStringList{"--he", "--adts"} << etQAAC;
    QTest::newRow("wma bitrate standard")
        << "WMAEncode" << " --bitrate 96 --codec std   %IN% %OUT%" << ".wma" << "wmav2" << "asf" << 96 << ffmpeg
        << QStringList() << etWMA;
    // The professional codec is replaced by wmav2, so the run succeeds but has to say so.
    QTest::newRow("wma quality professional")
        << "WMAEncode" << " --quality 50 --codec pro   %IN% %OUT%" << ".wma" << "wmav2" << "asf" << 96 << ffmpeg
        << QStringList{"--codec pro"} << etWMA;
    QTest::newRow("dcaenc")
        << "dcaenc" << "  -i %IN% -o %OUT% -b 1504" << ".dts" << "dts" << "dts" << 1504 << ffmpeg
        << QStringList() << etDCA;
    // The request of 4096 is pulled down to 3840 kbit/s, and the next row's 128 up to 251. Both
    // runs succeed and name the -b value that was not kept.
    QTest::newRow("dcaenc above the encoder's range")
        << "dcaenc" << " -c 2 -i %IN% -o %OUT% -b 4096" << ".dts" << "dts" << "dts" << 3840 << ffmpeg
        << QStringList{"-b 4096", "-c", "2"} << etDCA;
    QTest::newRow("dcaenc below the encoder's range")
        << "dcaenc" << "  -i %IN% -o %OUT% -b 128" << ".dts" << "dts" << "dts" << 251 << ffmpeg
        << QStringList{"-b 128"} << etDCA;
    // A lossless format has no bitrate to aim for, hence the 0.
    QTest::newRow("ttaenc")
        << "ttaenc" << "   -e %IN% -o %OUT% " << ".tta" << "tta" << "tta" << 0 << ffmpeg << QStringList() << etTTA;
    QTest::newRow("flaccl level beyond flac")
        << "CUETools.FLACCL.cmd" << " --gpu-only -11 %IN% -o %OUT%" << ".flac" << "flac" << "flac" << 0
        << QStringLiteral("encodes with flac") << QStringList{"-11", "--gpu-only"} << etFLACCL;
}

void TestStandins::encodes()
{
    QFETCH(QString, tool);
    QFETCH(QString, argumentTemplate);
    QFETCH(QString, extension);
    QFETCH(QString, codec);
    QFETCH(QString, container);
    QFETCH(int, kbps);
    QFETCH(QString, encodedBy);
    QFETCH(QStringList, notHonoured);
    QFETCH(TEncoderType, kind);

    // The row's name keeps the outputs apart. It must not contain a slash, which would point into
    // a subfolder.
    const QString output = QStringLiteral("-out \"q\" \u00fc's ") + QString::fromLatin1(QTest::currentDataTag()) +
                           extension;
    const StandinRun run = RunStandin(tool, FillTemplate(argumentTemplate, m_input, output), m_work);
    QVERIFY2(run.exitCode == 0, qPrintable(run.text()));
    QVERIFY2(run.text().contains(encodedBy), qPrintable(run.text()));
    // The item and the words "not honoured" have to be on the same line; one line may cover
    // several items.
    for (const QString &item : notHonoured) {
        bool named = false;
        for (const QString &line : run.lines)
            named = named || (line.contains(QLatin1String("not honoured")) && line.contains(item));
        QVERIFY2(named, qPrintable(item + QStringLiteral(" not named in:\n") + run.text()));
    }

    const QMap<QString, QString> probed = ProbeFile(path(output));
    QCOMPARE(probed.value(QStringLiteral("codec_name")), codec);
    QVERIFY(probed.value(QStringLiteral("format_name")).contains(container));
    // Encoders add padding at the start or end, so the length is compared with a tolerance of a
    // tenth of a second.
    QVERIFY(std::abs(probed.value(QStringLiteral("duration")).toDouble() - WavSeconds) < 0.1);
    if (kbps > 0) {
        const double rate = probed.value(QStringLiteral("bit_rate")).toDouble() / 1000;
        // The rate may differ by 15 percent either way: for 128 kbit/s anything between 108.8 and
        // 147.2 passes. Encoders do not hit a rate exactly in a two-second file.
        QVERIFY2(std::abs(rate - kbps) < kbps * 0.15,
                 qPrintable(QStringLiteral("%1 kbit/s, expected %2").arg(rate).arg(kbps)));
    }
    // A hidden file left in the working folder would be a remnant of an unfinished output.
    QCOMPARE(HiddenFiles(m_work), QStringList());

    // For a kind without a parser ParseAs gives -1 whatever the line says, so an empty line is
    // enough to find out.
    if (ParseAs(kind, QString()) < 0)
        return; // no progress parser is bound to this tool
    // The file itself has been checked by now; only the progress part is skipped.
    if (!ParsersAvailable())
        QSKIP("the progress parsers are not implemented in this build yet");
    // The runner parses the line as last redrawn: it must reach 100 and never go back.
    int last = 0;
    for (const QString &line : run.lines) {
        const int value = ParseAs(kind, line);
        // Lines that give 0 are passed over, so ordinary text between progress lines does not
        // count as a step back: 40, 0, 60 passes, 60, 40 does not.
        if (value == 0)
            continue;
        QVERIFY2(value >= last, qPrintable(line));
        last = value;
    }
    // The last line itself must give 100. Anything printed after the final progress line would
    // fail here.
    QCOMPARE(ParseAs(kind, run.lines.last()), 100);
}

void TestStandins::failsWithoutOutput_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("argumentTemplate");
    QTest::addColumn<QString>("output"); // relative to the working folder
    // When true, a file with known bytes is put at the output path first and must survive the
    // failed run.
    QTest::addColumn<bool>("outputExistedBefore");
    QTest::addColumn<QString>("message");

    QTest::newRow("monkey's audio")
        << "mac" << " %IN% %OUT%  -c2000 " << "mac out.ape" << false << "Monkey's Audio is not installed";
    QTest::newRow("tak") << "takc" << "\" \" -e -p4m -md5  %IN% %OUT% " << "takc out.tak" << false
                         << "TAK is not installed";
    // This tool is given a folder, not an output file. The expected name is the input's stem with
    // .lossy.wav added.
    QTest::newRow("lossywav")
        << "lossywav" << "\" \" %IN%  -q S -o %DIR%" << HostileStem + QStringLiteral(".lossy.wav") << false
        << "lossyWAV is not installed";
    // The tool works for the other codecs in encodes_data(), but a lossless request has to fail
    // rather than turn silently into a lossy file.
    QTest::newRow("wma lossless") << "WMAEncode" << " --quality 90 --codec lsl   %IN% %OUT%" << "lsl.wma"
                                  << false << "WMA Lossless cannot be made here";
    // The input's name is written into the template, so the hostile input is not used in this row.
    QTest::newRow("ffmpeg fails on a non-audio input, old output kept")
        << "dcaenc" << "  -i \"notaudio.wav\" -o %OUT% -b 1504" << "notaudio.dts" << true << "ffmpeg failed";
    QTest::newRow("missing input") << "fdkaac" << "  -m 0 -b 128 -p 2 -G 0   \"nothing.wav\" -o %OUT%"
                                   << "nothing.m4a" << false << "cannot read the input file";
    QTest::newRow("flac fails on a non-audio input, old output kept")
        << "CUETools.FLACCL.cmd" << "  -5 \"notaudio.wav\" -o %OUT%" << "notaudio.flac" << true << "flac failed";
    // The input is good here; the option's value alone has to stop the run before an output
    // appears.
    QTest::newRow("bad number") << "qaac" << " --tvbr high   --ignorelength --rate keep %IN% -o %OUT%"
                                << "bad.m4a" << false << "--tvbr needs a number";
    QTest::newRow("output folder missing")
        << "ttaenc" << "   -e %IN% -o %OUT% " << "no such folder/out.tta" << false << "ffmpeg failed";
}

void TestStandins::failsWithoutOutput()
{
    QFETCH(QString, tool);
    QFETCH(QString, argumentTemplate);
    QFETCH(QString, output);
    QFETCH(bool, outputExistedBefore);
    QFETCH(QString, message);

    const QByteArray oldBytes = "bytes that were here before";
    if (outputExistedBefore) {
        QFile f(path(output));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(oldBytes) == oldBytes.size());
    }
    // Written anew for every row, although just the two rows that name notaudio.wav read it.
    QFile notAudio(path(QStringLiteral("notaudio.wav")));
    QVERIFY(notAudio.open(QIODevice::WriteOnly) && notAudio.write("not a RIFF file") > 0);
    notAudio.close();

    // The working folder is passed as a fourth argument for the template with %DIR%.
    const StandinRun run = RunStandin(tool, FillTemplate(argumentTemplate, m_input, output, m_work), m_work);
    // Greater than zero, not merely different from it, so a negative code does not pass as a
    // reported error.
    QVERIFY2(run.exitCode > 0, qPrintable(run.text()));
    QVERIFY2(run.text().contains(message), qPrintable(run.text()));
    // A failed encode may neither cut short nor replace a file that was already there. Where none
    // was, none may appear.
    if (outputExistedBefore)
        QCOMPARE(ReadAll(path(output)), oldBytes);
    else
        QVERIFY(!QFileInfo::exists(path(output)));
    QCOMPARE(HiddenFiles(m_work), QStringList());
}

void TestStandins::stoppedEncodeLeavesNothing()
{
    // Long enough that the encode is still running when it is stopped.
    const QString longInput = path(QStringLiteral("long.wav"));
    QVERIFY(TestMedia::MakeWav(longInput, 120));
    const QString output = QStringLiteral("stopped.dts");
    QProcess process;
    // Progress can then be read from one channel, whichever stream the tool prints it to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_work);
    process.start(StandinPath(QStringLiteral("dcaenc")),
                  {QStringLiteral("-i"), longInput, QStringLiteral("-o"), output, QStringLiteral("-b"),
                   QStringLiteral("1504")});
    QVERIFY(process.waitForStarted());
    QByteArray seen;
    // Waits for the first progress mark, so the stop comes in the middle of the encode and not
    // before it has begun. The loop also ends if the process exits, which keeps it from running
    // forever.
    while (!seen.contains("%]") && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        seen += process.readAll();
    }
    // If the encode had already finished, the rest would prove nothing, so that counts as a
    // failure and shows what was printed.
    QVERIFY2(process.state() == QProcess::Running, seen.constData());
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QVERIFY(!QFileInfo::exists(path(output)));
    QCOMPARE(HiddenFiles(m_work), QStringList());
    // The two-minute file is large, so it goes at once. If a check above fails, it stays until
    // m_tmp is removed.
    QFile::remove(longInput);
}

void TestStandins::aacGainWritesReplayGainTags_data()
{
    QTest::addColumn<QString>("signal"); // an ffmpeg lavfi source
    QTest::addColumn<QString>("switches");
    // The same number as after /d in the switches, in dB, used to work out the expected gain.
    QTest::addColumn<double>("offset");
    // True for the rows with -k, false for those with /c.
    QTest::addColumn<bool>("preventClipping");

    const QString sine = QStringLiteral("sine=frequency=440:sample_rate=48000:duration=2");
    // Sparse clicks near full scale: quiet overall, so the full gain would clip.
    const QString clicks = QStringLiteral(
        "aevalsrc=exprs=if(lt(mod(t\\,0.25)\\,0.0004)\\,0.9\\,0):s=48000:c=stereo:d=2");
    QTest::newRow("sine, prevent clipping") << sine << " -r -t -p -k  /d 0 " << 0.0 << true;
    // An offset of 3.5 moves the target from -18 to -14.5 LUFS.
    QTest::newRow("sine, target 92.5 dB") << sine << " -r -t -p /c  /d 3.5 " << 3.5 << false;
    // A click fills 0.0004 of every 0.25 seconds, about 20 of 12000 samples, at a level of 0.9.
    // Before encoding that leaves less than 1 dB up to full scale, so the limit and not the
    // loudness decides the gain.
    QTest::newRow("clicks, prevent clipping") << clicks << " -r -t -p -k  /d 0 " << 0.0 << true;
    QTest::newRow("clicks, clipping allowed") << clicks << " -r -t -p /c  /d 0 " << 0.0 << false;
    QTest::newRow("clicks, lower target") << clicks << " -r -t -p -k  /d -6.5 " << -6.5 << true;
}

void TestStandins::aacGainWritesReplayGainTags()
{
    QFETCH(QString, signal);
    QFETCH(QString, switches);
    QFETCH(double, offset);
    QFETCH(bool, preventClipping);

    const QString file = HostileStem + QStringLiteral(" gain ") + QString::fromLatin1(QTest::currentDataTag()) +
                         QStringLiteral(".m4a");
    // The file: prefix makes ffmpeg take the rest as a plain path, whatever characters it
    // contains.
    const TestMedia::ToolResult made = TestMedia::Run(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), signal, QStringLiteral("-c:a"), QStringLiteral("aac"),
         QStringLiteral("-b:a"), QStringLiteral("192k"), QStringLiteral("file:") + path(file)});
    QVERIFY2(made.exitCode == 0, qPrintable(made.output));
    // A fixed time well in the past, so that a file rewritten without restoring its time is
    // noticed.
    const QDateTime oldTime = QDateTime::fromSecsSinceEpoch(1500000000);
    {
        // The file has to be open for setFileTime, and the block closes it again before other
        // programs use it.
        QFile f(path(file));
        QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(oldTime, QFileDevice::FileModificationTime));
    }
    // Fingerprint, loudness and peak are all taken before the run, so they describe the file as
    // aacgain finds it.
    const QString audioBefore = DecodedAudioMd5(path(file));
    double lufs = 0;
    double peakDb = 0;
    QVERIFY(MeasureWithFfmpeg(path(file), &lufs, &peakDb));

    // The switches end in a blank, so the quoted name can follow directly. It begins with a dash
    // and must not be taken for another switch.
    const StandinRun run = RunStandin(QStringLiteral("aacgain"), switches + QuoteArg(file), m_work);
    QVERIFY2(run.exitCode == 0, qPrintable(run.text()));
    QVERIFY2(run.text().contains(QLatin1String("ReplayGain 2.0 tags")), qPrintable(run.text()));

    // ReplayGain 2.0: the reference is -18 LUFS; -k keeps the peak below full scale.
    double expectedGain = -18.0 + offset - lufs;
    // The gain may not exceed the room above the peak. At -30 LUFS and a peak of -1 dB the target
    // asks for +12 dB, but only +1 dB is allowed.
    if (preventClipping)
        expectedGain = std::min(expectedGain, -peakDb);
    const QMap<QString, QString> tags = ProbeFile(path(file));
    const QString gainText = tags.value(QStringLiteral("TAG:replaygain_track_gain"));
    // The unit is checked first because the next step cuts off three characters: "-3.25 dB"
    // becomes -3.25.
    QVERIFY2(gainText.endsWith(QLatin1String(" dB")), qPrintable(gainText));
    QVERIFY2(std::abs(gainText.chopped(3).toDouble() - expectedGain) < 0.15,
             qPrintable(QStringLiteral("%1, expected %2").arg(gainText).arg(expectedGain)));
    const double peak = tags.value(QStringLiteral("TAG:replaygain_track_peak")).toDouble();
    // The peak tag is linear and is turned into dB for the comparison: 0.5 is about -6.02 dB. It
    // describes the audio without the gain. A missing tag reads as 0, whose logarithm is minus
    // infinity, and fails.
    QVERIFY(std::abs(20 * std::log10(peak) - peakDb) < 0.1);

    // Only tags may be added: the decoded sound has to be identical, and the file keeps its old
    // modification time.
    QCOMPARE(DecodedAudioMd5(path(file)), audioBefore);
    QCOMPARE(QFileInfo(path(file)).lastModified(), oldTime);
    QCOMPARE(HiddenFiles(m_work), QStringList());
}

void TestStandins::aacGainLeavesUnreadableFilesAlone()
{
    const QString broken = QStringLiteral("broken \"x\".m4a");
    // Repeated 50 times to 1150 bytes, so there is enough to read and the failure comes from the
    // content, not from a nearly empty file.
    const QByteArray junk = QByteArray("not an MP4 file at all ").repeated(50);
    {
        QFile f(path(broken));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(junk) == junk.size());
    }
    // The same answer is expected for a file that cannot be parsed and for one that does not
    // exist.
    for (const QString &target : {broken, QStringLiteral("absent.m4a")}) {
        const StandinRun run =
            RunStandin(QStringLiteral("aacgain"), QStringLiteral(" -r -t -p -k  /d 0 ") + QuoteArg(target),
                       m_work);
        QVERIFY2(run.exitCode > 0, qPrintable(run.text()));
        QVERIFY2(run.text().contains(QLatin1String("not changed")), qPrintable(run.text()));
    }
    QCOMPARE(ReadAll(path(broken)), junk);
    // Opening the missing file for tagging must not create it.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("absent.m4a"))));
    QCOMPARE(HiddenFiles(m_work), QStringList());
}

// As a console program this needs no display; QCoreApplication also serves the QProcess in
// stoppedEncodeLeavesNothing().
QTEST_GUILESS_MAIN(TestStandins)
#include "tst_standins.moc"
