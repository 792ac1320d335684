#pragma once

#include "engine/OutputCheck.h"
#include "engine/OutputVerdict.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

class LogWriter;
class MergeMode;
class RunScheduler;
class TaskbarProgress;

// The merge slot's total percentage: d of n stages done, the running one at
// a percent. 2 of 3 done and the third at 50 % give 66 + 16 = 82.
int MergeTotalPercent(int done, int count, int current);

// The merge phase of a run: once the scheduler has started the merge slot,
// the merge timer (500 ms) shows its progress. The merge's tools write a
// GUID-named intermediate file beside the final one; when they have ended,
// that file is checked (written by this run, decodes, as long as its
// pieces) and only a verified one is given its final name by the rename
// stage, which the runner then adds to the merge slot; so a failed merge
// (a crash, a full disk, a short file) never takes the final name nor
// replaces a file there, and is removed. Then the run completes as any run
// does. Stop ends the timer; the scheduler removes what the stopped writer
// had half written with the stopped jobs' files. The window and batch mode
// both use it; they show what its signals report.
class MergeRunner : public QObject
{
    Q_OBJECT
public:
    MergeRunner(RunScheduler &scheduler, LogWriter *log, QObject *parent = nullptr);
    ~MergeRunner() override;

    void setTaskbar(TaskbarProgress *taskbar) { m_taskbar = taskbar; }
    void setTimerInterval(int ms) { m_timer.setInterval(ms); }
    // The merge mode of the run being started (its job and writer stage).
    void setMergeMode(const MergeMode *mode) { m_mode = mode; }
    bool timerActive() const { return m_timer.isActive(); }

    // The merge timer's tick (MergeTimerTimer).
    void MergeTimerTimer();

Q_SIGNALS:
    // The merge panel is shown with its bar at 0 of 100.
    void mergeStarted();
    // total of 100; label: the stage label + " (" + its percent + "%)".
    void progressChanged(int total, const QString &label);
    void captionChanged(const QString &caption);

private:
    void onMergePhaseStarted();
    void onStageStarted(int index);
    void onStageFailed(int job, const QString &label, const QString &detail, bool fatal);
    void onStopped();
    void finish();
    void checkIntermediate();
    void deliver(quint64 generation, const OutputVerdict &verdict);
    void publish();
    OutputVerdict published();
    void removeHalfWritten();
    int jobIndex() const;
    int stageCount() const;

    RunScheduler &m_scheduler;
    LogWriter *m_log = nullptr;
    TaskbarProgress *m_taskbar = nullptr;
    const MergeMode *m_mode = nullptr;
    QTimer m_timer;
    quint64 m_generation = 0;
    bool m_finishing = false;
    qint64 m_writerStartedMs = -1;
    // When the merge's first stage started: the output is no older than
    // that (flac gives its output the time stamp of the merged WAV it reads).
    qint64 m_mergeStartedMs = -1;
    QString m_fatal;    // why the merged audio is lost
    QString m_decorate; // what could not be added to it
    // Writing: the merge's own stages run, then the intermediate file is
    // checked; Publishing: it was verified and its rename stage runs.
    enum class Phase { Writing, Publishing };
    Phase m_phase = Phase::Writing;
    FileIdentity m_checked; // the verified intermediate file
    // The merged file's check runs here, off the GUI thread; the destructor
    // waits for it, so no check delivers to a destroyed runner.
    QThreadPool m_checkPool;
};
