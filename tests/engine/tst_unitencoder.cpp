/*
 * Runs one TEncoder at a time over small shell scripts, and once over ffmpeg, and checks what it
 * leaves in its log, its progress list, its signals and its accessors. Most tests follow one path:
 * write the scripts into a fresh temporary folder, add a stage for each tool, call StartFirst, let
 * the event loop run until the encoder is no longer running, then compare. A test that listens to
 * signals or sets a gate connects it before StartFirst, since the first row and process come from
 * that call. The stop and gate tests step in while the run is under way.
 */
#include "common/CommandLine.h"
#include "engine/ProgressListModel.h"
#include "engine/UnitEncoder.h"
#include "fixtures/EngineFakes.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace EngineFakes;

// One worker slot on its own: the command list, the runner over real child
// processes, the progress-list row of each stage and stopping.
class TestUnitEncoder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init and cleanup around every data row, not once for the whole class, so no
    // script, marker or temporary file carries over from one row to the next.
    void init();
    void cleanup();
    // Slots run in the order declared here. A slot ending in _data is not a test: it fills the
    // rows for the slot of the same name, and the two are matched by name alone, so rename both
    // together.
    void accessorsFollowCurrentIndex_data();
    void accessorsFollowCurrentIndex();
    void resetEmptiesTheListButKeepsState();
    void toolRunsWithItsEnvironment();
    void statusFollowsRedrawsAndCapturedKeepsLines();
    void stageEnds_data();
    void stageEnds();
    void missingFirstToolFailsAndJobGoesOn();
    void tempFilesAreDeletedAfterTheStage();
    void stopKillsTheWholeGroup_data();
    void stopKillsTheWholeGroup();
    void stopWithNothingRunningChangesNothing();
    void finishGateHoldsTheRename_data();
    void finishGateHoldsTheRename();
    void realFfmpegDecodeStage();

private:
    // Member order matters: the encoder is given pointers to the log and the list, and members are
    // destroyed in reverse order, so the encoder goes first while both are still alive.
    struct Slot {
        RecordingLog log;
        ProgressListModel list;
        TEncoder encoder;
        Slot()
        {
            encoder.setLog(&log);
            encoder.setProgressList(&list);
        }
    };
    // Waits until the slot has run every stage or was stopped.
    static bool waitIdle(const TEncoder &encoder);
    // Writes a script into the test's folder and returns WriteScript's result, which the tests use
    // as the program of a stage.
    QString scriptStatus(const QString &name, const QString &body);

    // Owned; made in init and deleted in cleanup, which also removes the folder from the disk with
    // whatever the tools wrote there.
    QTemporaryDir *m_dir = nullptr;
};

void TestUnitEncoder::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestUnitEncoder::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

bool TestUnitEncoder::waitIdle(const TEncoder &encoder)
{
    // qWaitFor keeps the event loop turning, so signals and timers still arrive while the test
    // waits. It gives false after 20 seconds. Both StateDone and StateIdle end the wait, so a
    // caller that cares which one it was must check State itself.
    return QTest::qWaitFor([&] { return encoder.State() != TEncoder::StateRunning; }, 20000);
}

QString TestUnitEncoder::scriptStatus(const QString &name, const QString &body)
{
    return WriteScript(m_dir->path(), name, body);
}

// A list counts as "beyond" when the current index equals its length: 0 of 0 for the empty list
// and 2 of 2 after a full run. The single stage is never started, so its index stays at 0, on that
// stage.
void TestUnitEncoder::accessorsFollowCurrentIndex_data()
{
    QTest::addColumn<int>("stageCount");
    QTest::addColumn<bool>("beyond");
    QTest::newRow("empty list") << 0 << true;
    QTest::newRow("on the only stage") << 1 << false;
    QTest::newRow("after the last stage") << 2 << true;
}

