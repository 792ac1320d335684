// The run journal and the start-up removal of what killed runs left behind,
// against real processes: a helper that writes its journal and waits stands
// for a run; SIGKILL ends it as a crash would.

#include "engine/RunInterfaces.h"
#include "engine/RunJournal.h"
#include "fixtures/ProcessFolders.h"
#include "fixtures/Recorders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace
{

QString helper()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/runjournal_helper");
}

bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("partial") == 7;
}


const QString Guid1 = QStringLiteral("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}");
const QString Guid2 = QStringLiteral("{1B2C3D4E-5F6A-4B7C-9D8E-0F1A2B3C4D5E}");
const QString Guid3 = QStringLiteral("{2C3D4E5F-6A7B-4C8D-AE9F-1A2B3C4D5E6F}");
const QString Guid4 = QStringLiteral("{3d4e5f6a-7b8c-4d9e-bfa0-2b3c4d5e6f7a}");

} // namespace

class TestRunJournal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void intermediateOutputNames_data();
    void intermediateOutputNames();
    void killedRunLeavesNothingBehind_data();
    void killedRunLeavesNothingBehind();
    void onlyFoldersOfEndedRunsGo();
    void reusedProcessIdIsNotTheRun();
};

void TestRunJournal::intermediateOutputNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("intermediate");

    QTest::newRow("upper-case GUID") << Guid1 + QStringLiteral(".mp3") << true;
    QTest::newRow("lower-case GUID") << Guid4 + QStringLiteral(".flac") << true;
    QTest::newRow("companion file") << Guid1 + QStringLiteral(".wvc") << true;
    QTest::newRow("no extension") << Guid1 << false;
    QTest::newRow("two extensions") << Guid1 + QStringLiteral(".mp3.part") << false;
    QTest::newRow("without braces") << Guid1.mid(1, 36) + QStringLiteral(".mp3") << false;
    QTest::newRow("a name before the GUID")
        << QStringLiteral("a") + Guid1 + QStringLiteral(".mp3") << false;
    QTest::newRow("a group too short")
        << QStringLiteral("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4}.mp3") << false;
    QTest::newRow("not hexadecimal")
        << QStringLiteral("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4G}.mp3") << false;
    QTest::newRow("an output's own name") << QStringLiteral("01 Song.mp3") << false;
}

void TestRunJournal::intermediateOutputNames()
{
    QFETCH(QString, name);
    QFETCH(bool, intermediate);
    QCOMPARE(IsIntermediateOutputName(name), intermediate);
}

void TestRunJournal::killedRunLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("the window's run") << QStringLiteral("window");
    QTest::newRow("a batch run") << QStringLiteral("batch");
}

// The journal's partial outputs go once the run's process is killed, and
// only they: a listed path that is a folder, a listed output with its own
// name and an unlisted GUID-named file stay. While the run lives, nothing
// is touched.
void TestRunJournal::killedRunLeavesNothingBehind()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    // Any name survives the journal: a line feed and a backslash included.
    const QString out = dir.filePath(QStringLiteral("out \"x\"\nline\\2 \xc3\xbc"));
    QVERIFY(QDir().mkpath(temp));
    QVERIFY(QDir().mkpath(out));

    RunData run;
    JobRecord job;
    job.intermediatePath = out + QLatin1Char('/') + Guid1 + QStringLiteral(".wv");
    job.companionExtensions = {QStringLiteral(".wvc")};
    run.jobs.append(job);
    job = JobRecord();
    job.intermediatePath = out + QLatin1Char('/') + Guid2 + QStringLiteral(".mp3"); // never written
    run.jobs.append(job);
    const QString partial = out + QLatin1Char('/') + Guid1 + QStringLiteral(".wv");
    const QString companion = out + QLatin1Char('/') + Guid1 + QStringLiteral(".wvc");
    QCOMPARE(
        RunJournalPaths(run),
        QStringList({partial, companion, out + QLatin1Char('/') + Guid2 + QStringLiteral(".mp3")}));
    const QString folderWithGuidName = out + QLatin1Char('/') + Guid3 + QStringLiteral(".flac");
    const QString ownName = out + QStringLiteral("/Song.mp3");
    const QString unlisted = out + QLatin1Char('/') + Guid4 + QStringLiteral(".mp3");
    QVERIFY(touch(partial) && touch(companion) && touch(ownName) && touch(unlisted));
    QVERIFY(QDir().mkpath(folderWithGuidName + QStringLiteral("/inside")));
    QVERIFY(
        touch(folderWithGuidName + QStringLiteral("/inside/") + Guid2 + QStringLiteral(".mp3")));

    QProcess process;
    process.start(helper(), QStringList{temp, kind} + RunJournalPaths(run) +
                                QStringList{folderWithGuidName, ownName});
    QVERIFY(process.waitForReadyRead(30000));
    QCOMPARE(process.readLine().trimmed(), QByteArray("ready"));
    const qint64 pid = process.processId();
    const QString workFolder =
        kind == QLatin1String("batch") ? temp + QLatin1Char('/') + BatchWorkFolderName(pid) : temp;
    const QString journal = workFolder + QLatin1Char('/') + RunJournalFileName(pid);
    QVERIFY(QFileInfo::exists(journal));

    // A live run is left alone.
    RecordingLog log;
    QCOMPARE(RemoveLeftoverRuns(temp, &log), 0);
    QCOMPARE(log.main, QStringList());
    for (const QString &path : {partial, companion, journal})
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));

    ::kill(pid_t(pid), SIGKILL);
    QVERIFY(process.waitForFinished(30000));

    QStringList expected = {
        QStringLiteral("Removed a partial output of an interrupted run: ") + partial,
        QStringLiteral("Removed a partial output of an interrupted run: ") + companion};
    if (kind == QLatin1String("batch"))
        expected << QStringLiteral("Removed the work folder of an interrupted run: ") + workFolder;
    QCOMPARE(RemoveLeftoverRuns(temp, &log), int(expected.size()));
    QCOMPARE(log.main, expected);
    QVERIFY(!QFileInfo::exists(partial));
    QVERIFY(!QFileInfo::exists(companion));
    QVERIFY(!QFileInfo::exists(journal));
    QVERIFY(QFileInfo(temp).isDir());
    QCOMPARE(QFileInfo::exists(workFolder), kind == QLatin1String("window"));
    QVERIFY(
        QFileInfo(folderWithGuidName + QStringLiteral("/inside/") + Guid2 + QStringLiteral(".mp3"))
            .isFile());
    QVERIFY(QFileInfo(ownName).isFile());
    QVERIFY(QFileInfo(unlisted).isFile());

    // Once removed, nothing is left to do.
    log.main.clear();
    QCOMPARE(RemoveLeftoverRuns(temp, &log), 0);
    QCOMPARE(log.main, QStringList());
}

