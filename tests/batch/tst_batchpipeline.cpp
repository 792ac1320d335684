#include "app/LogFiles.h"
#include "fixtures/BatchHome.h"
#include "fixtures/IntakeMedia.h"
#include "fixtures/TestMedia.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <csignal>
#include <memory>

// Batch mode converts while it still reads its sources. What it leaves (the
// main log, the command log, the outputs, the summary, the exit code) is
// what a run leaves that reads every source first, and its first tool runs
// before its last source is read.

namespace
{

const QString AddFirstVariable = QStringLiteral("SONICMILL_BATCH_ADD_FIRST");

// What a run left, with what differs from run to run made neutral: the
// home's path, time stamps, temporary names, the work folder's process id,
// elapsed times and speeds. The probe tool's output files (kept in the work
// folder, one name per tool) are deleted by the cleanup that follows their
// writing: at the run's start when every source is read first, at its end
// for sources read after the start; so the deletion log without them, and
// the main log without its cleanup counts, are compared.
struct RunRecord {
    int exitCode = -1;
    QStringList mainLog;
    QStringList commandLog;
    QStringList deletionLog; // sorted: the folder's listing order is the file system's
    QStringList outputs;     // relative path and size
    QStringList summary;     // stdout without its speed line
    QStringList leftOut;     // sorted: they come between the progress lines
    QStringList leftOver;    // files in the temporary folder after the run
};

QString neutral(QString line, const QString &home)
{
    static const QRegularExpression stamp(QStringLiteral("^\\[[^\\]]*\\] "));
    static const QRegularExpression guid(QStringLiteral("\\{[0-9A-F-]{36}\\}"));
    static const QRegularExpression workFolder(QStringLiteral("batch-\\d+"));
    static const QRegularExpression added(QStringLiteral("^(Added \\d+ files to the list in ).*$"));
    static const QRegularExpression speed(QStringLiteral("speed (of )?x.*$"));
    line.replace(home, QStringLiteral("<home>"));
    line.remove(stamp);
    line.replace(guid, QStringLiteral("{GUID}"));
    line.replace(workFolder, QStringLiteral("batch-<pid>"));
    line.replace(added, QStringLiteral("\\1<time>"));
    line.replace(speed, QStringLiteral("speed <x>"));
    return line;
}

QStringList neutralLines(const QStringList &lines, const QString &home)
{
    QStringList result;
    for (const QString &line : lines)
        result.append(neutral(line, home));
    return result;
}

RunRecord record(const BatchHome &home, const BatchResult &result, const QString &outFolder)
{
    const QString root = home.path(QString());
    const QString logs = home.settingsDir() + QLatin1Char('/');
    RunRecord r;
    r.exitCode = result.exitCode;
    static const QRegularExpression cleanupCount(QStringLiteral("^Deleted \\d+ file\\(s\\)\\.$"));
    static const QRegularExpression probeOutput(QStringLiteral("/(file)?info\\.ini$"));
    r.mainLog = neutralLines(ReadLogLines(logs + QStringLiteral("log_main.txt")), root);
    r.mainLog.removeIf([](const QString &line) { return cleanupCount.match(line).hasMatch(); });
    r.commandLog = neutralLines(ReadLogLines(logs + QStringLiteral("log_cmd.txt")), root);
    r.deletionLog = neutralLines(ReadLogLines(logs + QStringLiteral("log_deletion.txt")), root);
    r.deletionLog.removeIf([](const QString &line) { return probeOutput.match(line).hasMatch(); });
    r.deletionLog.sort();
    // Nothing of the run stays in the temporary folder.
    r.leftOver = BatchHome::filesUnder(home.tempRoot());
    for (const QString &file : BatchHome::filesUnder(outFolder))
        r.outputs.append(QDir(outFolder).relativeFilePath(file) + QLatin1Char(' ') +
                         QString::number(QFileInfo(file).size()));
    for (const QString &line : result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("Speed: ")))
            r.summary.append(neutral(line, root));
    }
    for (const QString &line : result.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("Left out: ")) || line.startsWith(QLatin1String("Failed: ")))
            r.leftOut.append(neutral(line, root));
    }
    r.leftOut.sort();
    return r;
}

void compareRecords(const RunRecord &beside, const RunRecord &first)
{
    QVERIFY2(!first.outputs.isEmpty(), qPrintable(first.mainLog.join(QLatin1Char('\n'))));
    QCOMPARE(beside.mainLog, first.mainLog);
    QCOMPARE(beside.commandLog, first.commandLog);
    QCOMPARE(beside.deletionLog, first.deletionLog);
    QCOMPARE(beside.outputs, first.outputs);
    QCOMPARE(beside.summary, first.summary);
    QCOMPARE(beside.leftOut, first.leftOut);
    QCOMPARE(beside.exitCode, first.exitCode);
    QCOMPARE(beside.leftOver, QStringList());
    QCOMPARE(first.leftOver, QStringList());
}

bool writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

