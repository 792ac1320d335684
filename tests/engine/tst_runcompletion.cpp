#include "common/Debug.h"
#include "app/LogFiles.h"
#include "engine/ProgressListModel.h"
#include "engine/RunReportFiles.h"
#include "common/TextHelpers.h"
#include "fixtures/EngineRig.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace EngineFakes;

// A run from its start to its end: steps, the end with verification and the
// speed line, the post-encode actions, Stop, and failing or missing tools.
class TestRunCompletion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void twentyJobsOnSixteenSlots();
    // Qt Test pairs a slot with the one of the same name plus _data: the _data slot fills a table
    // first, then the test runs once per row and reads its columns with QFETCH.
    void speedLine_data();
    void speedLine();
    void missingOutputsAreReported();
    void failingAndMissingToolsEndTheirJobs();
    void stopDuringARun();
    void postEncodeActions_data();
    void postEncodeActions();
    void doneSound_data();
    void doneSound();
    void clearFileListAfterEncoding_data();
    void clearFileListAfterEncoding();
};

// Runs once before the tests. The title has to be set here because the expected captions, balloon
// titles and log lines below all spell it out.
void TestRunCompletion::initTestCase()
{
    SetApplicationTitle(QStringLiteral("SonicMill"));
}

// More jobs than slots, so some slots must take a second job when their first is finished. With 20
// jobs of two stages each, the run has 40 steps, and the totals, rows and labels below all follow
// from that number.
void TestRunCompletion::twentyJobsOnSixteenSlots()
{
    EngineRig rig;
    // Stage 1 redraws a progress line and leaves a temporary file; stage 2
    // writes the job's output.
    const QString work = rig.script(
        QStringLiteral("work.sh"),
        QStringLiteral("printf 'P 10\\rP 60\\rP 99\\n'; echo wav > \"$1\""));
    // The second stage has to leave a file at the job's expected output, or the check at the end
    // of the run would report it missing.
    const QString write = rig.wavWriter();
    QDir(rig.dir.path()).mkdir(QStringLiteral("temp"));
    for (int i = 0; i < 20; ++i) {
        const QString temp = rig.path(QStringLiteral("temp/%1.wav").arg(i));
        const QString output = rig.path(QStringLiteral("out/out %1.mp3").arg(i));
        FakeJob job;
        EncoderStage encode = Stage(work, ArgumentString({temp}), QStringLiteral("Decoding"),
                                    QStringLiteral("song %1").arg(i));
        EncoderStage rename = Stage(write, ArgumentString({output}), QStringLiteral("Renaming"),
                                    QStringLiteral("song %1").arg(i));
        // The temporary file belongs to the second stage, because that stage is the last one that
        // could need it. The list is written with a bar after the name, even for a single file.
        // Its removal shows up below as one "Encoder deleted: " entry per job, 20 in all.
        rename.tempFiles = temp + QLatin1Char('|');
        job.stages = {encode, rename};
        job.expectedOutput = output;
        // Seconds of audio per job. Twenty jobs of 3 s add up to the 60 s, shown as 00:01:00, in
        // the speed line below.
        job.duration = 3;
        rig.builder.jobs.append(job);
    }
    // The spies are connected before Start, because the run view is entered and the first labels
    // may be sent during that call.
    QSignalSpy labels(&rig.scheduler, &RunScheduler::totalProgressLabelChanged);
    QSignalSpy entered(&rig.scheduler, &RunScheduler::runViewEntered);
    QSignalSpy left(&rig.scheduler, &RunScheduler::runViewLeft);

    // The argument is one less than the number of slots: 15 gives the 16 slots checked on the next
    // line.
    QVERIFY(rig.scheduler.Start(rig.settings(15), rig.builder));
    QCOMPARE(rig.scheduler.processCount(), 16);
    QCOMPARE(rig.scheduler.totalSteps(), 40);
    QCOMPARE(rig.scheduler.totalProgressLabel(), QStringLiteral("0% 0 steps of 40 total steps so far"));
    QCOMPARE(rig.scheduler.caption(), QStringLiteral("0% [SonicMill]"));
    // Every slot started together.
    QCOMPARE(rig.scheduler.progressList()->rowCount(), 16);
    QVERIFY(rig.waitIdle());

    // The label is taken from the last signal and not from the scheduler, so the check does not
    // depend on what the label is reset to when the run ends.
    QCOMPARE(labels.last().first().toString(),
             QStringLiteral("100% 40 steps of 40 total steps so far"));
    // Slots are numbered from 1. The first 16 jobs fill all slots and the remaining 4 go to slots
    // 1 to 4, so those hold 2 jobs x 2 stages = 4 commands and the others 2: 4 x 4 + 12 x 2 = 40
    // steps. A current index equal to the command count means the slot has gone past its last
    // command.
    for (int number = 1; number <= 16; ++number) {
        const TEncoder *slot = rig.scheduler.slot(number);
        QCOMPARE(slot->State(), TEncoder::StateDone);
        QCOMPARE(slot->CommandCount(), number <= 4 ? 4 : 2);
        QCOMPARE(slot->CurrentIndex(), slot->CommandCount());
    }
    const ProgressListModel *list = rig.scheduler.progressList();
    // One row for each stage that was started, not one per job or slot.
    QCOMPARE(list->rowCount(), 40);
    for (int row = 0; row < list->rowCount(); ++row) {
        QVERIFY2(list->status(row).startsWith(QStringLiteral("Done ")), qPrintable(list->status(row)));
        QCOMPARE(list->stateImage(row), int(ProgressListModel::ImageDone));
    }
    QCOMPARE(rig.log.deletion.filter(QStringLiteral("Encoder deleted: ")).size(), 20);
    QVERIFY(rig.log.main.contains(QStringLiteral("SonicMill could locate all the output files")));
    // 60 s of audio divided by 1 s gives x60. A run that ends before the first clock tick is also
    // counted as 1 s, as the speedLine rows show.
    QVERIFY(rig.log.main.contains(QStringLiteral(
        "SonicMill converted files with speed x60 (Converted 00:01:00 in 00:00:01).")));
    QCOMPARE(rig.reports.slotLogs.size(), 1);
    // Index 15 is slot 16, which ran a single job. The script's carriage returns make each
    // progress text overwrite the one before, so of "P 10", "P 60" and "P 99" only the last is
    // kept; the empty string is the line opened by the final line feed.
    QCOMPARE(rig.reports.slotLogs.first().slotLines.at(15).readAll(), (QStringList{"P 99", ""}));
    QCOMPARE(rig.reports.settingsSaved, 1);
    QCOMPARE(rig.reports.compressionReports.size(), 1);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(left.count(), 1);
    QCOMPARE(rig.scheduler.caption(), QStringLiteral("SonicMill"));
    QCOMPARE(rig.scheduler.position(), 0);
    QCOMPARE(rig.scheduler.elapsedSeconds(), qint64(0));
    QCOMPARE(rig.taskbar.calls.first(), QStringLiteral("state|2"));
    // The order matters: the bar is first filled to 40 of 40, and only then put back to 0 of 100
    // and state 0.
    QCOMPARE(rig.taskbar.calls.mid(rig.taskbar.calls.size() - 3),
             (QStringList{"value|40|40", "value|0|100", "state|0"}));
    QVERIFY(rig.power.calls.isEmpty());
    QVERIFY(rig.desktop.calls.isEmpty());
}

