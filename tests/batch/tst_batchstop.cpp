#include "app/LogFiles.h"
#include "engine/RunJournal.h"
#include "fixtures/BatchHome.h"
#include "fixtures/TestMedia.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <csignal>
#include <memory>

namespace {

// True when no process has the id any more, or only its zombie is left
// (an orphan's parent may not reap it at once).
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) == "Z";
}

QList<qint64> readPids(const QString &file)
{
    QList<qint64> pids;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                pids << line.trimmed().toLongLong();
        }
    }
    return pids;
}

} // namespace

// A signal stops a batch run as Stop does: the tools and what they started
// end, the temporary folder and the half-written output go, and the exit
// code says the run was stopped.
class TestBatchStop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signalStopsTheRun_data();
    void signalStopsTheRun();
    void signalWhileBuildingStopsTheBuild();
};

void TestBatchStop::signalStopsTheRun_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestBatchStop::signalStopsTheRun()
{
    QFETCH(int, signalNumber);

    BatchHome home;
    const QString source = home.path(QStringLiteral("music/long.wav"));
    QDir().mkpath(QFileInfo(source).absolutePath());
    QVERIFY(TestMedia::MakeWav(source, 3.0));

    // The real decoder makes the WAV; the FLAC encoder is one that outlasts
    // the test unless it is stopped: it starts a child of its own, writes a
    // partial output where it was told to and records both process ids.
    const QString pids = home.path(QStringLiteral("pids.txt"));
    home.installHangingFlac(pids);

    const QString out = home.path(QStringLiteral("out"));
    std::unique_ptr<QProcess> run(home.start(
        {QStringLiteral("--batch"), QStringLiteral("--codec"), QStringLiteral("flac"),
         QStringLiteral("--processes"), QStringLiteral("1"), QStringLiteral("--out"), out, source}));
    QVERIFY(run->waitForStarted());
    // Still running: the encoder has started and recorded itself and its child.
    QVERIFY2(QTest::qWaitFor([&] { return readPids(pids).size() == 2; }, 30000),
             run->readAllStandardError().constData());
    QCOMPARE(run->state(), QProcess::Running);

    ::kill(pid_t(run->processId()), signalNumber);
    const BatchResult r = BatchHome::finish(*run, 30000);
    QCOMPARE(r.exitCode, 128 + signalNumber);
    QVERIFY2(r.out.contains(QStringLiteral("Stopped")), qPrintable(r.all()));

    // The group was killed; the kernel may take a moment to end the child.
    for (const qint64 pid : readPids(pids))
        QVERIFY2(QTest::qWaitFor([pid] { return processGone(pid); }, 5000),
                 qPrintable(QString::number(pid)));
    QCOMPARE(BatchHome::filesUnder(home.tempRoot()), QStringList());
    QCOMPARE(BatchHome::filesUnder(out), QStringList());
}

// A signal while the jobs are built (the first tools already run beside
// the building) stops the building and the run: no output stays, the work
// folder goes, the command log holds only the jobs built, and the exit code
// is the signal's. The run is held (SIGSTOP) once its first job is built, so
// the signal surely comes while the others are still to be built.
void TestBatchStop::signalWhileBuildingStopsTheBuild()
{
    BatchHome home;
    const QString in = home.path(QStringLiteral("in"));
    QDir().mkpath(in);
    QVERIFY(TestMedia::MakeWav(in + QStringLiteral("/disc.wav"), 99.0, 8000, 1));
    // Many cue tracks make many jobs from little audio.
    constexpr int Sheets = 20;
    constexpr int Tracks = 99;
    QByteArray sheet = "FILE \"disc.wav\" WAVE\n";
    for (int t = 1; t <= Tracks; ++t) {
        sheet += QStringLiteral("TRACK %1 AUDIO\nINDEX 01 %2:%3:00\n")
                     .arg(t, 2, 10, QLatin1Char('0'))
                     .arg((t - 1) / 60, 2, 10, QLatin1Char('0'))
                     .arg((t - 1) % 60, 2, 10, QLatin1Char('0'))
                     .toUtf8();
    }
    for (int i = 0; i < Sheets; ++i) {
        QFile cue(in + QStringLiteral("/sheet%1.cue").arg(i));
        QVERIFY(cue.open(QIODevice::WriteOnly));
        cue.write(sheet);
    }
    home.writeSettings(QStringLiteral("[Settings]\nCodec=20\nfolder=0\n"));
    const QString out = home.path(QStringLiteral("out"));

    std::unique_ptr<QProcess> run(
        home.start({QStringLiteral("--batch"), QStringLiteral("--out"), out, in}));
    QVERIFY(run->waitForStarted());
    const pid_t pid = pid_t(run->processId());
    // The builder writes one rename list per job into the work folder.
    auto builtJobs = [&] {
        QDirIterator it(home.tempRoot(), {BatchWorkFolderName(pid)}, QDir::Dirs,
                        QDirIterator::Subdirectories);
        return it.hasNext() ? QDir(it.next()).entryList({QStringLiteral("rename*.txt")}).size() : 0;
    };
    QDeadlineTimer patience(120000);
    while (builtJobs() == 0 && !patience.hasExpired() && run->state() == QProcess::Running)
        QThread::usleep(200);
    ::kill(pid, SIGSTOP);
    const qsizetype built = builtJobs();
    QVERIFY2(built > 0, run->readAllStandardError().constData());
    if (built == Sheets * Tracks) {
        ::kill(pid, SIGKILL);
        run->waitForFinished();
        QSKIP("every job was built before the run could be held");
    }
    ::kill(pid, SIGINT);
    ::kill(pid, SIGCONT);
    const BatchResult r = BatchHome::finish(*run, 60000);

    QVERIFY2(r.exitCode == 128 + SIGINT, qPrintable(r.all()));
    const QStringList commands = ReadLogLines(home.settingsDir() + QStringLiteral("/log_cmd.txt"));
    QVERIFY2(commands.filter(QStringLiteral("rename")).size() < Sheets * Tracks,
             qPrintable(commands.join(QLatin1Char('\n'))));
    QCOMPARE(BatchHome::filesUnder(out), QStringList());
    QCOMPARE(BatchHome::filesUnder(home.tempRoot()), QStringList());
    const QStringList log = ReadLogLines(home.settingsDir() + QStringLiteral("/log_main.txt"));
    QVERIFY2(log.join(QLatin1Char('\n')).contains(QStringLiteral("Building the jobs was stopped.")),
             qPrintable(log.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestBatchStop)
#include "tst_batchstop.moc"