// A batch folder is removed when no process of its id runs any more, or
// when it is named after this process, which has not made its own yet; not
// while another process of its id lives (its journal may not be written
// yet). Anything else that only looks like a batch folder stays.
void TestRunJournal::onlyFoldersOfEndedRunsGo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString temp = dir.path();
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    QVERIFY(sleeper.waitForStarted());
    const qint64 ended = ProcessFolders::EndedProcessId();
    QVERIFY(ended > 0);
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(touch(elsewhere + QStringLiteral("/keep.wav")));

    auto batch = [&](qint64 pid) -> QString {
        return temp + QLatin1Char('/') + BatchWorkFolderName(pid);
    };
    const QStringList gone = {batch(ended), batch(::getpid())};
    const QStringList kept = {batch(sleeper.processId()), temp + QStringLiteral("/batch-12ab"),
                              temp + QStringLiteral("/batch-007"),
                              temp + QStringLiteral("/batch-")};
    for (const QString &folder : gone + kept) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(touch(folder + QStringLiteral("/scratch.wav")));
    }
    const qint64 ended2 = ProcessFolders::EndedProcessId();
    QVERIFY(ended2 > 0 && ended2 != ended);
    // A link with a batch folder's name is not a folder of a run.
    QVERIFY(QFile::link(elsewhere, batch(ended2)));

    RecordingLog log;
    QCOMPARE(RemoveLeftoverRuns(temp + QLatin1Char('/'), &log), int(gone.size()));
    for (const QString &folder : gone) {
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
        QVERIFY(log.main.contains(
            QStringLiteral("Removed the work folder of an interrupted run: ") + folder));
    }
    for (const QString &folder : kept)
        QVERIFY2(QFileInfo::exists(folder + QStringLiteral("/scratch.wav")), qPrintable(folder));
    QVERIFY(QFileInfo(batch(ended2)).isSymLink());
    QVERIFY(QFileInfo::exists(elsewhere + QStringLiteral("/keep.wav")));

    // A temporary folder that does not exist holds nothing to remove.
    QCOMPARE(RemoveLeftoverRuns(dir.filePath(QStringLiteral("none")), &log), 0);
    sleeper.kill();
    sleeper.waitForFinished();
}

// The journal names its process by id and start time: this process's own
// journal is a live run's, while the same journal with another start time
// is that of an earlier process that had the id, and its outputs go.
void TestRunJournal::reusedProcessIdIsNotTheRun()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString live = dir.filePath(QStringLiteral("live"));
    const QString earlier = dir.filePath(QStringLiteral("earlier"));
    QVERIFY(QDir().mkpath(live) && QDir().mkpath(earlier));
    const QString partial = dir.filePath(Guid1 + QStringLiteral(".opus"));
    QVERIFY(touch(partial));

    QVERIFY(WriteRunJournal(live, QStringList{partial}));
    const QString name = RunJournalFileName(::getpid());
    RecordingLog log;
    QCOMPARE(RemoveLeftoverRuns(live, &log), 0);
    QVERIFY(QFileInfo::exists(live + QLatin1Char('/') + name));
    QVERIFY(QFileInfo::exists(partial));

    QFile own(live + QLatin1Char('/') + name);
    QVERIFY(own.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(own.readAll());
    const QRegularExpressionMatch start =
        QRegularExpression(QStringLiteral("^start (\\d+)$"), QRegularExpression::MultilineOption)
            .match(text);
    QVERIFY(start.hasMatch());
    text.replace(start.capturedStart(1), start.capturedLength(1),
                 QString::number(start.captured(1).toLongLong() + 1));
    QFile other(earlier + QLatin1Char('/') + name);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write(text.toUtf8());
    other.close();

    QCOMPARE(RemoveLeftoverRuns(earlier, &log), 1);
    QCOMPARE(
        log.main,
        QStringList{QStringLiteral("Removed a partial output of an interrupted run: ") + partial});
    QVERIFY(!QFileInfo::exists(partial));
    QVERIFY(!QFileInfo::exists(earlier + QLatin1Char('/') + name));
    QVERIFY(QFileInfo::exists(live + QLatin1Char('/') + name));
}

QTEST_GUILESS_MAIN(TestRunJournal)
#include "tst_runjournal.moc"