// Each row gives clock ticks, seconds of audio and the text expected after the "x". The tail
// starts there because the log says "speed x" and the balloon "speed of x", with the same ending.
void TestRunCompletion::speedLine_data()
{
    QTest::addColumn<int>("ticks");
    // The column type and the QFETCH type must match exactly, which is why the rows wrap their
    // durations in qint64.
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QString>("tail");
    QTest::newRow("90 s of audio in 30 s")
        << 30 << qint64(90) << "3 (Converted 00:01:30 in 00:00:30).";
    QTest::newRow("shorter than one clock tick divides by 1 s")
        << 0 << qint64(90) << "90 (Converted 00:01:30 in 00:00:01).";
    // 90 / 7 is 12.86, which is written as 13.
    QTest::newRow("rounded to a whole number") << 7 << qint64(90)
                                               << "13 (Converted 00:01:30 in 00:00:07).";
    // 5000 s is 1 h 23 min 20 s, and divided by 1 s it gives a speed of 5000, written with a
    // comma.
    QTest::newRow("thousands grouped") << 1 << qint64(5000)
                                       << "5,000 (Converted 01:23:20 in 00:00:01).";
    // The pattern "#,##" writes nothing for a speed that rounds to 0.
    QTest::newRow("below one half") << 10 << qint64(4) << " (Converted 00:00:04 in 00:00:10).";
}

