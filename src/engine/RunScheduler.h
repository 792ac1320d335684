#pragma once

#include "engine/RunInterfaces.h"
#include "engine/RunSettings.h"
#include "engine/SettingsSummary.h"

#include <QObject>
#include <QTimer>
#include <array>

class DesktopActions;
class LogWriter;
class OutputVerifier;
class PowerActions;
class ProgressListModel;
class SlotStarter;
class TEncoder;
class UserPrompt;

// The control of a conversion run: Start's checks, dealing the jobs to the
// worker slots, starting them, the progress and clock timers, step counting,
// the end of the run with its verification, speed line and post-encode
// action, and Stop. It owns the 16 worker slots, the merge slot and the
// progress list; the window shows what its signals report.
class RunScheduler : public QObject
{
    Q_OBJECT
public:
    enum class RunState { Idle, Building, Running, Merging, Completing };
    static constexpr int SlotCount = 16;

    RunScheduler(UserPrompt *prompt, LogWriter *log, QObject *parent = nullptr);
    ~RunScheduler() override;

    void setDesktopActions(DesktopActions *desktop) { m_desktop = desktop; }
    void setPowerActions(PowerActions *power) { m_power = power; }
    void setTaskbar(TaskbarProgress *taskbar) { m_taskbar = taskbar; }
    void setReports(RunReports *reports) { m_reports = reports; }
    void setMergePlan(MergePlan *plan) { m_mergePlan = plan; }
    // The progress timer (500 ms) and the clock timer (1000 ms).
    void setTimerIntervals(int positionMs, int clockMs);
    void setStopGraceMs(int ms);
    // A run in the window keeps its event loop served: the launch lets it
    // repaint between its large pieces, and the slots start one per pass of
    // the loop, so that starting sixteen tools never holds it. Batch mode
    // does neither.
    void setServeWindow(bool serve);
    // The post-encode action may change while the run goes on; the one set
    // when the run ends is taken.
    void setPostAction(PostEncodeAction action) { m_settings.postAction = action; }

    TEncoder *slot(int number) const; // 1 to 16
    TEncoder *mergeSlot() const { return m_mergeSlot; }
    ProgressListModel *progressList() const { return m_progressList; }
    RunData &runData() { return m_run; }
    const RunData &runData() const { return m_run; }

    RunState state() const { return m_state; }
    int processCount() const { return m_processCount; }
    int totalSteps() const { return m_totalSteps; }
    int position() const { return m_position; }
    qint64 elapsedSeconds() const { return m_elapsed; }
    const QVector<SummaryNode> &summary() const { return m_summary; }
    QString caption() const { return m_caption; }
    QString totalProgressLabel() const { return m_totalProgressLabel; }
    QString timeText() const { return m_timeText; }