void TestUnitEncoder::accessorsFollowCurrentIndex()
{
    QFETCH(int, stageCount);
    QFETCH(bool, beyond);
    const QString ok = scriptStatus(QStringLiteral("ok.sh"), QStringLiteral("exit 0"));
    TEncoder encoder;
    for (int i = 0; i < stageCount; ++i) {
        // Every stage gets its own label, name and duration, so a wrong index shows: stage 0 has
        // Label0, Name0 and "10", stage 1 has Label1, Name1 and "11".
        EncoderStage stage = Stage(ok, QStringLiteral(" x"), QStringLiteral("Label%1").arg(i),
                                   QStringLiteral("Name%1").arg(i), etLAME);
        stage.duration = QString::number(10 + i);
        encoder.AddStage(stage);
    }
    QCOMPARE(encoder.CommandCount(), stageCount);
    if (stageCount > 1) {
        encoder.StartFirst();
        QVERIFY(waitIdle(encoder));
        QCOMPARE(encoder.State(), TEncoder::StateDone);
        QCOMPARE(encoder.CurrentIndex(), stageCount);
    }
    if (beyond) {
        // Past the end there is no stage to read, so the accessors must fall back to fixed values.
        // The stages here are all etLAME, so etFFMpeg can only be that fallback.
        QCOMPARE(encoder.CurrentKind(), etFFMpeg);
        QCOMPARE(encoder.CurrentDuration(), QString());
        QCOMPARE(encoder.CurrentLabel(), QString());
        QCOMPARE(encoder.CurrentDisplayName(), QString());
    } else {
        QCOMPARE(encoder.CurrentKind(), etLAME);
        QCOMPARE(encoder.CurrentDuration(), QStringLiteral("10"));
        QCOMPARE(encoder.CurrentLabel(), QStringLiteral("Label0"));
        QCOMPARE(encoder.CurrentDisplayName(), QStringLiteral("Name0"));
    }
    QCOMPARE(encoder.Progress(), 0);
}

void TestUnitEncoder::resetEmptiesTheListButKeepsState()
{
    const QString echo = scriptStatus(QStringLiteral("echo.sh"), QStringLiteral("echo hello"));
    TEncoder encoder;
    encoder.AddStage(Stage(echo, QStringLiteral(" a"), {}, {}, etLAME));
    encoder.AddStage(Stage(echo, QStringLiteral(" b")));
    QCOMPARE(encoder.Sources().size(), 2);
    encoder.StartFirst();
    QVERIFY(waitIdle(encoder));
    // Output gathers over all stages of a run. Each "hello\n" gives two entries, the finished line
    // and the empty line begun after it, so two stages give four.
    QCOMPARE(encoder.CapturedOutput(), (QStringList{"hello", "", "hello", ""}));
    QVERIFY(encoder.Sources().isEmpty());
    encoder.Reset();
    QCOMPARE(encoder.CommandCount(), 0);
    QCOMPARE(encoder.CurrentIndex(), 0);
    QVERIFY(encoder.CapturedOutput().isEmpty());
    QVERIFY(encoder.LastLine().isEmpty());
    QVERIFY(!encoder.Stopped());
    // Reset clears the list, the index and the output but not the state: the finished run before
    // it still reads as done.
    QCOMPARE(encoder.State(), TEncoder::StateDone);
}

