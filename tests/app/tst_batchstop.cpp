#include "fixtures/BatchHome.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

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
    const QString bin = home.path(QStringLiteral("bin"));
    QDir().mkpath(bin);
    QFile encoder(bin + QStringLiteral("/flac"));
    QVERIFY(encoder.open(QIODevice::WriteOnly));
    encoder.write(QStringLiteral("#!/bin/sh\n"
                                 "out=; prev=\n"
                                 "for a in \"$@\"; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
                                 "printf partial > \"$out\"\n"
                                 "echo $$ >> '%1'\n"
                                 "sleep 60 &\n"
                                 "echo $! >> '%1'\n"
                                 "wait\n")
                      .arg(pids)
                      .toUtf8());
    encoder.close();
    encoder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    home.prependPath(bin);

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

QTEST_GUILESS_MAIN(TestBatchStop)
#include "tst_batchstop.moc"