    // Starts a run over the builder's entries ("Start"). False when a check
    // stopped it, nothing was built, or a run is active.
    bool Start(const RunSettings &settings, JobBuilder &builder);
    // Start without its folder and tool checks, from the reset of the slots
    // on: for a caller that made its own checks (the CD ripper, whose builder
    // deals the ticked tracks).
    bool StartConversion(const RunSettings &settings, JobBuilder &builder);
    // Stops the building of the jobs after the entry being built (a signal
    // in batch mode); the run then does not start. Nothing outside building.
    void RequestBuildCancel() { m_buildCancelled = m_state == RunState::Building; }
    // The jobs are still being built beside the running slots.
    bool buildingBesideRun() const { return m_builder && m_state == RunState::Running; }
    // A pipelined run's builder has more entries, or has them all: building
    // goes on (a run still waiting for its first stage starts once it has one).
    void entriesAdded();
    bool buildCancelled() const { return m_buildCancelled; }
    // "Stop": asks first; false when the user says No or nothing runs.
    bool Stop();
    // Ends every slot's tool without a question (the program is closing;
    // Stop calls it too) and removes the stopped jobs' half-written outputs.
    void StopSlots();
    // One ended stage (or `steps` of them; 0 shows the total as it grows).
    void CountStep(int steps = 1);
    // Progress timer tick: caption and task bar (the end of the run is
    // looked for as each stage ends and each output check returns).
    void PositionTimerTimer();
    // Clock tick.
    void TimerTimer();
    // The completion steps (also the end of merge mode).
    void CompleteRun();
    // True when every expected output exists; logs and a balloon otherwise.
    bool VerifyOutputs();
    void CleanTempFolder(bool includeRipStage);
    // As the "Output folder" button: opens the output folder or says it is missing.
    void OpenOutputFolder();

Q_SIGNALS:
    void runStateChanged(RunScheduler::RunState state);
    void captionChanged(const QString &caption);
    void totalProgressChanged(int position, int maximum);
    void totalProgressLabelChanged(const QString &text);
    void timeTextChanged(const QString &text);
    // Building the command lines: disable the window and show the panel
    // "Creating command lines, please wait..." with a bar up to entryCount.
    void buildingStarted(int entryCount);
    void buildingProgress(int entryIndex);
    void buildingFinished();
    void summaryChanged();
    void runViewEntered();
    void runViewLeft();
    void logWindowReloadRequested();
    void fileListClearRequested();
    void previewStopRequested();
    // Post-encode action "Close": the program ends (settings are saved).
    void closeRequested();
    // All preparation stages ended in merge mode: the merge slot started; the
    // merge timer takes over and ends with CompleteRun.
    void mergePhaseStarted();
    // Stop ran: the merge timer stops too.
    void runStopped();

private:
    void watchJobs(TEncoder *slot);
    void endRunWhenDone();
    bool startOnce(const RunSettings &settings, JobBuilder &builder, bool check);
    bool convert(const RunSettings &settings, JobBuilder &builder);
    bool checkStart(const RunSettings &settings, JobBuilder &builder);
    bool failStart(const QString &message);
    void resetRun();
    void buildJobs(JobBuilder &builder);
    void serveWindow();
    void buildEntry(JobBuilder &builder, int entryIndex);
    bool pipelinedLaunch(JobBuilder &builder);
    bool launchWhenBuilt();
    bool canBuildNext();
    void buildMore();
    void endPipelinedBuild();
    int builtSteps() const;
    void writePackageLine();
    void writeCommandCounts();
    void writeCommandLog();
    void writeSummary();
    void writeJournal(int firstJob);
    void launchSlots();
    void finishProgressDisplay();
    void writeSlotLogs();
    void runPostAction();
    void reportSpeed();
    void setState(RunState state);
    void setCaption(const QString &caption);
    void setPosition(int position);
    void setTotalProgressLabel(const QString &text);
    void setTimeText(const QString &text);
    void writeMain(const QString &line);
    QString title() const;
    QString percentCaption() const;

    UserPrompt *m_prompt = nullptr;
    LogWriter *m_log = nullptr;
    DesktopActions *m_desktop = nullptr;
    PowerActions *m_power = nullptr;
    TaskbarProgress *m_taskbar = nullptr;
    RunReports *m_reports = nullptr;
    MergePlan *m_mergePlan = nullptr;

    std::array<TEncoder *, SlotCount> m_slots{};
    TEncoder *m_mergeSlot = nullptr;
    ProgressListModel *m_progressList = nullptr;
    OutputVerifier *m_verifier = nullptr;
    SlotStarter *m_starter = nullptr;
    QTimer m_positionTimer;
    QTimer m_clockTimer;
    // Pipelined building: the builder (the caller keeps it for the run), the
    // next entry to build, and the timer that builds a little at a time.
    JobBuilder *m_builder = nullptr;
    int m_nextEntry = 0;
    bool m_journalFailed = false; // said once; later appends are not tried
    bool m_building = false; // inside a pass (a tool the builder waits for runs the event loop)
    QTimer m_buildTimer;

    RunSettings m_settings;
    RunData m_run;
    RunState m_state = RunState::Idle;
    int m_processCount = 0;
    bool m_buildCancelled = false;
    bool m_starting = false; // inside Start
    int m_stopGraceMs = 2000;
    int m_totalSteps = 0;
    int m_position = 0;
    qint64 m_elapsed = 0;
    QVector<SummaryNode> m_summary;
    QString m_caption;
    QString m_totalProgressLabel;
    QString m_timeText = QStringLiteral("00:00:00");
};

// The main log's line when a stop or cancel ended the building of the jobs.
inline const QString BuildStoppedLine = QStringLiteral("Building the jobs was stopped.");

// Start's refusal of an empty file list.
inline const QString AddFilesFirstMessage = QStringLiteral("Add files first!");

// A number in the pattern "#,##": rounded to a whole number, thousands
// grouped with the locale's separator, and nothing at all for zero.
QString FormatSpeedNumber(double value);