void TestRunCompletion::speedLine()
{
    QFETCH(int, ticks);
    QFETCH(qint64, duration);
    QFETCH(QString, tail);
    EngineRig rig;
    // Intervals this long keep the scheduler's own timers from firing during the test, so only the
    // direct TimerTimer calls below move the clock.
    rig.scheduler.setTimerIntervals(3600 * 1000, 3600 * 1000);
    // The tool waits for the gate, so the clock is ticked while it runs.
    const QString gate = rig.path(QStringLiteral("gate"));
    const QString write = rig.wavWriter();
    // The script polls for the gate file and then hands over to the WAV writer with the same
    // output path. Until the gate exists the run cannot end, however many ticks are made.
    const QString gated = rig.script(
        QStringLiteral("gated.sh"), QStringLiteral("while [ ! -e \"") + gate +
                                        QStringLiteral("\" ]; do sleep 0.01; done; \"") + write +
                                        QStringLiteral("\" \"$1\""));
    const QString output = rig.path(QStringLiteral("out/a.mp3"));
    rig.builder.jobs.append(EngineRig::job(gated, {output}, output, duration));
    QVERIFY(rig.scheduler.Start(rig.settings(), rig.builder));
    for (int i = 0; i < ticks; ++i)
        rig.scheduler.TimerTimer();
    // Read before the gate is opened, since the end of the run sets the clock text back to
    // 00:00:00.
    QCOMPARE(rig.scheduler.timeText(), FormatHms(ticks));
    // Opening for writing creates the empty gate file, and the existence of the file is all that
    // the script tests.
    QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
    // The run ends with its last stage and check; no progress tick comes.
    QVERIFY(rig.waitIdle());
    QCOMPARE(rig.scheduler.timeText(), QStringLiteral("00:00:00"));
    // indexOf on a string list compares whole entries, so the log line must match from start to
    // end. It gives -1 when there is no such line; the check below also refuses 0, as other lines
    // are logged before this one.
    const int line = int(rig.log.main.indexOf(QStringLiteral("SonicMill converted files with speed x") + tail));
    QVERIFY2(line > 0, qPrintable(rig.log.main.join(QLatin1Char('\n'))));
    // The entry after the speed line is blank. value() also gives an empty string for an index
    // past the end of the list.
    QCOMPARE(rig.log.main.value(line + 1), QString());
    QCOMPARE(rig.prompt.calls,
             QStringList{QStringLiteral("balloon|SonicMill|SonicMill converted files with speed of x") +
                         tail});
}