void TestUnitEncoder::toolRunsWithItsEnvironment()
{
    // The command name in the stat line stands in parentheses and may hold blanks, so everything
    // up to the last ") " is cut off before awk counts fields. Each argument is printed in
    // brackets so that an empty one still leaves a line.
    const QString tool = scriptStatus(
        QStringLiteral("env.sh"),
        // The fields of /proc/<pid>/stat after the command name: the process
        // group is the third, the nice value the seventeenth.
        QStringLiteral("echo \"LC_ALL=$LC_ALL\"\n"
                       "stat=$(cat /proc/$$/stat); stat=${stat##*) }\n"
                       "echo \"$stat\" | awk '{print \"PGRP=\" $3 \" NICE=\" $17}'\n"
                       "echo \"PID=$$\"\n"
                       "echo \"STDIN=$(readlink /proc/$$/fd/0)\"\n"
                       "echo 'to stderr' >&2\n"
                       "for a in \"$@\"; do printf 'ARG=[%s]\\n' \"$a\"; done"));
    // Each value is a case that quoting can break: a blank, a quote, a backslash at the end, a
    // leading dash, characters of several bytes and an empty argument. Each must reach the tool as
    // exactly one argument.
    const QStringList values{QStringLiteral("a b"), QStringLiteral("quo\"te"),
                             QStringLiteral("back\\"), QStringLiteral("-dash"),
                             QString::fromUtf8("\xc3\xbc \xe2\x82\xac"), QString()};
    Slot slot;
    slot.encoder.AddStage(Stage(tool, ArgumentString(values)));
    slot.encoder.StartFirst();
    QVERIFY(waitIdle(slot.encoder));
    const QStringList out = slot.encoder.CapturedOutput();
    QVERIFY2(out.contains(QStringLiteral("LC_ALL=C.UTF-8")), qPrintable(out.join('\n')));
    QString pid;
    // The process id is known only at run time, so the expected group line is built from the
    // tool's own output.
    for (const QString &line : out) {
        if (line.startsWith(QStringLiteral("PID=")))
            pid = line.mid(4);
    }
    QVERIFY(!pid.isEmpty());
    // A group id equal to the process id means the tool leads a group of its own, so a signal to
    // that group reaches the tool and its children but not the test program. Nice value 19 is the
    // lowest priority.
    QVERIFY2(out.contains(QStringLiteral("PGRP=") + pid + QStringLiteral(" NICE=19")),
             qPrintable(out.join('\n')));
    QVERIFY(out.contains(QStringLiteral("STDIN=/dev/null")));
    QVERIFY(out.contains(QStringLiteral("to stderr")));
    QStringList args;
    for (const QString &line : out) {
        // Cuts off the five characters of "ARG=[" and the closing bracket: "ARG=[a b]" has 9
        // characters, so mid(5, 3) gives "a b", and "ARG=[]" gives an empty string.
        if (line.startsWith(QStringLiteral("ARG=[")))
            args.append(line.mid(5, line.size() - 6));
    }
    QCOMPARE(args, values);
    QCOMPARE(slot.list.status(0), QStringLiteral("Done encoding"));
}

void TestUnitEncoder::statusFollowsRedrawsAndCapturedKeepsLines()
{
    // The tool redraws one line with carriage returns, repeats a value, then
    // ends the line; each step is its own chunk.
    const QString tool = scriptStatus(
        QStringLiteral("redraw.sh"),
        QStringLiteral("printf 'P 40'; sleep 0.3\n"
                       "printf '\\rP 40'; sleep 0.3\n"
                       "printf '\\rP 70'; sleep 0.3\n"
                       "printf '\\n'; sleep 0.3\n"
                       "printf 'second\\n'"));
    Slot slot;
    // Stands in for the reading of real tool output: "P 70" gives 70, and a line without the "P "
    // prefix, the empty one included, gives 0.
    slot.encoder.setProgressFunction([](TEncoderType, const QString &line, const QString &) {
        return line.startsWith(QStringLiteral("P ")) ? line.mid(2).toInt() : 0;
    });
    slot.encoder.AddStage(Stage(tool, QStringLiteral(" "), QStringLiteral("Encoding")));
    QStringList statuses;
    // Keeps only changes that begin in the status column, so the list holds the texts in the order
    // a view would be told of them.
    connect(&slot.list, &ProgressListModel::dataChanged, this,
            [&](const QModelIndex &from, const QModelIndex &, const QList<int> &roles) {
                if (from.column() == ProgressListModel::StatusColumn)
                    statuses.append(slot.list.status(from.row()));
                Q_UNUSED(roles);
            });
    slot.encoder.StartFirst();
    // The row is there, marked as running, as soon as StartFirst returns, before the test waits
    // for the tool.
    QCOMPARE(slot.list.rowCount(), 1);
    QCOMPARE(slot.list.status(0), QStringLiteral("Running"));
    QCOMPARE(slot.list.stateImage(0), int(ProgressListModel::ImageRunning));
    QVERIFY(waitIdle(slot.encoder));
    // The repeated 40 and the empty current line after "second\n" (0 % again)
    // cause no extra change.
    QCOMPARE(statuses, (QStringList{"Encoding 40%", "Encoding 70%", "Encoding 0%",
                                    "Done encoding"}));
    // A carriage return starts the same line over, so of the three redraws only the last text, "P
    // 70", is kept.
    QCOMPARE(slot.encoder.CapturedOutput(), (QStringList{"P 70", "second", ""}));
    QCOMPARE(slot.list.stateImage(0), int(ProgressListModel::ImageDone));
}