class TestBatchPipeline : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameRunAsAddingFirst_data();
    void sameRunAsAddingFirst();
    void firstToolRunsBeforeTheLastSourceIsRead();
    void signalWhileReadingStopsTheRun();
};

void TestBatchPipeline::sameRunAsAddingFirst_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("processes");
    QTest::newRow("add index, 2 processes") << QStringLiteral("skiplist=0") << 2;
    QTest::newRow("skip existing, 1 process") << QStringLiteral("skiplist=1") << 1;
    QTest::newRow("overwrite, 3 processes") << QStringLiteral("skiplist=2") << 3;
}

// Sources of every kind, in one list: files, one that is no media file, a
// missing one, a cue sheet of three tracks, the same file twice (one output
// name), a folder with a sub-folder, and a file whose output name is an
// existing file that the last source of the list is.
void TestBatchPipeline::sameRunAsAddingFirst()
{
    QFETCH(QString, settings);
    QFETCH(int, processes);

    RunRecord records[2];
    for (int addFirst = 0; addFirst < 2; ++addFirst) {
        BatchHome home;
        const QString music = home.path(QStringLiteral("music"));
        const QString out = home.path(QStringLiteral("out"));
        QDir().mkpath(music + QStringLiteral("/tree/sub"));
        QDir().mkpath(out);
        QVERIFY(TestMedia::MakeWav(music + QStringLiteral("/one.wav"), 1.0));
        QVERIFY(TestMedia::MakeWithFfmpeg(music + QStringLiteral("/two.flac"), 1.5));
        QVERIFY(writeText(music + QStringLiteral("/notes.mp3"), "not audio at all\n"));
        QVERIFY(TestMedia::MakeWav(music + QStringLiteral("/disc.wav"), 3.0, 8000, 1));
        QVERIFY(writeText(music + QStringLiteral("/disc.cue"),
                          "PERFORMER \"Band\"\nTITLE \"Record\"\nFILE \"disc.wav\" WAVE\n"
                          "TRACK 01 AUDIO\nTITLE \"First\"\nINDEX 01 00:00:00\n"
                          "TRACK 02 AUDIO\nTITLE \"Second\"\nINDEX 01 00:01:00\n"
                          "TRACK 03 AUDIO\nTITLE \"Third\"\nINDEX 01 00:02:00\n"));
        QVERIFY(TestMedia::MakeWav(music + QStringLiteral("/tree/a.wav"), 0.5));
        QVERIFY(TestMedia::MakeWithFfmpeg(music + QStringLiteral("/tree/sub/b.flac"), 0.5));
        QVERIFY(TestMedia::MakeWithFfmpeg(music + QStringLiteral("/z.flac"), 0.5));
        QVERIFY(TestMedia::MakeWav(out + QStringLiteral("/z.wav"), 0.5));
        home.writeSettings(QStringLiteral("[Settings]\nCodec=20\nfolder=0\n") + settings +
                           QLatin1Char('\n'));
        if (addFirst)
            home.setEnv(AddFirstVariable, QStringLiteral("1"));

        const BatchResult result = home.run(
            {QStringLiteral("--batch"), QStringLiteral("--processes"), QString::number(processes),
             QStringLiteral("--out"), out, music + QStringLiteral("/one.wav"),
             music + QStringLiteral("/two.flac"), music + QStringLiteral("/z.flac"),
             music + QStringLiteral("/notes.mp3"), music + QStringLiteral("/gone.flac"),
             music + QStringLiteral("/disc.cue"), music + QStringLiteral("/one.wav"),
             music + QStringLiteral("/tree"), out + QStringLiteral("/z.wav")},
            120000);
        QVERIFY2(result.exitCode == 1, qPrintable(result.all())); // two sources are left out
        records[addFirst] = record(home, result, out);
    }
    compareRecords(records[0], records[1]);
}