// All three tools succeed, yet two jobs name an expected output that their tool does not write.
// This shows that the check at the end looks for the files themselves and does not rely on exit
// codes.
void TestRunCompletion::missingOutputsAreReported()
{
    EngineRig rig;
    const QString write = rig.wavWriter();
    const QString made = rig.path(QStringLiteral("out/made.mp3"));
    const QString never = rig.path(QStringLiteral("out/never made.mp3"));
    const QString alsoNever = rig.path(QStringLiteral("out/also never.mp3"));
    rig.builder.jobs.append(EngineRig::job(write, {made}, made));
    const QString stray = rig.path(QStringLiteral("out/stray.mp3"));
    rig.builder.jobs.append(EngineRig::job(write, {stray}, never));
    rig.builder.jobs.append(EngineRig::job(write, {stray}, alsoNever));
    QVERIFY(rig.scheduler.Start(rig.settings(), rig.builder));
    QVERIFY(rig.waitIdle());
    QVERIFY(rig.log.main.contains(QStringLiteral("Cannot find output file ") + never));
    QVERIFY(rig.log.main.contains(QStringLiteral("Cannot find output file ") + alsoNever));
    // A single missing file is enough to suppress the speed line and the "all the output files"
    // line.
    QVERIFY(rig.log.main.filter(QStringLiteral("converted files with speed")).isEmpty());
    QVERIFY(!rig.log.main.contains(QStringLiteral("SonicMill could locate all the output files")));
    // One balloon covers the whole run. It lists the missing files by name without their folder,
    // in job order, while the log has the full paths.
    QCOMPARE(rig.prompt.calls,
             QStringList{QStringLiteral("balloon|SonicMill|Following files could not be created: "
                                        "\n\r-never made.mp3\n\r-also never.mp3\n\r\n\r"
                                        "See log for more detail.")});
    // The run still counts as finished.
    QCOMPARE(rig.reports.settingsSaved, 1);
    QCOMPARE(rig.reports.compressionReports.size(), 1);
}

// Two slots get one job each, and each job fails in its first stage: one tool exits with 2, the
// other cannot be started at all. The second stages would create the outputs, so the absence of
// those files proves that they did not run.
void TestRunCompletion::failingAndMissingToolsEndTheirJobs()
{
    EngineRig rig;
    const QString fail = rig.script(QStringLiteral("fail.sh"), QStringLiteral("echo bad; exit 2"));
    const QString write = rig.wavWriter();
    const QString first = rig.path(QStringLiteral("out/first.mp3"));
    const QString second = rig.path(QStringLiteral("out/second.mp3"));
    FakeJob failing = EngineRig::job(fail, {}, first, 0, QStringLiteral("Encoding"));
    failing.stages.append(Stage(write, ArgumentString({first}), QStringLiteral("Renaming")));
    // Slot 2's first tool does not exist: its stage fails like the other.
    FakeJob missing = EngineRig::job(rig.path(QStringLiteral("program/no-such-tool")), {}, second,
                                     0, QStringLiteral("Decoding"));
    missing.stages.append(Stage(write, ArgumentString({second}), QStringLiteral("Renaming")));
    rig.builder.jobs = {failing, missing};

    QVERIFY(rig.scheduler.Start(rig.settings(1), rig.builder));
    QVERIFY(rig.waitIdle());
    // The skipped stages stay in the total: 2 jobs x 2 stages = 4, although only two rows appear
    // in the progress list.
    QCOMPARE(rig.scheduler.totalSteps(), 4);
    const ProgressListModel *list = rig.scheduler.progressList();
    QStringList statuses;
    for (int row = 0; row < list->rowCount(); ++row)
        statuses.append(list->status(row));
    statuses.sort();
    // Each failed stage ends its job: the renames never run, yet every step
    // counts and the run ends by itself.
    QCOMPARE(statuses, (QStringList{"Error", "Error"}));
    QVERIFY(rig.log.main.contains(QStringLiteral("[fail.sh] Exit code: 2")));
    QVERIFY(rig.log.main.contains(QStringLiteral(
        "entry: Encoding failed: [fail.sh] Exit code: 2; the rest of its job is skipped.")));
    // What the tool printed is copied to the main log, indented by four spaces.
    QVERIFY(rig.log.main.contains(QStringLiteral("    bad")));
    QVERIFY(!rig.log.main.filter(QStringLiteral("[no-such-tool] Could not start: ")).isEmpty());
    QVERIFY(!QFileInfo::exists(first));
    QVERIFY(!QFileInfo::exists(second));
    QCOMPARE(rig.prompt.calls,
             QStringList{QStringLiteral("balloon|SonicMill|Following files could not be created: "
                                        "\n\r-first.mp3\n\r-second.mp3\n\r\n\r"
                                        "See log for more detail.")});
}