// The image numbers are compared with stateImage: 2 goes with a done text and 3 with an error. An
// empty mainLog means that nothing at all may be logged. In the last row the shell sends the
// signal to itself, so the process ends without an exit code.
void TestUnitEncoder::stageEnds_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("image");
    QTest::addColumn<QString>("mainLog");
    QTest::newRow("exit 0") << "exit 0" << "Done writing tags" << 2 << "";
    QTest::newRow("exit 3") << "exit 3" << "Error" << 3 << "[tool.sh] Exit code: 3";
    QTest::newRow("exit 255") << "exit 255" << "Error" << 3 << "[tool.sh] Exit code: 255";
    QTest::newRow("killed by a signal")
        << "kill -SEGV $$" << "Error" << 3 << "[tool.sh] Ended by signal 11";
}

void TestUnitEncoder::stageEnds()
{
    QFETCH(QString, body);
    QFETCH(QString, status);
    QFETCH(int, image);
    QFETCH(QString, mainLog);
    const QString tool = scriptStatus(QStringLiteral("tool.sh"), body);
    const QString next = scriptStatus(QStringLiteral("next.sh"), QStringLiteral("exit 0"));
    Slot slot;
    QSignalSpy ended(&slot.encoder, &TEncoder::stageEnded);
    // The label is mixed case on purpose: "Writing Tags" must come out as "Done writing tags". The
    // script's file name matters too, because the log line names the tool without its folder.
    slot.encoder.AddStage(Stage(tool, QStringLiteral(" "), QStringLiteral("Writing Tags"),
                                QStringLiteral("song")));
    slot.encoder.AddStage(Stage(next, QStringLiteral(" "), QStringLiteral("Renaming"),
                                QStringLiteral("song")));
    slot.encoder.StartFirst();
    QVERIFY(waitIdle(slot.encoder));
    QCOMPARE(slot.list.rowCount(), 2);
    QCOMPARE(slot.list.caption(0), QStringLiteral("song"));
    QCOMPARE(slot.list.status(0), status);
    QCOMPARE(slot.list.stateImage(0), image);
    // A failed stage does not cancel its job.
    QCOMPARE(slot.list.status(1), QStringLiteral("Done renaming"));
    // A failed stage announces its end just as a good one does, so the count is 2 in every row.
    QCOMPARE(ended.count(), 2);
    QCOMPARE(slot.encoder.State(), TEncoder::StateDone);
    QCOMPARE(slot.log.main, mainLog.isEmpty() ? QStringList() : QStringList{mainLog});
}

// Two ways of failing to start, a path that does not exist and an empty program, come before a
// tool that works. Each must end its own stage with an error and let the next one begin.
void TestUnitEncoder::missingFirstToolFailsAndJobGoesOn()
{
    const QString next = scriptStatus(QStringLiteral("next.sh"), QStringLiteral("exit 0"));
    Slot slot;
    QSignalSpy ended(&slot.encoder, &TEncoder::stageEnded);
    QSignalSpy finished(&slot.encoder, &TEncoder::finished);
    slot.encoder.AddStage(Stage(m_dir->filePath(QStringLiteral("no-such-tool")), QStringLiteral(" "),
                                QStringLiteral("Decoding")));
    slot.encoder.AddStage(Stage(QString(), QStringLiteral(" "), QStringLiteral("Encoding")));
    slot.encoder.AddStage(Stage(next, QStringLiteral(" "), QStringLiteral("Renaming")));
    slot.encoder.StartFirst();
    // Waits for the signal instead of the state, so a run that ends without announcing it fails
    // here.
    QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
    QCOMPARE(ended.count(), 3);
    QCOMPARE(slot.list.status(0), QStringLiteral("Error"));
    QCOMPARE(slot.list.stateImage(0), int(ProgressListModel::ImageError));
    QCOMPARE(slot.list.status(1), QStringLiteral("Error"));
    QCOMPARE(slot.list.status(2), QStringLiteral("Done renaming"));
    QCOMPARE(slot.log.main.size(), 2);
    // Only the start of the line is compared, since the reason after the colon is not fixed here.
    // For the empty program the brackets stay empty.
    QVERIFY2(slot.log.main.at(0).startsWith(QStringLiteral("[no-such-tool] Could not start: ")),
             qPrintable(slot.log.main.at(0)));
    QVERIFY(slot.log.main.at(1).startsWith(QStringLiteral("[] Could not start: ")));
    QCOMPARE(slot.encoder.CurrentIndex(), 3);
}

