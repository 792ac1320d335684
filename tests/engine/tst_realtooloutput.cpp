#include "common/CommandLine.h"
#include "engine/ConsoleReader.h"
#include "engine/ProgressParsers.h"
#include "fixtures/TestMedia.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Each Debian tool runs with the argument string its encode template builds,
// the way the runner starts it; its raw console bytes go through the reader and
// every handed line through the parser of the stage's kind.
namespace {

struct Run {
    int exitCode = -1;
    QByteArray bytes;
};

Run runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, args);
    Run run;
    if (!process.waitForStarted(10000))
        return run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.bytes = process.readAll();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// The line handler's trim: blanks and control characters at both ends.
QString trimLine(const QString &line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && line.at(start).unicode() <= ' ')
        ++start;
    while (end > start && line.at(end - 1).unicode() <= ' ')
        --end;
    return line.mid(start, end - start);
}

// Chunks as a tool writes them: one after every carriage return, line feed
// and backspace, so that every redraw is handed over once.
QByteArrayList chunksAfterControls(const QByteArray &bytes)
{
    QByteArrayList chunks;
    qsizetype from = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n' || c == '\b') {
            chunks.append(bytes.mid(from, i + 1 - from));
            from = i + 1;
        }
    }
    if (from < bytes.size())
        chunks.append(bytes.mid(from));
    return chunks;
}

QStringList capturedLines(const QByteArray &bytes, QRandomGenerator *random)
{
    ConsoleReader reader;
    CapturedOutput output;
    for (qsizetype at = 0; at < bytes.size();) {
        const int size = random ? random->bounded(1, 64) : int(bytes.size());
        for (const HandedLine &line : reader.feed(bytes.mid(at, size)))
            output.add(line);
        at += size;
    }
    return output.lines();
}

} // namespace

class TestRealToolOutput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void progressOfRealTools_data();
    void progressOfRealTools();

private:
    QString wavOf(int seconds);

    QTemporaryDir m_dir;
    QHash<int, QString> m_wavs;
};

void TestRealToolOutput::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// A sine WAV of the given length, made once per length.
QString TestRealToolOutput::wavOf(int seconds)
{
    if (!m_wavs.contains(seconds)) {
        const QString path = m_dir.filePath(QStringLiteral("in %1 s.wav").arg(seconds));
        if (!TestMedia::MakeWav(path, seconds))
            return QString();
        m_wavs.insert(seconds, path);
    }
    return m_wavs.value(seconds);
}

void TestRealToolOutput::progressOfRealTools_data()
{
    QTest::addColumn<QString>("program");
    // %1 stands for the quoted input, %2 for the quoted output.
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("outputName");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("seconds");
    // The highest percentage the run must reach; 0 when the tool may print no
    // progress at all.
    QTest::addColumn<int>("atLeast");

    QTest::newRow("ffmpeg decode")
        << "ffmpeg" << " -y -i %1 -threads 1 -vn -acodec pcm_s16le -f wav  %2"
        << "decoded.wav" << int(etFFMpeg) << 3 << 99;
    QTest::newRow("ffmpeg ac3") << "ffmpeg" << " -y -i %1  -b:a 192000  -acodec ac3 %2"
                                << "out.ac3" << int(etFFMpegAC3) << 3 << 99;
    QTest::newRow("sox effects") << "sox" << " -v 1.5  %1 -V6 --show-progress %2 speed 1.5"
                                 << "sox_0.wav" << int(etSox) << 3 << 100;
    QTest::newRow("lame") << "lame" << " --cbr -b 128 --nohist  -q 2  %1 -o %2" << "out.mp3"
                          << int(etLAME) << 3 << 100;
    // flac prints no progress line on a pipe for a file this short.
    QTest::newRow("flac") << "flac" << " -5 --verify   %1 -o %2" << "out.flac" << int(etFLAC)
                          << 3 << 0;
    QTest::newRow("oggenc") << "oggenc" << " -q 5   %1 -o %2" << "out.ogg" << int(etOgg) << 3
                            << 90;
    // opusenc redraws when the wall clock's second changes: a long input and
    // short frames (custom options) keep it running for over a second, so that
    // it prints a percentage at all.
    QTest::newRow("opusenc") << "opusenc"
                             << " --vbr  --comp 10 --bitrate 128 --framesize 2.5  %1 %2"
                             << "out.opus" << int(etOpus) << 120 << 1;
    QTest::newRow("mpcenc") << "mpcenc" << " --quality 5.00   %1 %2" << "out.mpc" << int(etMPC)
                            << 3 << 100;
    // wavpack's last redraw of a short file is its summary line, not 100 %.
    QTest::newRow("wavpack") << "wavpack" << "  -h    %1 -o %2" << "out.wv" << int(etWavPack)
                             << 3 << 80;
}

