// A run whose jobs are built beside the running slots deals, logs and
// verifies exactly as a run built in full before its first tool, and its
// first tool starts before the last job is built; so does one whose entries
// still arrive while it runs.
#include "fixtures/EngineRig.h"

#include <QFile>
#include <QSet>
#include <QTest>
#include <QTimer>

namespace {

enum class Building { First, Beside, WhileArriving };

// Notes, for every entry it builds, whether a slot had started a tool. Its
// entries may arrive a few at a time; some jobs wait for every entry.
class WatchingBuilder : public FakeJobBuilder
{
public:
    RunScheduler *scheduler = nullptr;
    QVector<bool> toolStarted;
    int arrived = -1; // entries in so far; -1 when all are
    QSet<int> waitsForAll;

    bool aToolHasStarted() const
    {
        for (int number = 1; number <= RunScheduler::SlotCount; ++number) {
            const TEncoder *slot = scheduler->slot(number);
            if (slot->State() != TEncoder::StateIdle || slot->CurrentIndex() > 0)
                return true;
        }
        return false;
    }
    int entryCount() const override { return arrived < 0 ? int(jobs.size()) : arrived; }
    bool entriesComplete() const override { return arrived < 0; }
    bool readyToBuild(int entryIndex) override
    {
        return arrived < 0 || !waitsForAll.contains(entryIndex);
    }

    void buildJob(int entryIndex, int slotNumber, TEncoder &slot, RunData &run) override
    {
        toolStarted.append(aToolHasStarted());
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
// gives no stage (skipped; so do the first ones, more than there are slots),
// a job whose tool fails, a job whose output never appears.
void addJobs(EngineRig &rig, WatchingBuilder &builder, const QString &tag, int leadingSkipped)
{
    const QString write = rig.wavWriter();
    const QString fail = rig.script(QStringLiteral("fail.sh"), QStringLiteral("exit 3"));
    for (int i = 0; i < 60 + leadingSkipped; ++i) {
        const QString output = rig.path(QStringLiteral("out/%1-%2.wav").arg(tag).arg(i));
        if (i < leadingSkipped || i % 7 == 3) {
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

Outcome run(Building building, int processIndex, const QString &tag)
{
    EngineRig rig;
    WatchingBuilder builder;
    builder.scheduler = &rig.scheduler;
    const int slots = processIndex + 1;
    addJobs(rig, builder, tag, slots + 2);
    RunSettings settings = rig.settings(processIndex);
    settings.pipelined = building != Building::First;
    Outcome outcome;
    // Arriving: the run starts with as many entries as it has slots, the
    // rest come two at a time; two jobs wait until every entry is in.
    QTimer arrival;
    bool toolBeforeLastEntry = false;
    if (building == Building::WhileArriving) {
        builder.arrived = slots;
        builder.waitsForAll = {slots + 6, slots + 30};
        arrival.setInterval(3);
        QObject::connect(&arrival, &QTimer::timeout, [&] {
            builder.arrived += 2;
            if (builder.arrived >= builder.jobs.size()) {
                toolBeforeLastEntry = builder.aToolHasStarted();
                builder.arrived = -1;
                arrival.stop();
            }
            rig.scheduler.entriesAdded();
        });
    }
    if (!rig.scheduler.Start(settings, builder))
        return outcome;
    arrival.start();
    if (!rig.waitIdle())
        return outcome;
    if (building == Building::WhileArriving && !toolBeforeLastEntry)
        outcome.commandLog.append(QStringLiteral("! no tool started before the last entry came"));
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
        builder.toolStarted.size() > 1 && builder.toolStarted.last();
    const bool pipelined = building != Building::First;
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
    const Outcome built = run(Building::First, processIndex, QStringLiteral("x"));
    QVERIFY(!built.commandLog.isEmpty());
    for (const Building building : {Building::Beside, Building::WhileArriving}) {
        const Outcome pipelined = run(building, processIndex, QStringLiteral("x"));
        QCOMPARE(pipelined.commandLog.filter(QStringLiteral("! ")), QStringList());
        QCOMPARE(pipelined.commandLog, built.commandLog);
        QCOMPARE(pipelined.dealing, built.dealing);
        QCOMPARE(pipelined.totalSteps, built.totalSteps);
        QCOMPARE(pipelined.verdicts, built.verdicts);
        QCOMPARE(pipelined.outputs, built.outputs);
    }
}

QTEST_GUILESS_MAIN(TestPipelinedRun)
#include "tst_pipelinedrun.moc"