void TestUnitEncoder::tempFilesAreDeletedAfterTheStage()
{
    const QString a = m_dir->filePath(QStringLiteral("a b.wav"));
    const QString b = m_dir->filePath(QStringLiteral("b.wav"));
    for (const QString &path : {a, b}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The tool fails on purpose: the temporary files must go after a failed stage too.
    const QString tool = scriptStatus(QStringLiteral("tool.sh"), QStringLiteral("exit 1"));
    Slot slot;
    EncoderStage stage = Stage(tool, QStringLiteral(" "));
    // Blanks do not split, empty parts and missing files are passed over.
    stage.tempFiles = a + QLatin1Char('|') + QLatin1Char('|') +
                      m_dir->filePath(QStringLiteral("missing.wav")) + QLatin1Char('|') + b +
                      QLatin1Char('|');
    slot.encoder.AddStage(stage);
    slot.encoder.StartFirst();
    QVERIFY(waitIdle(slot.encoder));
    QVERIFY(!QFile::exists(a));
    QVERIFY(!QFile::exists(b));
    // Files are deleted in the order listed, one log line each. The text splits into a, an empty
    // part, missing.wav, b and an empty part, and only the two existing files leave a line.
    QCOMPARE(slot.log.deletion,
             (QStringList{QStringLiteral("Encoder deleted: ") + a,
                          QStringLiteral("Encoder deleted: ") + b}));
}

void TestUnitEncoder::stopKillsTheWholeGroup_data()
{
    QTest::addColumn<QString>("body");
    QTest::newRow("tool and child end on SIGTERM") << "";
    // A tool that ignores SIGTERM (its children inherit that) needs SIGKILL.
    QTest::newRow("tool ignores SIGTERM") << "trap '' TERM";
}

void TestUnitEncoder::stopKillsTheWholeGroup()
{
    QFETCH(QString, body);
    const QString marker = m_dir->filePath(QStringLiteral("started"));
    // The script leaves a background child in its group, then loops for ever, so it can end only
    // by a signal. The marker is written under another name and moved into place last, so once it
    // exists the trap is set and the child is running.
    const QString tool = scriptStatus(
        QStringLiteral("hang.sh"),
        body + QStringLiteral("\nsleep 60 &\necho $! > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"\n"
                              "echo 'working'\nwhile :; do sleep 1; done"));
    const QString temp = m_dir->filePath(QStringLiteral("temp.wav"));
    {
        QFile file(temp);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    Slot slot;
    // A short grace time keeps the row that ignores SIGTERM quick, as SIGKILL follows only after
    // it.
    slot.encoder.setStopGraceMs(300);
    QSignalSpy ended(&slot.encoder, &TEncoder::stageEnded);
    EncoderStage stage = Stage(tool, ArgumentString({marker}), QStringLiteral("Encoding"));
    stage.tempFiles = temp + QLatin1Char('|');
    slot.encoder.AddStage(stage);
    slot.encoder.AddStage(Stage(tool, ArgumentString({marker}), QStringLiteral("Renaming")));
    slot.encoder.StartFirst();
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(marker); }, 20000));
    // The handle is read before the stop because it falls back to 0 afterwards; the test still
    // needs the number to look for survivors of the group.
    const qint64 group = slot.encoder.ProcessHandle();
    QVERIFY(group > 0);
    QVERIFY(GroupHasLiveProcess(group));

    slot.encoder.StopSlot();
    QVERIFY(QTest::qWaitFor([&] { return !GroupHasLiveProcess(group); }, 10000));
    // The stopped stage still announces its end, while the second stage, which never started, does
    // not.
    QCOMPARE(ended.count(), 1);
    QCOMPARE(slot.encoder.ProcessHandle(), qint64(0));
    QVERIFY(slot.encoder.Stopped());
    // A stopped slot ends idle, not done, which is how the two endings are told apart.
    QCOMPARE(slot.encoder.State(), TEncoder::StateIdle);
    QVERIFY(slot.encoder.Sources().isEmpty());
    // A killed stage never reads as done.
    QCOMPARE(slot.list.status(0), QStringLiteral("Stopped"));
    QCOMPARE(slot.list.stateImage(0), int(ProgressListModel::ImageError));
    QVERIFY(!QFile::exists(temp));
    // Nothing further starts, not even on StartFirst before the next Reset.
    QTest::qWait(200);
    slot.encoder.StartFirst();
    // Still one row: the second stage would have added its own had it started.
    QCOMPARE(slot.list.rowCount(), 1);
    QCOMPARE(slot.encoder.ProcessHandle(), qint64(0));
}

