#include "common/CommandLine.h"
#include "common/Debug.h"
#include "engine/ProgressListModel.h"
#include "fixtures/EngineRig.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace EngineFakes;

// Start: its checks in order, dealing entries to slots, the per-slot counts,
// the command log and the settings summary in the main log.
class TestRunStart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void checksStopTheStart_data();
    void checksStopTheStart();
    void dealsEntriesRoundRobin_data();
    void dealsEntriesRoundRobin();
    void commandLog_data();
    void commandLog();
    void summaryInTheMainLog();
    void mergeStart();
    void startIsRefusedWhileRunning();
    void windowRunStartsItsSlotsOnePerPass();
};

void TestRunStart::initTestCase()
{
    SetApplicationTitle(QStringLiteral("SonicMill"));
}

void TestRunStart::checksStopTheStart_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("badTemp");
    // The output folder below the rig ("" keeps the rig's own); "file" is a
    // plain file there.
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("sameAsSource");
    QTest::addColumn<bool>("neroAac");
    QTest::addColumn<bool>("skipAll");
    // "%1" stands for the rig's folder.
    QTest::addColumn<QString>("message");

    const QString noCommands = QStringLiteral(
        "No commands created. This may be due to invalid source files or maybe output file "
        "already exists and you selected to skip if it exists.");
    const QString blocked = QStringLiteral("file/out");
    QTest::newRow("empty list") << 0 << true << blocked << false << true << false
                                << "Add files first!";
    QTest::newRow("temp folder cannot be made, checked before the output folder")
        << 2 << true << blocked << false << true << false
        << "Cannot find and create temp folder %1/no/such/temp: No such file or directory";
    QTest::newRow("output folder cannot be made")
        << 2 << false << blocked << false << true << false
        << "Cannot create output folder %1/file/out: Not a directory";
    QTest::newRow("output folder is a file")
        << 2 << false << "file" << false << false << false << "Output folder does not exist!";
    QTest::newRow("output folder made with its parents")
        << 2 << false << "no/such/out" << false << false << false << "";
    QTest::newRow("Nero AAC encoder missing")
        << 2 << false << "" << false << true << false
        << "Cannot find neroaacenc. Please download it and place it in program folder.";
    QTest::newRow("every entry skipped") << 3 << false << "" << false << false << true
                                         << noCommands;
    QTest::newRow("output folder not needed with same as source")
        << 2 << false << blocked << true << false << false << "";
}

void TestRunStart::checksStopTheStart()
{
    QFETCH(int, entries);
    QFETCH(bool, badTemp);
    QFETCH(QString, output);
    QFETCH(bool, sameAsSource);
    QFETCH(bool, neroAac);
    QFETCH(bool, skipAll);
    QFETCH(QString, message);

    EngineRig rig;
    message.replace(QStringLiteral("%1"), rig.dir.path());
    const QString ok = rig.script(QStringLiteral("ok.sh"), QStringLiteral("exit 0"));
    for (int i = 0; i < entries; ++i)
        rig.builder.jobs.append(skipAll ? FakeJob() : EngineRig::job(ok, {}));
    QFile plainFile(rig.path(QStringLiteral("file")));
    QVERIFY(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    RunSettings s = rig.settings();
    if (badTemp)
        s.tempFolder = rig.path(QStringLiteral("no/such/temp"));
    if (!output.isEmpty())
        s.outputFolder = rig.path(output);
    s.sameAsSource = sameAsSource;
    if (neroAac) {
        s.codec = etNeroAAC;
        s.neroEncoderPath = rig.path(QStringLiteral("program/neroAacEnc"));
    }
    QSignalSpy entered(&rig.scheduler, &RunScheduler::runViewEntered);

    const bool started = rig.scheduler.Start(s, rig.builder);
    QCOMPARE(rig.prompt.calls,
             message.isEmpty() ? QStringList()
                               : QStringList{QStringLiteral("message|Error|") + message});
    QCOMPARE(started, message.isEmpty());
    QCOMPARE(entered.count(), started ? 1 : 0);
    if (!started) {
        QCOMPARE(rig.scheduler.state(), RunScheduler::RunState::Idle);
        QCOMPARE(rig.scheduler.slot(1)->CommandCount(), 0);
    }
    if (skipAll) {
        QCOMPARE(rig.scheduler.caption(), QStringLiteral("0% [SonicMill]"));
        QCOMPARE(rig.builder.calls.size(), entries);
    }
    if (!badTemp)
        QVERIFY(QFileInfo(s.tempFolder).isDir());
    if (started && !sameAsSource)
        QVERIFY(QFileInfo(s.outputFolder).isDir());
    if (started)
        QVERIFY(rig.waitIdle());
}

void TestRunStart::dealsEntriesRoundRobin_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QList<int>>("skipped");
    QTest::addColumn<int>("processIndex");
    QTest::addColumn<int>("cpuCount");
    // Per used slot: the entries whose stages it holds, in order.
    QTest::addColumn<QStringList>("slots");
    QTest::addColumn<bool>("cpuWarning");

    QTest::newRow("five entries on two processes")
        << 5 << QList<int>{} << 1 << 8 << QStringList{"e0 e2 e4", "e1 e3"} << false;
    QTest::newRow("one entry with eight selected")
        << 1 << QList<int>{} << 7 << 8 << QStringList{"e0"} << false;
    QTest::newRow("a skipped entry leaves a gap")
        << 4 << QList<int>{0} << 1 << 8 << QStringList{"e2", "e1 e3"} << false;
    QTest::newRow("processes not below the processor count")
        << 3 << QList<int>{} << 1 << 2 << QStringList{"e0 e2", "e1"} << true;
}