// Covers a refused Stop, a confirmed one and a Stop with no run going on. The jobs never end by
// themselves, so whatever ends them is the work of Stop.
void TestRunCompletion::stopDuringARun()
{
    EngineRig rig;
    // The background sleep gives the process group a second member, so stopping must reach the
    // whole group and not just the shell. The marker is touched after the echo, so once it exists
    // "working" has already been written.
    const QString hang = rig.script(
        QStringLiteral("hang.sh"),
        QStringLiteral("sleep 60 &\necho working\ntouch \"$1\"\nwhile :; do sleep 1; done"));
    for (int i = 0; i < 2; ++i) {
        const QString marker = rig.path(QStringLiteral("started%1").arg(i));
        FakeJob job = EngineRig::job(hang, {marker}, rig.path(QStringLiteral("out/x%1").arg(i)));
        // The same stage again as a second step. It must not start after the stop, which is why
        // the row count stays at 2.
        job.stages.append(job.stages.first());
        rig.builder.jobs.append(job);
    }
    RunSettings s = rig.settings(1);
    // This action is chosen to show that it is still carried out after a stopped run, while
    // verification and saving are left out.
    s.postAction = PostEncodeAction::OpenOutputFolder;
    // The slot logs go to real files here.
    int saved = 0;
    const QString settingsFolder = rig.path(QStringLiteral("settings"));
    // The callback counts the requests to save the settings. It must stay at 0 for a stopped run.
    RunReportFiles files(settingsFolder, rig.log, [&saved] { ++saved; });
    rig.scheduler.setReports(&files);
    QSignalSpy stopped(&rig.scheduler, &RunScheduler::runStopped);
    QSignalSpy left(&rig.scheduler, &RunScheduler::runViewLeft);
    QVERIFY(rig.scheduler.Start(s, rig.builder));
    QVERIFY(QTest::qWaitFor([&] {
        return QFile::exists(rig.path(QStringLiteral("started0"))) &&
               QFile::exists(rig.path(QStringLiteral("started1")));
    }, 20000));
    // The handles serve as process group ids. They are read while the tools run, because they are
    // needed after Stop to see whether the groups are gone.
    const qint64 group1 = rig.scheduler.slot(1)->ProcessHandle();
    const qint64 group2 = rig.scheduler.slot(2)->ProcessHandle();
    QVERIFY(GroupHasLiveProcess(group1));
    QVERIFY(GroupHasLiveProcess(group2));
    // A file that appears in the run's own folder during the run.
    QFile leftover(rig.workFolder + QStringLiteral("/leftover.wav"));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    // Answering no makes Stop return false and leaves the state and the processes as they were.
    // The question is asked again at the next call, hence the two equal prompt entries below.
    rig.prompt.answerYes = false;
    QVERIFY(!rig.scheduler.Stop());
    QCOMPARE(rig.scheduler.state(), RunScheduler::RunState::Running);
    QVERIFY(GroupHasLiveProcess(group1));

    rig.prompt.answerYes = true;
    QVERIFY(rig.scheduler.Stop());
    QCOMPARE(rig.prompt.calls, (QStringList{"ask|Stop|Stop encoding?", "ask|Stop|Stop encoding?"}));
    // Waits until no member of either group is alive, the background sleep included, instead of
    // expecting this the moment Stop returns.
    QVERIFY(QTest::qWaitFor([&] {
        return !GroupHasLiveProcess(group1) && !GroupHasLiveProcess(group2);
    }, 10000));
    QCOMPARE(rig.scheduler.state(), RunScheduler::RunState::Idle);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(left.count(), 1);
    QCOMPARE(rig.scheduler.totalProgressLabel(), QStringLiteral("0% 0 steps of 0 total steps so far"));
    QCOMPARE(rig.scheduler.caption(), QStringLiteral("SonicMill"));
    QCOMPARE(rig.scheduler.timeText(), QStringLiteral("00:00:00"));
    const ProgressListModel *list = rig.scheduler.progressList();
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->status(0), QStringLiteral("Stopped"));
    QCOMPARE(list->status(1), QStringLiteral("Stopped"));
    for (int number : {1, 2}) {
        QFile slotLog(QDir(settingsFolder).filePath(SlotLogFileName(number)));
        QVERIFY(slotLog.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(slotLog.readAll());
        // Split at line feeds, the log reads: the tool's line, a blank line, the end line, and a
        // blank line after it. The last empty string comes from the final line feed.
        QCOMPARE(text.split(QLatin1Char('\n')),
                 (QStringList{"working", "", LogEndLine(), "", ""}));
    }
    // Only slots that took part in the run get a log file; this run had two.
    QVERIFY(!QFile::exists(QDir(settingsFolder).filePath(SlotLogFileName(3))));
    // The work folder is cleared of files that no stage listed as its own, too.
    QVERIFY(!leftover.exists());
    // No verification, no speed, no saving; only the output folder opens.
    QVERIFY(rig.log.main.filter(QStringLiteral("output file")).isEmpty());
    // The filter above leaves out both the "Cannot find output file" and the "all the output
    // files" lines, and this counter shows that nothing was saved.
    QCOMPARE(saved, 0);
    QVERIFY(rig.log.compression.isEmpty());
    QCOMPARE(rig.desktop.calls, QStringList{QStringLiteral("openFolder|") + s.outputFolder});
    // Nothing starts afterwards.
    QTest::qWait(300);
    // The wait lets the event loop deliver late process events, which could otherwise start the
    // second stages unnoticed. The prompt would still answer yes, so the false from the last Stop
    // comes from there being no run.
    QCOMPARE(list->rowCount(), 2);
    QVERIFY(!rig.scheduler.Stop());
}