// Counts follow two jobs of two stages. A refused rename still ends its stage, giving 4 and 2.
// Stopping at the first gate ends e0 and the waiting rename, giving 2, and no job counts as ended.
void TestUnitEncoder::finishGateHoldsTheRename_data()
{
    QTest::addColumn<QString>("answer"); // "pass", "refuse", "stop"
    QTest::addColumn<QString>("ran");    // the stages whose tools ran, in order
    QTest::addColumn<int>("ended");      // stageEnded signals
    QTest::addColumn<int>("jobsEnded");

    QTest::newRow("passed: the rename runs") << "pass" << "e0 r0 e1 r1 " << 4 << 2;
    QTest::newRow("refused: the rename is skipped but counted, the next job goes on")
        << "refuse" << "e0 e1 " << 4 << 2;
    QTest::newRow("stopped while waiting: nothing more runs, a late answer is dropped")
        << "stop" << "e0 " << 2 << 0;
}

// A job's Finish stage (its rename) starts only when the gate says yes; the
// slot runs nothing while it waits.
void TestUnitEncoder::finishGateHoldsTheRename()
{
    QFETCH(QString, answer);
    QFETCH(QString, ran);
    QFETCH(int, ended);
    QFETCH(int, jobsEnded);

    Slot slot;
    const QString ranFile = m_dir->filePath(QStringLiteral("ran"));
    for (int job = 0; job < 2; ++job) {
        for (const QString &step : {QStringLiteral("e"), QStringLiteral("r")}) {
            const QString name = step + QString::number(job);
            // Each tool appends its own name and a blank to one shared file, so the file shows
            // which tools ran and in what order, such as "e0 r0 e1 r1 ".
            const QString tool = scriptStatus(name + QStringLiteral(".sh"),
                                              QStringLiteral("printf '") + name +
                                                  QStringLiteral(" ' >> \"") + ranFile +
                                                  QStringLiteral("\""));
            EncoderStage stage = step == QLatin1String("e")
                                     ? Stage(tool, QStringLiteral(" "))
                                     : Stage(tool, QStringLiteral(" "), QStringLiteral("Renaming"),
                                             QStringLiteral("entry"), etRenameTool);
            stage.job = job;
            slot.encoder.AddStage(stage);
        }
    }
    QVector<TEncoder::GateAnswer> answers;
    // The reply is stored, not called, so the slot really has to wait. If the label is wrong,
    // QCOMPARE leaves only this lambda: no reply is stored and the wait below fails.
    slot.encoder.setFinishGate([&answers](const EncoderStage &stage, TEncoder::GateAnswer reply) {
        QCOMPARE(stage.label, QStringLiteral("Renaming"));
        answers.append(std::move(reply));
    });
    QSignalSpy stages(&slot.encoder, &TEncoder::stageEnded);
    QSignalSpy jobs(&slot.encoder, &TEncoder::jobEnded);
    slot.encoder.StartFirst();
    // Each job asks once, so round 0 waits for the first stored reply and round 1 for the second,
    // which comes only after the first was answered.
    for (int asked = 0; asked < 2; ++asked) {
        QVERIFY(QTest::qWaitFor([&] { return answers.size() > asked; }, 20000));
        // The late answer is an empty text, the one that would let the rename run, so "r0 " would
        // appear in the file if it were not dropped.
        if (answer == QLatin1String("stop")) {
            slot.encoder.StopSlot();
            answers.at(asked)(QString());
            QCoreApplication::processEvents();
            break;
        }
        // An empty text lets the rename run; any other text is the reason for refusing, and it
        // turns up in the log line checked below.
        answers.at(asked)(answer == QLatin1String("pass") ? QString()
                                                           : QStringLiteral("it was not created"));
    }
    QVERIFY(waitIdle(slot.encoder));
    QCoreApplication::processEvents();
    QFile file(ranFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), ran);
    QCOMPARE(int(stages.size()), ended);
    QCOMPARE(int(jobs.size()), jobsEnded);
    // One log line for each job. Rows follow the stages, so row 1 is the rename of job 0: a
    // refused stage still gets a row, shown as an error.
    if (answer == QLatin1String("refuse")) {
        QCOMPARE(slot.log.main.filter(QStringLiteral("entry: its output is not given its final name: "
                                                     "it was not created."))
                     .size(),
                 2);
        QCOMPARE(slot.list.status(1), QStringLiteral("Error"));
    }
}

