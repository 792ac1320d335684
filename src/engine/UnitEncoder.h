#pragma once

#include "engine/ConsoleReader.h"
#include "engine/EncoderStage.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QTimer>
#include <QStringList>
#include <QVector>
#include <functional>

class LogWriter;
class ProgressListModel;

// One worker slot: a command list of stages, run one child process at a time.
// Every handler runs on the GUI thread.
class TEncoder : public QObject
{
    Q_OBJECT
public:
    enum SlotState : quint8 { StateRunning = 0, StateIdle = 1, StateDone = 2 };

    // How a stage ends. Besides the exit code of a tool, a stage can end
    // because the slot stopped it, because the tool died from a signal, or
    // because its process could not be started at all.
    // because its process could not be started at all (or its command line
    // is longer than the system takes), because it stalled
    // (neither printed nor grew its output for the stall time), or because
    // its checked result was wrong.
    enum class StageEnd {
        Exited,
        Stopped,
        Crashed,
        StartFailed,
        CommandTooLong,
        Stalled,
        CheckFailed,
        // The Finish gate kept the stage from running: its job's output
        // failed its check and is not published.
        Refused
    };

    // How the progress list follows the stages: a new row for every stage, or
    // the row of the first stage for all of them (merge slot, CD mode).
    enum class RowMode { RowPerStage, FirstRowOnly };

    // The percentage of the running stage from its kind, latest line and
    // length; the worker slots use SlotProgress, the merge slot its own.
    using ProgressFunction =
        std::function<int(TEncoderType kind, const QString &lastLine, const QString &duration)>;
    // Checks what a stage that exited 0 produced; a non-empty answer is the
    // reason the stage counts as failed.
    // toolLines: the last lines the stage's tool printed.
    using StageCheck =
        std::function<QString(const EncoderStage &stage, const QStringList &toolLines)>;
    // Asked before a job's Finish stage (its rename) starts; the answer comes
    // later: empty, and the stage runs; otherwise the reason its output is
    // not published, and the stage is skipped (counted as ended, not run).
    using GateAnswer = std::function<void(const QString &refusal)>;
    using FinishGate = std::function<void(const EncoderStage &stage, GateAnswer answer)>;
    // A number that changes while a stage makes progress on disk (the size
    // of the files its job writes); the stall watch reads it.
    using ActivityProbe = std::function<qint64(const EncoderStage &stage)>;

    explicit TEncoder(QObject *parent = nullptr);
    ~TEncoder() override;

    void setLog(LogWriter *log) { m_log = log; }
    void setProgressList(ProgressListModel *list) { m_progressList = list; }
    void setRowMode(RowMode mode) { m_rowMode = mode; }
    void setProgressFunction(ProgressFunction function);
    // How long a stopped tool may take to end after SIGTERM before SIGKILL.
    void setStopGraceMs(int ms) { m_stopGraceMs = ms; }
    void setStageCheck(StageCheck check) { m_stageCheck = std::move(check); }
    void setFinishGate(FinishGate gate) { m_finishGate = std::move(gate); }
    void setActivityProbe(ActivityProbe probe) { m_activityProbe = std::move(probe); }
    // A stage whose tool neither prints nor changes the activity probe for
    // this long is stopped as stalled; 0 turns the watch off.
    void setStallTimeoutMs(qint64 ms);

    // --- the command list ---
    void Reset();
    void AddStage(const EncoderStage &stage);
    int CommandCount() const { return int(m_stages.size()); }
    const EncoderStage &stage(int index) const { return m_stages.at(index); }
    TEncoderType CurrentKind() const;
    QString CurrentDuration() const;
    QString CurrentLabel() const;
    QString CurrentDisplayName() const;
    // The sources of the stages; empty once the slot has finished or stopped.
    QStringList Sources() const;

    // --- the run ---
    int CurrentIndex() const { return m_currentIndex; }
    QString LastLine() const { return m_lastLine; }
    SlotState State() const { return m_state; }
    bool Stopped() const { return m_stopped; }
    int CurrentRow() const { return m_currentRow; }
    // The process id of the running tool (it leads its own process group), 0
    // when none runs.
    qint64 ProcessHandle() const;
    QStringList CapturedOutput() const { return m_captured.lines(); }
    // The capture itself: where it spools, and its form for the slot logs.
    ::CapturedOutput &Capture() { return m_captured; }
    const ::CapturedOutput &Capture() const { return m_captured; }