// The action column holds the number that is cast to PostEncodeAction. Closing, shutdown, restart
// and log off go without a compression report; doing nothing and the open-folder rows, even the
// one whose folder vanished, have one.
void TestRunCompletion::postEncodeActions_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("sameAsSource");
    QTest::addColumn<bool>("removeOutputFolder");
    QTest::addColumn<QStringList>("power");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("closeRequests");
    QTest::addColumn<int>("compressionReports");

    QTest::newRow("do nothing") << 0 << false << false << QStringList{} << "" << "" << 0 << 1;
    QTest::newRow("close") << 1 << false << false << QStringList{} << "" << "" << 1 << 0;
    QTest::newRow("open output folder")
        << 2 << false << false << QStringList{} << "openFolder|" << "" << 0 << 1;
    QTest::newRow("open output folder, same as source")
        << 2 << true << false << QStringList{} << "" << "" << 0 << 1;
    QTest::newRow("open output folder that vanished")
        << 2 << false << true << QStringList{} << ""
        << "message|Error|Cannot open output folder because it does not exist!" << 0 << 1;
    QTest::newRow("shutdown") << 3 << false << false << QStringList{"powerOff"} << "" << "" << 0 << 0;
    QTest::newRow("restart") << 4 << false << false << QStringList{"reboot"} << "" << "" << 0 << 0;
    QTest::newRow("log off") << 5 << false << false << QStringList{"logOff"} << "" << "" << 0 << 0;
}