void TestRunStart::dealsEntriesRoundRobin()
{
    QFETCH(int, entries);
    QFETCH(QList<int>, skipped);
    QFETCH(int, processIndex);
    QFETCH(int, cpuCount);
    QFETCH(QStringList, slots);
    QFETCH(bool, cpuWarning);

    EngineRig rig;
    const QString ok = rig.script(QStringLiteral("ok.sh"), QStringLiteral("exit 0"));
    for (int i = 0; i < entries; ++i) {
        rig.builder.jobs.append(skipped.contains(i)
                                    ? FakeJob()
                                    : EngineRig::job(ok, {QStringLiteral("e%1").arg(i)}));
    }
    RunSettings s = rig.settings(processIndex);
    s.cpuCount = cpuCount;
    QVERIFY(rig.scheduler.Start(s, rig.builder));
    QCOMPARE(rig.scheduler.processCount(), int(slots.size()));
    // Every entry takes its turn, skipped or not.
    for (int i = 0; i < entries; ++i)
        QCOMPARE(rig.builder.calls.at(i), qMakePair(i, i % int(slots.size()) + 1));

    for (int number = 1; number <= RunScheduler::SlotCount; ++number) {
        const TEncoder *slot = rig.scheduler.slot(number);
        QStringList held;
        for (int i = 0; i < slot->CommandCount(); ++i)
            held.append(SplitArguments(slot->stage(i).arguments).join(QLatin1Char(' ')));
        QCOMPARE(held.join(QLatin1Char(' ')), slots.value(number - 1));
    }

    const QStringList &main = rig.log.main;
    const int counts = int(main.indexOf(QStringLiteral("Number of commands per process are as follows:")));
    QVERIFY(counts > 0);
    QCOMPARE(main.at(counts - 1), QString());
    for (int number = 1; number <= RunScheduler::SlotCount; ++number) {
        const int held = int(slots.value(number - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
        QCOMPARE(main.at(counts + number),
                 QStringLiteral("Encoder%1: %2").arg(number).arg(held));
    }
    QCOMPARE(main.at(counts + RunScheduler::SlotCount + 1), QString());
    QVERIFY(main.indexOf(QStringLiteral("SonicMill package is %1bit.").arg(QT_POINTER_SIZE * 8)) <
            counts);
    const int warning = int(main.indexOf(QStringLiteral(
        "Number of processes is more than/equal to your CPU's core count. Consider lowering it.")));
    QCOMPARE(warning >= 0, cpuWarning);
    if (cpuWarning) {
        QCOMPARE(main.at(warning - 1), QString());
        QCOMPARE(main.at(warning + 1), QString());
    }
    QVERIFY(rig.waitIdle());
}

void TestRunStart::commandLog_data()
{
    QTest::addColumn<bool>("doNotKeepLogs");
    QTest::addColumn<QStringList>("commandLog");
    const QString end = QStringLiteral("===========================End===========================");
    QTest::newRow("logs kept") << false
                               << QStringList{"Encoder1 commands:", R"(  " " "a 0")",
                                              R"(  " " "a 2")", "Encoder2 commands:",
                                              R"(  " " "a 1")", end, ""};
    QTest::newRow("do not keep encoding logs") << true << QStringList{end, ""};
}

void TestRunStart::commandLog()
{
    QFETCH(bool, doNotKeepLogs);
    QFETCH(QStringList, commandLog);
    EngineRig rig;
    const QString echo = rig.script(QStringLiteral("echo.sh"), QStringLiteral("echo \"said $1\""));
    for (int i = 0; i < 3; ++i)
        rig.builder.jobs.append(EngineRig::job(echo, {QStringLiteral("a %1").arg(i)}));
    RunSettings s = rig.settings(1);
    s.doNotKeepLogs = doNotKeepLogs;
    QVERIFY(rig.scheduler.Start(s, rig.builder));
    QCOMPARE(rig.log.command, commandLog);
    QCOMPARE(rig.log.main.contains(QStringLiteral("Writing commands to logs")), !doNotKeepLogs);
    QVERIFY(rig.waitIdle());
    // The slot logs follow the same setting.
    QCOMPARE(rig.reports.slotLogs.size(), doNotKeepLogs ? 0 : 1);
    if (!doNotKeepLogs) {
        const SlotOutputs &data = rig.reports.slotLogs.first();
        QCOMPARE(data.slotLines.size(), RunScheduler::SlotCount);
        QCOMPARE(data.slotLines.at(0).readAll(), (QStringList{"said a 0", "", "said a 2", ""}));
        QCOMPARE(data.slotLines.at(1).readAll(), (QStringList{"said a 1", ""}));
        QVERIFY(data.slotLines.at(2).isEmpty());
    }
}

void TestRunStart::summaryInTheMainLog()
{
    EngineRig rig;
    const QString ok = rig.script(QStringLiteral("ok.sh"), QStringLiteral("exit 0"));
    rig.builder.jobs.append(EngineRig::job(ok, {}));
    RunSettings s = rig.settings(3);
    s.summary.overwriteModeText = QStringLiteral("Skip it");
    s.summary.fileNameMethodText = QStringLiteral("Full folder tree");
    s.summary.audioNodes = {SummaryNode(QStringLiteral("Encoder: Lame")),
                            SummaryNode(QStringLiteral("Effects"),
                                        {SummaryNode(QStringLiteral("Disabled"))}, true)};
    QSignalSpy changed(&rig.scheduler, &RunScheduler::summaryChanged);
    QVERIFY(rig.scheduler.Start(s, rig.builder));
    QVERIFY(changed.count() >= 1);
    QCOMPARE(rig.scheduler.summary().first().text, QStringLiteral("Number of processes: 4"));

    const QStringList &main = rig.log.main;
    const int first = int(main.indexOf(QStringLiteral("----Encoding Summary----")));
    QVERIFY(first > 0);
    QCOMPARE(main.at(first - 1), QString());
    const QStringList expected{
        "----Encoding Summary----",
        "        -Number of processes: 4",
        "        -Copy tags: True",
        "        -Use custom tags: False",
        "        -Enable artwork: False",
        "        -Overwrite mode: Skip it",
        "        -Copy artwork to output: True",
        "        -Copy external artwork: False",
        "        -Add encoder suffix: True",
        "        -Same as source: False",
        "        -File name method: Full folder tree",
        "        -Enable ReplayGain: False",
        "    +Audio",
        "        -Encoder: Lame",
        "    +Effects",
        "        -Disabled",
        "Temp: " + s.tempFolder,
        "Output: " + s.outputFolder,
        "----Encoding Summary----",
        ""};
    QCOMPARE(main.mid(first, expected.size()), expected);
    QVERIFY(rig.waitIdle());
}

namespace {
class FakeMergePlan : public MergePlan
{
public:
    bool choose = true;
    bool skipOutput = false;
    QVector<EncoderStage> mergeStages;
    QStringList calls;

    bool chooseOutput() override
    {
        calls.append(QStringLiteral("choose"));
        return choose;
    }
    void resetMerge(const QString &) override { calls.append(QStringLiteral("reset")); }
    bool finishBuild(TEncoder &mergeSlot, RunData &run, LogWriter &log) override
    {
        calls.append(QStringLiteral("finish"));
        log.writeLog(LogChannel::Main, QStringLiteral("Video files are ignored in merging mode."));
        if (skipOutput)
            return false;
        for (const EncoderStage &stage : mergeStages)
            mergeSlot.AddStage(stage);
        run.mergeTotalDuration = 10;
        return true;
    }
};
} // namespace

void TestRunStart::mergeStart()
{
    EngineRig rig;
    FakeMergePlan plan;
    rig.scheduler.setMergePlan(&plan);
    const QString ok = rig.script(QStringLiteral("ok.sh"), QStringLiteral("echo piece"));
    for (int i = 0; i < 2; ++i)
        rig.builder.jobs.append(EngineRig::job(ok, {QStringLiteral("p%1").arg(i)}, {}, 0,
                                               QStringLiteral("Decoding")));
    RunSettings s = rig.settings(1);
    s.method = RunMethod::MergeAudio;

    // Cancelling the save dialog ends the start without a message.
    plan.choose = false;
    QVERIFY(!rig.scheduler.Start(s, rig.builder));
    QCOMPARE(plan.calls, QStringList{"choose"});
    QVERIFY(rig.prompt.calls.isEmpty());
    QVERIFY(rig.builder.calls.isEmpty());

    // An existing merge output that is skipped ends it like a build without commands.
    plan.calls.clear();
    plan.choose = true;
    plan.skipOutput = true;
    QVERIFY(!rig.scheduler.Start(s, rig.builder));
    QCOMPARE(plan.calls, (QStringList{"choose", "reset", "finish"}));
    QCOMPARE(rig.prompt.calls.size(), 1);
    QVERIFY(rig.prompt.calls.first().startsWith(QStringLiteral("message|Error|No commands created.")));

    plan.skipOutput = false;
    plan.mergeStages = {Stage(ok, QStringLiteral(" m1"), QStringLiteral("Merging to wav"),
                              QStringLiteral("Merging to wav")),
                        Stage(ok, QStringLiteral(" m2"), QStringLiteral("Encoding"),
                              QStringLiteral("Merging"))};
    QSignalSpy mergeStarted(&rig.scheduler, &RunScheduler::mergePhaseStarted);
    QVERIFY(rig.scheduler.Start(s, rig.builder));
    QCOMPARE(rig.scheduler.totalSteps(), 2);
    const int merging = int(rig.log.command.lastIndexOf(QStringLiteral("Merging commands: ")));
    QVERIFY(merging > 0);
    QCOMPARE(rig.log.command.mid(merging + 1, 2), (QStringList{"   m1", "   m2"}));

    QVERIFY(QTest::qWaitFor([&] { return mergeStarted.count() == 1; }, 20000));
    QCOMPARE(rig.scheduler.state(), RunScheduler::RunState::Merging);
    TEncoder *mergeSlot = rig.scheduler.mergeSlot();
    QVERIFY(QTest::qWaitFor([&] { return mergeSlot->State() == TEncoder::StateDone; }, 20000));
    // The merge slot shows all its stages in the row of its first stage.
    ProgressListModel *list = rig.scheduler.progressList();
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(list->caption(2), QStringLiteral("Merging to wav"));
    QCOMPARE(list->status(2), QStringLiteral("Done encoding"));
    rig.scheduler.CompleteRun();
    QCOMPARE(rig.scheduler.state(), RunScheduler::RunState::Idle);
    QCOMPARE(rig.reports.slotLogs.last().mergeLines.readAll(),
             (QStringList{"piece", "", "piece", ""}));
}

void TestRunStart::startIsRefusedWhileRunning()
{
    EngineRig rig;
    const QString slow = rig.script(QStringLiteral("slow.sh"), QStringLiteral("sleep 0.5"));
    rig.builder.jobs.append(EngineRig::job(slow, {}));
    QVERIFY(rig.scheduler.Start(rig.settings(), rig.builder));
    QVERIFY(!rig.scheduler.Start(rig.settings(), rig.builder));
    QCOMPARE(rig.builder.calls.size(), 1);
    QVERIFY(rig.waitIdle());
}

// A run in the window starts its slots one per pass of the event loop, in
// slot order; a stop before all of them started leaves the rest unstarted.
void TestRunStart::windowRunStartsItsSlotsOnePerPass()
{
    EngineRig rig;
    rig.scheduler.setServeWindow(true);
    rig.prompt.answerYes = true;
    const QString slow = rig.script(QStringLiteral("slow.sh"), QStringLiteral("sleep 5"));
    for (int i = 0; i < 4; ++i)
        rig.builder.jobs.append(EngineRig::job(slow, {QStringLiteral("e%1").arg(i)}));
    auto running = [&rig] {
        QList<int> numbers;
        for (int number = 1; number <= RunScheduler::SlotCount; ++number) {
            if (rig.scheduler.slot(number)->ProcessHandle() != 0)
                numbers.append(number);
        }
        return numbers;
    };

    QVERIFY(rig.scheduler.Start(rig.settings(3), rig.builder));
    QCOMPARE(running(), QList<int>{1});
    QTRY_COMPARE(running(), (QList<int>{1, 2, 3, 4}));
    // Each slot's first stage has its row, in slot order.
    ProgressListModel *rows = rig.scheduler.progressList();
    QCOMPARE(rows->rowCount(), 4);
    QVERIFY(rig.scheduler.Stop());
    QCOMPARE(running(), QList<int>{});

    // Stopped before the event loop ran: only slot 1 ever started.
    QVERIFY(rig.scheduler.Start(rig.settings(3), rig.builder));
    QCOMPARE(running(), QList<int>{1});
    QVERIFY(rig.scheduler.Stop());
    QTest::qWait(100);
    QCOMPARE(running(), QList<int>{});
    QCOMPARE(rows->rowCount(), 1);
    QCOMPARE(rig.scheduler.state(), RunScheduler::RunState::Idle);
}

QTEST_GUILESS_MAIN(TestRunStart)
#include "tst_runstart.moc"