// Stopping after the run is over must not turn a finished slot into a stopped one, so the state
// stays done and not idle.
void TestUnitEncoder::stopWithNothingRunningChangesNothing()
{
    const QString ok = scriptStatus(QStringLiteral("ok.sh"), QStringLiteral("exit 0"));
    TEncoder encoder;
    encoder.AddStage(Stage(ok, QStringLiteral(" ")));
    encoder.StartFirst();
    QVERIFY(waitIdle(encoder));
    encoder.StopSlot();
    QVERIFY(!encoder.Stopped());
    QCOMPARE(encoder.State(), TEncoder::StateDone);
}

void TestUnitEncoder::realFfmpegDecodeStage()
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        QSKIP("ffmpeg is not installed");
    // Blanks, quotes and a letter outside ASCII in the path check that QuoteArg's text reaches a
    // real program as one file name.
    const QString source = m_dir->filePath(QStringLiteral("in \"quoted\" ü.wav"));
    QVERIFY(TestMedia::MakeWav(source, 2));
    const QString output = m_dir->filePath(QStringLiteral("out.wav"));
    Slot slot;
    // -re reads the input at its own pace, so the tool redraws its progress
    // line a few times while it runs.
    EncoderStage stage =
        Stage(ffmpeg,
              QStringLiteral(" -y -re -i ") + QuoteArg(source) +
                  QStringLiteral(" -vn -acodec pcm_s16le ") + QuoteArg(output),
              QStringLiteral("Decoding"), QStringLiteral("in"), etFFMpeg);
    // Matches the two seconds of sound made above; the percentage is measured against it. No
    // progress function is set here, so the encoder's own reading of ffmpeg's output is under
    // test.
    stage.duration = QStringLiteral("2");
    slot.encoder.AddStage(stage);
    QStringList percents;
    connect(&slot.list, &ProgressListModel::dataChanged, this, [&](const QModelIndex &cell) {
        const QString status = slot.list.status(cell.row());
        // "Decoding 0%" is left out because it would not prove that any progress was read. The
        // final "Done decoding" does not match the prefix.
        if (status.startsWith(QStringLiteral("Decoding ")) && status != QStringLiteral("Decoding 0%"))
            percents.append(status);
    });
    slot.encoder.StartFirst();
    QVERIFY(waitIdle(slot.encoder));
    QCOMPARE(slot.list.status(0), QStringLiteral("Done decoding"));
    QVERIFY2(!percents.isEmpty(), "no percentage was shown while ffmpeg ran");
    for (const QString &status : percents) {
        // "Decoding " has 9 characters, so "Decoding 45%" leaves "45%", and dropping the last
        // character gives 45.
        const int percent = status.mid(9).chopped(1).toInt();
        QVERIFY2(percent > 0 && percent <= 100, qPrintable(status));
    }
    QVERIFY(slot.log.main.isEmpty());
    // Leaves a tenth of a second of room below the source's two seconds, so a slightly shorter
    // result still passes.
    QVERIFY(TestMedia::ProbeDuration(output) > 1.9);
    const QString captured = slot.encoder.CapturedOutput().join(QLatin1Char('\n'));
    QVERIFY2(captured.contains(QStringLiteral("time=")), qPrintable(captured));
}

// Builds a main function around a QCoreApplication, which gives the waits and the child processes
// an event loop without needing a display. The .moc include after it is required because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestUnitEncoder)
#include "tst_unitencoder.moc"