void TestRunCompletion::postEncodeActions()
{
    QFETCH(int, action);
    QFETCH(bool, sameAsSource);
    QFETCH(bool, removeOutputFolder);
    QFETCH(QStringList, power);
    QFETCH(QString, desktop);
    QFETCH(QString, message);
    QFETCH(int, closeRequests);
    QFETCH(int, compressionReports);
    EngineRig rig;
    RunSettings s = rig.settings();
    s.postAction = PostEncodeAction(action);
    s.sameAsSource = sameAsSource;
    // The folder must exist before the run: the tool either leaves it alone or removes it, and
    // rmdir only removes an empty folder.
    QDir(rig.dir.path()).mkdir(QStringLiteral("out"));
    const QString tool = rig.script(QStringLiteral("tool.sh"),
                                    removeOutputFolder ? QStringLiteral("rmdir \"$1\"")
                                                       : QStringLiteral("exit 0"));
    // The job names no expected output, so its prompts are not mixed with a report of missing
    // files.
    rig.builder.jobs.append(EngineRig::job(tool, {s.outputFolder}));
    QSignalSpy close(&rig.scheduler, &RunScheduler::closeRequested);
    QVERIFY(rig.scheduler.Start(s, rig.builder));
    QVERIFY(rig.waitIdle());
    QCOMPARE(rig.power.calls, power);
    // The table holds only the start of the entry, as the folder's path differs from run to run;
    // it is added here.
    QCOMPARE(rig.desktop.calls,
             desktop.isEmpty() ? QStringList() : QStringList{desktop + s.outputFolder});
    QCOMPARE(rig.prompt.calls.filter(QStringLiteral("message|")),
             message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(close.count(), closeRequests);
    // The settings are saved once whatever the action, also before closing or powering off.
    QCOMPARE(rig.reports.settingsSaved, 1);
    QCOMPARE(rig.reports.compressionReports.size(), compressionReports);
}

void TestRunCompletion::doneSound_data()
{
    QTest::addColumn<bool>("playSound");
    QTest::addColumn<bool>("fileThere");
    QTest::newRow("on, done.wav present") << true << true;
    QTest::newRow("on, done.wav absent") << true << false;
    // The sound file is present in this row, so the silence can only come from the setting.
    QTest::newRow("off") << false << true;
}

void TestRunCompletion::doneSound()
{
    QFETCH(bool, playSound);
    QFETCH(bool, fileThere);
    EngineRig rig;
    // The sound is looked for under this fixed name in the program folder. When it is absent the
    // run still ends normally and nothing is played.
    const QString sound = rig.path(QStringLiteral("program/done.wav"));
    if (fileThere)
        QVERIFY(TestMedia::MakeWav(sound, 0.2));
    const QString ok = rig.script(QStringLiteral("ok.sh"), QStringLiteral("exit 0"));
    rig.builder.jobs.append(EngineRig::job(ok, {}));
    RunSettings s = rig.settings();
    s.playSound = playSound;
    QVERIFY(rig.scheduler.Start(s, rig.builder));
    QVERIFY(rig.waitIdle());
    QCOMPARE(rig.desktop.calls, playSound && fileThere
                                    ? QStringList{QStringLiteral("playSound|") + sound}
                                    : QStringList());
}

void TestRunCompletion::clearFileListAfterEncoding_data()
{
    QTest::addColumn<bool>("clear");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestRunCompletion::clearFileListAfterEncoding()
{
    QFETCH(bool, clear);
    EngineRig rig;
    const QString ok = rig.script(QStringLiteral("ok.sh"), QStringLiteral("exit 0"));
    rig.builder.jobs.append(EngineRig::job(ok, {}));
    // Two jobs, so that the count of 1 below shows the clear request is made once per run and not
    // once per job.
    rig.builder.jobs.append(EngineRig::job(ok, {}));
    RunSettings s = rig.settings();
    s.clearListAfter = clear;
    QSignalSpy cleared(&rig.scheduler, &RunScheduler::fileListClearRequested);
    QSignalSpy left(&rig.scheduler, &RunScheduler::runViewLeft);
    QVERIFY(rig.scheduler.Start(s, rig.builder));
    QVERIFY(rig.waitIdle());
    QCOMPARE(cleared.count(), clear ? 1 : 0);
    QCOMPARE(left.count(), 1);
}

// A core application without a display is enough, as its event loop serves the processes, timers
// and signals. The moc file is included after it because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestRunCompletion)
#include "tst_runcompletion.moc"
