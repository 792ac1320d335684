#pragma once

#include "app/AppFolders.h"
#include "batch/BatchOptions.h"
#include "app/LogWriter.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QObject>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>

struct BatchOutputReport;
class BatchEntryFeed;
class BatchSignals;
class CdBatchRip;
class ConsolePrompt;
class FileListAdder;
class FileListModel;
class HeldLog;
class RunReports;
struct RunInputs;
class RunScheduler;
class TEncoder;

// The log of batch mode: every line goes to the program's log files; the
// command log's lines are also kept, for the dry run to print.
class BatchLog : public LogWriter
{
public:
    explicit BatchLog(LogWriter &files) : m_files(files) {}
    void writeLog(LogChannel channel, const QString &line) override;
    void writeLines(LogChannel channel, const QStringList &lines) override;
    void addOutputLine(const QString &) override {}
    const QStringList &commandLines() const { return m_commandLines; }

private:
    LogWriter &m_files;
    QStringList m_commandLines;
};

// One batch run: the window's Start over the sources of the command line,
// with the stored settings and the options' overrides, on a core
// application. Progress lines and messages go to stderr, the summary (or the
// dry run's command block) to stdout.
class BatchRun : public QObject
{
    Q_OBJECT
public:
    BatchRun(const BatchOptions &options, const AppFolders &folders, ConsolePrompt &prompt,
             QObject *parent = nullptr);
    ~BatchRun() override;

    // Runs to the end; the process's exit code: 0 when every source gave
    // entries and every expected output was verified, 1 when the run could
    // not start, a source was left out or an output failed (its check, or
    // missing, or not checked), 2 for an option the settings cannot take,
    // 128 + the signal's number after SIGINT or SIGTERM.
    int exec();

private:
    int prepare();
    int applyOptions(RunInputs &inputs) const;
    int checkStartup(const RunInputs &inputs);
    int prepareFolders(RunInputs &inputs);
    int addSources();
    int ripDisc();
    int start();
    bool addsBesideRun() const;
    int addAndRun();
    void setUpRun();
    int launch();
    void prepareMerge();
    void onStopRequested(int signalNumber);
    void stopRun();
    void onStateChanged();
    void onProgressLabel(const QString &text);
    void finish(int exitCode);
    void printSummary(const BatchOutputReport &outputs);
    void note(const QString &line) const;
    void summary(const QString &line) const;
    void traceStages(TEncoder *slot, const QString &name);
    void countEndedJob(int job);
    void showStatus();
    void removeWorkFolder();

    BatchOptions m_options;
    AppFolders m_folders;
    ConsolePrompt &m_prompt;
    std::unique_ptr<LogWriter> m_fileLog;
    std::unique_ptr<BatchLog> m_log;
    // The run's log: held while the sources are still being added.
    std::unique_ptr<HeldLog> m_runLog;
    std::unique_ptr<BatchSignals> m_signals;
    std::unique_ptr<CdBatchRip> m_cd; // --cd
    std::unique_ptr<FileListModel> m_model;
    std::unique_ptr<FileListAdder> m_adder;
    std::unique_ptr<RunReports> m_reports;
    std::unique_ptr<RunScheduler> m_scheduler;
    std::unique_ptr<BatchEntryFeed> m_feed;
    struct Assembly;
    std::unique_ptr<Assembly> m_assembly;
    QString m_workFolder;
    int m_leftOutSources = 0;
    int m_leftOutParts = 0; // cue tracks left out of sheets that gave entries
    int m_leftOutJobs = 0;  // entries whose job could not be built (a fault, not a policy)
    int m_lastPosition = -1;
    // The status line of a terminal: on, the jobs ended and the audio they
    // held (milliseconds).
    bool m_statusLine = false;
    int m_endedJobs = 0;
    qint64 m_endedMs = 0;
    QTimer *m_statusTimer = nullptr;
    QString m_lastMergeLabel;
    bool m_running = false;
    bool m_stopping = false;
    bool m_finished = false;
    // The sources are being added beside the run: its end waits for the
    // adding (a loop inside it runs) to return.
    bool m_addingBeside = false;
    std::optional<int> m_finishAfterAdding;
    bool m_inMainLoop = false;
    int m_exitCode = 0;
    QElapsedTimer m_clock;
};

// Batch mode's entry: makes the core application, reads the command line
// and runs. Called from main before any other application object exists.
int RunBatch(int argc, char **argv);