void TestRealToolOutput::progressOfRealTools()
{
    QFETCH(QString, program);
    QFETCH(QString, arguments);
    QFETCH(QString, outputName);
    QFETCH(int, kind);
    QFETCH(int, seconds);
    QFETCH(int, atLeast);

    QVERIFY2(!QStandardPaths::findExecutable(program).isEmpty(),
             qPrintable(program + QStringLiteral(" is missing (scripts/setup.sh installs it)")));
    const QString input = wavOf(seconds);
    QVERIFY(!input.isEmpty());
    const QString output = m_dir.filePath(QStringLiteral("{0F1E2D3C}-") + outputName);
    QFile::remove(output);
    const QStringList argv = SplitArguments(arguments.arg(QuoteArg(input), QuoteArg(output)));
    QVERIFY(argv.contains(input));

    const Run run = runTool(program, argv);
    QVERIFY2(run.exitCode == 0, run.bytes.constData());
    QVERIFY(QFileInfo(output).size() > 0);

    // Every line the reader hands over, trimmed, through the slot's parser.
    const QString duration = QString::number(seconds);
    ConsoleReader reader;
    QList<int> readings;
    QStringList readLines;
    for (const QByteArray &chunk : chunksAfterControls(run.bytes)) {
        for (const HandedLine &handed : reader.feed(chunk)) {
            const QString line = trimLine(handed.text);
            const int percent = SlotProgress(TEncoderType(kind), line, duration);
            QVERIFY2(percent >= 0 && percent <= 100, qPrintable(line));
            if (percent > 0) {
                readings.append(percent);
                readLines.append(line);
            }
        }
    }
    const QString seen = readLines.join(QStringLiteral(" | "));
    for (int i = 1; i < readings.size(); ++i)
        QVERIFY2(readings[i] >= readings[i - 1], qPrintable(seen));
    const int top = readings.isEmpty() ? 0 : readings.last();
    QVERIFY2(top >= atLeast, qPrintable(QStringLiteral("top %1: %2").arg(top).arg(seen)));
    if (atLeast >= 90)
        QVERIFY2(readings.size() >= 1, qPrintable(seen));

    if (kind == etOpus) {
        // The percentage read must agree with the encoded time in the same line.
        static const QRegularExpression clock(QStringLiteral("(\\d\\d):(\\d\\d):(\\d\\d\\.\\d\\d)"));
        for (int i = 0; i < readLines.size(); ++i) {
            const QRegularExpressionMatch m = clock.match(readLines[i]);
            QVERIFY2(m.hasMatch(), qPrintable(readLines[i]));
            const double done = m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 +
                                m.captured(3).toDouble();
            QVERIFY2(qAbs(done * 100 / seconds - readings[i]) <= 1.5, qPrintable(readLines[i]));
        }
    }

    // However the pipe cuts the bytes, the captured output is the same.
    const QStringList whole = capturedLines(run.bytes, nullptr);
    QVERIFY(!whole.isEmpty());
    QRandomGenerator random(quint32(qHash(program)));
    for (int round = 0; round < 5; ++round)
        QCOMPARE(capturedLines(run.bytes, &random), whole);
}

QTEST_GUILESS_MAIN(TestRealToolOutput)
#include "tst_realtooloutput.moc"