// The list's thread reads a video source with the probe tool; a stand-in
// for it waits for a gate file. The first output is written while the gate
// is shut. Behind the gate the same file comes again: its output gets an
// index (the first one's output, already written, does not count as a file
// that was there before), as when every source is read first.
void TestBatchPipeline::firstToolRunsBeforeTheLastSourceIsRead()
{
    const QString probe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (probe.isEmpty())
        QSKIP("ffprobe is not installed");

    RunRecord records[2];
    for (int addFirst = 0; addFirst < 2; ++addFirst) {
        BatchHome home;
        const QString music = home.path(QStringLiteral("music"));
        const QString out = home.path(QStringLiteral("out"));
        const QString gate = home.path(QStringLiteral("gate"));
        QDir().mkpath(music);
        QVERIFY(TestMedia::MakeWav(music + QStringLiteral("/one.wav"), 1.0));
        QVERIFY(TestMedia::MakeWav(music + QStringLiteral("/two.wav"), 1.0));
        QVERIFY(IntakeMedia::MakeVideo(music + QStringLiteral("/clip.mkv"), 1, 1.0));
        home.installTool(QStringLiteral("ffprobe"),
                         QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done\nexec '%2' \"$@\"\n")
                             .arg(gate, probe));
        home.writeSettings(QStringLiteral("[Settings]\nCodec=20\nfolder=0\nskiplist=1\n"));
        if (addFirst) {
            home.setEnv(AddFirstVariable, QStringLiteral("1"));
            QVERIFY(writeText(gate, QByteArray()));
        }

        std::unique_ptr<QProcess> run(home.start(
            {QStringLiteral("--batch"), QStringLiteral("--processes"), QStringLiteral("2"),
             QStringLiteral("--out"), out, music + QStringLiteral("/one.wav"),
             music + QStringLiteral("/two.wav"), music + QStringLiteral("/clip.mkv"),
             music + QStringLiteral("/one.wav")}));
        QVERIFY(run->waitForStarted());
        if (!addFirst) {
            const QString firstOutput = out + QStringLiteral("/one.wav");
            QDeadlineTimer patience(25000); // within the probe tool's time limit
            while (!QFileInfo::exists(firstOutput) && !patience.hasExpired() &&
                   run->state() == QProcess::Running)
                QThread::msleep(20);
            const bool firstToolRan = QFileInfo::exists(firstOutput);
            QVERIFY(writeText(gate, QByteArray()));
            QVERIFY2(firstToolRan, "no output was written while the last source was being read");
        }
        const BatchResult result = BatchHome::finish(*run, 120000);
        QVERIFY2(result.exitCode == 0, qPrintable(result.all()));
        records[addFirst] = record(home, result, out);
        QVERIFY2(records[addFirst].outputs.filter(QStringLiteral("one_1.wav")).size() == 1,
                 qPrintable(records[addFirst].outputs.join(QLatin1Char('\n'))));
    }
    compareRecords(records[0], records[1]);
}

// A signal while the sources are still read (the first tools already run)
// stops the run as Stop does and ends the reading: the exit code is the
// signal's, the temporary folder is left empty, and the main log has the
// adding's lines before the run's.
void TestBatchPipeline::signalWhileReadingStopsTheRun()
{
    const QString probe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (probe.isEmpty())
        QSKIP("ffprobe is not installed");
    BatchHome home;
    const QString music = home.path(QStringLiteral("music"));
    const QString out = home.path(QStringLiteral("out"));
    const QString gate = home.path(QStringLiteral("gate"));
    QDir().mkpath(music);
    QVERIFY(TestMedia::MakeWav(music + QStringLiteral("/one.wav"), 1.0));
    QVERIFY(TestMedia::MakeWav(music + QStringLiteral("/two.wav"), 1.0));
    QVERIFY(IntakeMedia::MakeVideo(music + QStringLiteral("/clip.mkv"), 1, 1.0));
    QVERIFY(TestMedia::MakeWav(music + QStringLiteral("/three.wav"), 1.0));
    home.installTool(QStringLiteral("ffprobe"),
                     QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done\nexec '%2' \"$@\"\n")
                         .arg(gate, probe));
    home.writeSettings(QStringLiteral("[Settings]\nCodec=20\nfolder=0\n"));

    std::unique_ptr<QProcess> run(home.start(
        {QStringLiteral("--batch"), QStringLiteral("--processes"), QStringLiteral("2"),
         QStringLiteral("--out"), out, music + QStringLiteral("/one.wav"),
         music + QStringLiteral("/two.wav"), music + QStringLiteral("/clip.mkv"),
         music + QStringLiteral("/three.wav")}));
    QVERIFY(run->waitForStarted());
    QDeadlineTimer patience(25000);
    while (!QFileInfo::exists(out + QStringLiteral("/one.wav")) && !patience.hasExpired() &&
           run->state() == QProcess::Running)
        QThread::msleep(20);
    const bool firstToolRan = QFileInfo::exists(out + QStringLiteral("/one.wav"));
    ::kill(pid_t(run->processId()), SIGTERM);
    // The probe in work ends; the sources after it are not read.
    QVERIFY(writeText(gate, QByteArray()));
    const BatchResult r = BatchHome::finish(*run, 60000);
    QVERIFY2(firstToolRan, qPrintable(r.all()));
    QVERIFY2(r.exitCode == 128 + SIGTERM, qPrintable(r.all()));
    QVERIFY2(r.out.contains(QStringLiteral("Stopped")), qPrintable(r.all()));
    QCOMPARE(BatchHome::filesUnder(home.tempRoot()), QStringList());
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/three.wav")));
    const QStringList log = neutralLines(
        ReadLogLines(home.settingsDir() + QStringLiteral("/log_main.txt")), home.path(QString()));
    // The source in work when the signal came may still be added.
    const qsizetype added =
        log.indexOf(QRegularExpression(QStringLiteral("^Added [23] files to the list in <time>$")));
    // The run's own cleaning (the start-up's of the shared folder comes first).
    const qsizetype cleanup = log.lastIndexOf(QStringLiteral("Started deleting temp files..."));
    QVERIFY2(added >= 0 && cleanup > added, qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY2(log.contains(QStringLiteral("Building the jobs was stopped.")),
             qPrintable(log.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestBatchPipeline)
#include "tst_batchpipeline.moc"
