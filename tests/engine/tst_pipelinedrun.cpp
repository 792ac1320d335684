// A run whose jobs are built beside the running slots deals, logs and
// verifies exactly as a run built in full before its first tool, and its
// first tool starts before the last job is built.
#include "fixtures/EngineRig.h"

#include <QFile>
#include <QTest>

namespace {

// Notes, for every entry it builds, whether slot 1 had started a tool.
class WatchingBuilder : public FakeJobBuilder
{
public:
    RunScheduler *scheduler = nullptr;
    QVector<bool> slotOneStarted;

    void buildJob(int entryIndex, int slotNumber, TEncoder &slot, RunData &run) override
    {
        slotOneStarted.append(scheduler->slot(1)->State() != TEncoder::StateIdle ||
                              scheduler->slot(1)->CurrentIndex() > 0);
        FakeJobBuilder::buildJob(entryIndex, slotNumber, slot, run);
    }
};

struct Outcome {
    QStringList commandLog;
    QStringList verdicts;
    QVector<QPair<int, int>> dealing;
    int totalSteps = 0;
    QStringList outputs;
};

// Entries of every kind: good jobs of one and two stages, an entry that
// gives no stage (skipped), a job whose tool fails, a job whose output
// never appears.
void addJobs(EngineRig &rig, WatchingBuilder &builder, const QString &tag)
{
    const QString write = rig.wavWriter();
    const QString fail = rig.script(QStringLiteral("fail.sh"), QStringLiteral("exit 3"));
    for (int i = 0; i < 60; ++i) {
        const QString output = rig.path(QStringLiteral("out/%1-%2.wav").arg(tag).arg(i));
        if (i % 7 == 3) {
            builder.jobs.append(FakeJob{});
        } else if (i % 11 == 5) {
            builder.jobs.append(EngineRig::job(fail, {output}, output, 1));
        } else if (i % 13 == 8) {
            builder.jobs.append(EngineRig::job(write, {output + QStringLiteral(".elsewhere")},
                                               output, 1));
        } else {
            FakeJob job = EngineRig::job(write, {output}, output, 1);
            if (i % 2 == 0)
                job.stages.append(EngineFakes::Stage(write, EngineFakes::ArgumentString({output}),
                                                     QStringLiteral("Tagging")));
            builder.jobs.append(job);
        }
    }
}

Outcome run(bool pipelined, int processIndex, const QString &tag)
{
    EngineRig rig;
    WatchingBuilder builder;
    builder.scheduler = &rig.scheduler;
    addJobs(rig, builder, tag);
    RunSettings settings = rig.settings(processIndex);
    settings.pipelined = pipelined;
    Outcome outcome;
    if (!rig.scheduler.Start(settings, builder) || !rig.waitIdle())
        return outcome;
    // The paths differ only by the rig's folder.
    for (QString line : std::as_const(rig.log.command))
        outcome.commandLog.append(line.replace(rig.dir.path(), QStringLiteral("<rig>")));
    for (const JobRecord &job : rig.scheduler.runData().jobs)
        outcome.verdicts.append(QFileInfo(job.finalPath).fileName() + QLatin1Char(' ') +
                                QString::number(int(job.verdict.state)) + QLatin1Char(' ') +
                                job.verdict.reason);
    outcome.dealing = builder.calls;
    outcome.totalSteps = rig.scheduler.totalSteps();
    outcome.outputs = QDir(rig.path(QStringLiteral("out"))).entryList(QDir::Files, QDir::Name);
    const bool laterEntriesSawATool =
        builder.slotOneStarted.size() > 1 && builder.slotOneStarted.last();
    if (laterEntriesSawATool != pipelined)
        outcome.commandLog.append(QStringLiteral("! the first tool started ") +
                                  (pipelined ? QStringLiteral("after") : QStringLiteral("before")) +
                                  QStringLiteral(" the building ended"));
    return outcome;
}

} // namespace

class TestPipelinedRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameRunAsBuildingFirst_data();
    void sameRunAsBuildingFirst();
};

void TestPipelinedRun::sameRunAsBuildingFirst_data()
{
    QTest::addColumn<int>("processIndex");
    QTest::newRow("one slot") << 0;
    QTest::newRow("three slots") << 2;
    QTest::newRow("sixteen slots") << 15;
}

void TestPipelinedRun::sameRunAsBuildingFirst()
{
    QFETCH(int, processIndex);
    const Outcome built = run(false, processIndex, QStringLiteral("x"));
    const Outcome pipelined = run(true, processIndex, QStringLiteral("x"));
    QVERIFY(!built.commandLog.isEmpty());
    QCOMPARE(pipelined.commandLog, built.commandLog);
    QCOMPARE(pipelined.dealing, built.dealing);
    QCOMPARE(pipelined.totalSteps, built.totalSteps);
    QCOMPARE(pipelined.verdicts, built.verdicts);
    QCOMPARE(pipelined.outputs, built.outputs);
}

QTEST_GUILESS_MAIN(TestPipelinedRun)
#include "tst_pipelinedrun.moc"