    // Starts stage 0 (nothing when a tool runs already or the list is empty).
    void StartFirst();
    // Goes on with stages added after the slot ran out of them (a run whose
    // jobs are still being built): starts the first one not run yet, or
    // stage 0 of a slot that never started. Nothing while a tool runs, after
    // a stop, or when no stage waits.
    void StartNext();
    // Line handler: keeps the trimmed line and shows the stage's percentage.
    void OnLine(const QString &line);
    // Stage-end handler for a tool that exited with a code.
    void OnEnd(int exitCode);
    // Kills the running tool and everything in its process group; no further
    // stage starts until the next Reset. Returns at once after SIGTERM when
    // wait is false (the caller waits with FinishStop); otherwise it waits.
    void StopSlot();
    void RequestStop();
    // Waits for the stopped tool until the deadline (shared by every slot
    // stopped together), then kills what is left.
    void FinishStop(QDeadlineTimer deadline);
    void FinishStop();
    // The percentage of the running stage from LastLine.
    int Progress() const;

Q_SIGNALS:
    // Every ended stage, failed, stopped or not (the run counts steps by it).
    void stageEnded();
    // A stage started (index into the command list).
    void stageStarted(int index);
    // A stage ended, and how: "[lame] Exit code: 0", "[ffmpeg] Ended by
    // signal 9", "Stopped", the check's reason, ...
    void stageOutcome(int index, const QString &outcome);
    // The last stage has ended and the slot is done.
    void finished();
    // A stage of a job failed. A fatal failure (of a stage that makes the
    // audio or gives it its name) skips the rest of the job; otherwise the
    // job goes on and its output is reported as failed.
    void jobStageFailed(int job, const QString &label, const QString &detail, bool fatal);
    // The last stage of a job has ended (or was skipped).
    void jobEnded(int job);

private:
    void startStage();
    bool waitForGate();
    void gateAnswered(quint64 attempt, const QString &refusal);
    void keepStageLines(const QVector<HandedLine> &lines);
    void addRowForCurrentStage();
    void readOutput();
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void processError(QProcess::ProcessError error);
    void endStageLater(StageEnd how, const QString &reason);
    void endStage(StageEnd how, int code, const QString &reason);
    bool stageFailed(StageEnd how, int code) const;
    QString failureText(StageEnd how, int code, const QString &reason) const;
    void reportFailure(StageEnd how, int code, const QString &reason);
    void skipRestOfJob();
    bool lastStageOfJob() const;
    bool startTooLong();
    void checkStall();
    void writeLastOutputLines();
    void showStageResult(StageEnd how, int code, const QString &reason);
    void deleteTempFiles(const EncoderStage &stage);
    void writeMain(const QString &line);
    bool stageRunning() const;

    QProcess *m_process = nullptr;
    QVector<EncoderStage> m_stages;
    int m_currentIndex = 0;
    QString m_lastLine;
    SlotState m_state = StateIdle;
    bool m_stopped = false;
    bool m_sourcesCleared = false;
    int m_currentRow = -1;
    ConsoleReader m_reader;
    ::CapturedOutput m_captured;

    // A stage whose process could not start ends from the event loop, never
    // from inside QProcess; the attempt number drops a stale report.
    quint64 m_attempt = 0;
    // The tools' environment as execve counts it: its bytes and its longest string.
    qint64 m_environmentBytes = 0;
    qint64 m_environmentLongest = 0;
    bool m_startFailurePending = false;
    bool m_stopRequested = false;
    qint64 m_stoppedPid = 0;

    LogWriter *m_log = nullptr;
    ProgressListModel *m_progressList = nullptr;
    RowMode m_rowMode = RowMode::RowPerStage;
    ProgressFunction m_progressFunction;
    int m_stopGraceMs = 2000;

    StageCheck m_stageCheck;
    FinishGate m_finishGate;
    bool m_gatePending = false; // waiting for the gate's answer
    int m_gatePassed = -1;      // the stage whose gate said yes
    QStringList m_stageLines;   // the running stage's last lines
    ActivityProbe m_activityProbe;
    QTimer *m_stallTimer = nullptr;
    qint64 m_stallTimeoutMs = 0;
    QElapsedTimer m_lastActivity;
    qint64 m_lastProbe = -1;
    // The stall watch fired and the tool was told to end; its end reads as
    // stalled.
    bool m_stallKill = false;
};
