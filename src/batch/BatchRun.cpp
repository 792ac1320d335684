#include "batch/BatchRun.h"

#include "batch/BatchEntryFeed.h"
#include "batch/BatchOutcome.h"
#include "batch/BatchSignals.h"
#include "app/Branding.h"
#include "batch/ConsolePrompt.h"
#include "batch/HeldLog.h"
#include "app/LogFiles.h"
#include "app/SettingsFolderCheck.h"
#include "app/StartupSteps.h"
#include "app/TempFolderGuard.h"
#include "app/ToolTable.h"
#include "app/UnitLog.h"
#include "builders/CodecAvailability.h"
#include "builders/RunAssembly.h"
#include "cd/CdBatchRip.h"
#include "cd/CdJobBuilder.h"
#include "common/Debug.h"
#include "common/IniFile.h"
#include "common/TextHelpers.h"
#include "engine/RunJournal.h"
#include "engine/RunReportFiles.h"
#include "engine/RunScheduler.h"
#include "engine/TempFolderCleaner.h"
#include "engine/UnitEncoder.h"
#include "extras/MergeMode.h"
#include "extras/MergeRunner.h"
#include "intake/FileListAdder.h"
#include "intake/FileListItem.h"
#include "intake/FileListModel.h"
#include "intake/MediaInfoLibrary.h"
#include "common/PathExtensions.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <unistd.h>

namespace {

constexpr int ExitFailed = 1;
constexpr int ExitBadOption = 2;

void out(const QString &line)
{
    WriteConsoleLine(stdout, line);
}

void err(const QString &line)
{
    WriteConsoleLine(stderr, line);
}

} // namespace

// A line on stderr that is not an error: progress, notes, stage lines. Not
// written with --quiet.
void BatchRun::note(const QString &line) const
{
    if (m_options.verbosity != BatchVerbosity::Quiet)
        err(line);
}

// A line of the summary on stdout. Not written with --quiet.
void BatchRun::summary(const QString &line) const
{
    if (m_options.verbosity != BatchVerbosity::Quiet)
        out(line);
}

// --verbose: each stage's command line when it starts, its outcome when it
// ends, named by its slot.
void BatchRun::traceStages(TEncoder *slot, const QString &name)
{
    const auto stageName = [slot, name](int index) -> QString {
        const EncoderStage &stage = slot->stage(index);
        return name + QStringLiteral(": ") + stage.displayName + QStringLiteral(": ") + stage.label;
    };
    connect(slot, &TEncoder::stageStarted, this, [slot, stageName](int index) {
        if (index < 0 || index >= slot->CommandCount())
            return;
        // The arguments begin with a blank or a quoted blank (a tool's first
        // argument " ", as the tag and rename tools take it).
        const EncoderStage &stage = slot->stage(index);
        const QString separator =
            stage.arguments.startsWith(QLatin1Char(' ')) ? QString() : QStringLiteral(" ");
        err(stageName(index) + QStringLiteral(": ") + stage.executable + separator +
            stage.arguments);
    });
    connect(slot, &TEncoder::stageOutcome, this, [slot, stageName](int index, const QString &outcome) {
        if (index >= 0 && index < slot->CommandCount())
            err(stageName(index) + QStringLiteral(": ") + outcome);
    });
}

void BatchRun::countEndedJob(int job)
{
    ++m_endedJobs;
    const QVector<JobRecord> &jobs = m_scheduler->runData().jobs;
    if (job >= 0 && job < jobs.size() && jobs.at(job).expectedMs > 0)
        m_endedMs += jobs.at(job).expectedMs;
    showStatus();
}

// On a terminal, the progress is one line rewritten in place: the percent,
// the files done of those built so far, the speed of the audio converted so
// far and the time left at the pace so far.
void BatchRun::showStatus()
{
    if (!m_statusLine || m_finished || m_stopping || !m_scheduler)
        return;
    const int total = m_scheduler->totalSteps();
    const int percent = total > 0 ? int(qint64(m_scheduler->position()) * 100 / total) : 0;
    const qint64 ms = m_clock.isValid() ? qMax<qint64>(m_clock.elapsed(), 1) : 1;
    QString text = QString::number(percent) + QStringLiteral("% | ") +
                   QString::number(m_endedJobs) + QStringLiteral(" of ") +
                   QString::number(m_scheduler->runData().jobs.size()) + QStringLiteral(" files");
    if (m_endedMs > 0)
        text += QStringLiteral(" | x") + QString::number(double(m_endedMs) / double(ms), 'f', 1);
    if (percent > 0 && percent < 100)
        text += QStringLiteral(" | ") + FormatHms(ms * (100 - percent) / percent / 1000) +
                QStringLiteral(" left");
    SetConsoleStatus(text);
}

void BatchLog::writeLog(LogChannel channel, const QString &line)
{
    writeLines(channel, {line});
}

void BatchLog::writeLines(LogChannel channel, const QStringList &lines)
{
    m_files.writeLines(channel, lines);
    if (channel == LogChannel::Command)
        m_commandLines += lines;
}

// Batch mode's answer to the save dialog: the --merge-output file.
class BatchMergeOutput : public MergeOutputChooser
{
public:
    explicit BatchMergeOutput(const QString &file) : m_file(file) {}
    QString chooseMergeOutput() override { return m_file; }

private:
    QString m_file;
};

struct BatchRun::Assembly {
    RunInputs inputs;
    std::unique_ptr<JobBuilder> builder;
    RunSettings runSettings;
    // Merge mode: the merged file's name and tags, and its final phase.
    MergeTagValues mergeTags;
    std::unique_ptr<BatchMergeOutput> mergeOutput;
    std::unique_ptr<MergeMode> mergeMode;
    std::unique_ptr<MergeRunner> mergeRunner;
};

BatchRun::BatchRun(const BatchOptions &options, const AppFolders &folders, ConsolePrompt &prompt,
                   QObject *parent)
    : QObject(parent), m_options(options), m_folders(folders), m_prompt(prompt),
      m_assembly(std::make_unique<Assembly>())
{
}

BatchRun::~BatchRun()
{
    m_feed.reset();
    // The merge phase watches the scheduler; the scheduler's slots end their
    // tools when they go; they go first.
    m_assembly->mergeRunner.reset();
    m_scheduler.reset();
}

int BatchRun::exec()
{
    m_signals = std::make_unique<BatchSignals>();
    connect(m_signals.get(), &BatchSignals::stopRequested, this, &BatchRun::onStopRequested);
    int code = prepare();
    if (code == 0 && addsBesideRun())
        return addAndRun();
    if (code == 0)
        code = m_options.cdSource.isEmpty() ? addSources() : ripDisc();
    if (code == 0 && m_signals->received() != 0)
        code = BatchSignalExitCode(m_signals->received());
    if (code == 0)
        code = start();
    if (code == 0 && m_running) {
        // A signal that came while the jobs were built stops the run at once.
        if (m_signals->received() != 0)
            QTimer::singleShot(0, this, &BatchRun::stopRun);
        m_inMainLoop = true;
        return QCoreApplication::exec();
    }
    removeWorkFolder();
    if (m_signals->received() != 0 && code != ExitBadOption)
        return BatchSignalExitCode(m_signals->received());
    return code;
}

// The stored settings with the options' overrides, the start-up checks the
// window makes, the logs and a work folder of this run's own.
int BatchRun::prepare()
{
    RunInputs &inputs = m_assembly->inputs;
    inputs = RunInputs::load(m_folders, qEnvironmentVariable("PATH"));
    int code = applyOptions(inputs);
    if (code == 0)
        code = checkStartup(inputs);
    if (code != 0)
        return code;
    return prepareFolders(inputs);
}

int BatchRun::applyOptions(RunInputs &inputs) const
{
    if (!m_options.preset.isEmpty() && !ApplyPresetByName(inputs, m_options.preset)) {
        err(QStringLiteral("Unknown preset: ") + m_options.preset);
        return ExitBadOption;
    }
    if (m_options.codecIndex)
        inputs.main.codecIndex = *m_options.codecIndex;
    if (m_options.method)
        inputs.main.audioMethod = *m_options.method;
    if (!m_options.outputFolder.isEmpty()) {
        inputs.main.outputFolder = m_options.outputFolder;
        inputs.main.sameAsSource = false;
    }
    if (m_options.sameAsSource)
        inputs.main.sameAsSource = true;
    // The full folder tree under --out is the tree of what was given (the
    // stored output folder keeps the window's whole source path).
    if (m_options.cdSource.isEmpty() && !m_options.outputFolder.isEmpty() &&
        !inputs.main.sameAsSource)
        inputs.givenFolders = GivenFolders::of(m_options.sources);
    if (m_options.processes)
        inputs.general.processIndex = *m_options.processes - 1;
    // Nothing follows a batch run: no sound, no window to close, no power action.
    inputs.main.postEncodeAction = int(PostEncodeAction::DoNothing);
    inputs.general.playSoundWhenDone = false;

    if (inputs.method() == RunMethod::MergeAudio) {
        if (m_options.mergeOutput.isEmpty()) {
            err(QStringLiteral("Merge mode needs --merge-output <file>."));
            return ExitBadOption;
        }
        if (!m_options.cdSource.isEmpty()) {
            err(QStringLiteral("Merge mode joins files; it does not take --cd."));
            return ExitBadOption;
        }
        // The merged file's tags: --merge-tags alone when given, else the
        // merge tag window as the user left it.
        if (!m_options.mergeTagsGiven) {
            m_assembly->mergeTags = ReadMergeTags(IniFile(m_folders.settingsFile()));
            return 0;
        }
        QString error;
        if (!ParseMergeTags(m_options.mergeTags, &m_assembly->mergeTags, &error)) {
            err(error);
            return ExitBadOption;
        }
        return 0;
    }
    if (!m_options.mergeOutput.isEmpty() || m_options.mergeTagsGiven) {
        err(QStringLiteral("--merge-output and --merge-tags are used only in merge mode."));
        return ExitBadOption;
    }
    return 0;
}

int BatchRun::checkStartup(const RunInputs &inputs)
{
    StartupStatus status;
    CheckToolsAtStart(inputs.tools, m_prompt, status);
    const QString mediaInfoError = LoadMediaInfoLibrary();
    if (!mediaInfoError.isEmpty()) {
        m_prompt.message(QStringLiteral("Fatal Error"), mediaInfoError, UserPrompt::Icon::Error);
        status.endRequested = true;
    }
    if (status.endRequested)
        return ExitFailed;
    SetTools(inputs.tools);
    // A codec that cannot produce its format here is refused before anything
    // is added or built.
    const QString codecRefusal = RunCodecRefusal(inputs);
    if (!codecRefusal.isEmpty()) {
        err(codecRefusal);
        return ExitBadOption;
    }
    return 0;
}

int BatchRun::prepareFolders(RunInputs &inputs)
{
    const SettingsFolderCheck settingsCheck = CheckSettingsFolder(m_folders, ApplicationTitle());
    m_folders.logDir = settingsCheck.logDir;
    for (const QString &warning : settingsCheck.warnings)
        err(warning);
    KeepPreviousLogs(m_folders.logDir);
    m_fileLog = std::make_unique<FileLogWriter>(m_folders.logDir);
    m_log = std::make_unique<BatchLog>(*m_fileLog);
    m_runLog = std::make_unique<HeldLog>(*m_log);

    // An output folder named on the command line is made with its parents
    // (not by a dry run, which writes nothing there).
    if (!m_options.outputFolder.isEmpty() && !m_options.dryRun)
        QDir().mkpath(m_options.outputFolder);

    // A temporary folder that is, holds or lies inside the home, settings,
    // program, output or a source's folder (a settings file edited by hand)
    // gives way to the default one. One that is not the user's own (a link,
    // another user's folder) is no place for the run's files: the run does
    // not start.
    const QString fallback = TempFolderFallback(
        inputs.general.tempFolder,
        TempFolderSurroundings::forRun(m_folders.programDir, m_folders.settingsDir,
                                       inputs.main.sameAsSource ? QString()
                                                                : inputs.main.outputFolder,
                                       m_options.sources),
        m_folders.defaultTempDir);
    if (!fallback.isEmpty()) {
        note(fallback);
        inputs.general.tempFolder = m_folders.defaultTempDir;
    }
    const QString base = WithoutTrailingSlashes(inputs.general.tempFolder);
    PrepareTempFolder(base, *m_log);
    const QString ownership = TempFolderOwnershipRefusal(base);
    if (!ownership.isEmpty()) {
        err(ownership);
        return ExitFailed;
    }
    // The run works in a folder of its own inside it, which keeps a window's
    // run (or another batch run) that shares the folder out of reach.
    // Nothing else of the shared folder is deleted here: only what runs that
    // were killed left behind, and the program's GUID-named files.
    RemoveLeftoverRuns(base, m_log.get());
    CleanTempFolder(base, m_folders.programDir, false, m_log.get());
    m_workFolder = MakeWorkFolder(base, BatchWorkFolderName(::getpid()));
    if (m_workFolder.isEmpty()) {
        err(QStringLiteral("Cannot find and create temp folder ") + base + QLatin1Char('/') +
            BatchWorkFolderName(::getpid()));
        return ExitFailed;
    }
    inputs.general.tempFolder = m_workFolder + QLatin1Char('/');
    return 0;
}

int BatchRun::addSources()
{
    const RunInputs &inputs = m_assembly->inputs;
    if (!m_model)
        m_model = std::make_unique<FileListModel>();
    m_adder = std::make_unique<FileListAdder>(*m_model, m_log.get(), &m_prompt);
    m_adder->setSettings(AddSourceSettings::from(inputs.general,
                                                 inputs.tools.path(ToolRole::ProbeTool),
                                                 inputs.tools.path(ToolRole::PictureTool)));
    // Every source that gives nothing is named with its reason.
    connect(m_adder.get(), &FileListAdder::sourceLeftOut, this,
            [this](const QString &path, const QString &reason) {
                err(QStringLiteral("Left out: ") + path + QStringLiteral(": ") + reason);
                ++m_leftOutSources;
            });
    // A track left out of a sheet whose other tracks are converted: named the
    // same way, and the run does not end as a full success.
    connect(m_adder.get(), &FileListAdder::sourcePartLeftOut, this,
            [this](const QString &path, const QString &reason) {
                err(QStringLiteral("Left out: ") + path + QStringLiteral(": ") + reason);
                ++m_leftOutParts;
            });
    m_adder->addCommandLine(m_options.sources);
    if (m_signals->received() != 0)
        return BatchSignalExitCode(m_signals->received());
    return 0;
}

// --cd: the disc's tracks are read into WAVs first (the dry run prints the
// table of contents instead); the tracks that could not be read count as
// sources left out.
int BatchRun::ripDisc()
{
    const RunInputs &inputs = m_assembly->inputs;
    m_model = std::make_unique<FileListModel>();
    m_cd = std::make_unique<CdBatchRip>(m_log.get(), [this](const QString &line) { note(line); });
    const QString problem =
        m_cd->readDisc(m_options.cdSource, m_options.cdTracks, inputs.general,
                       inputs.general.tempFolder);
    if (!problem.isEmpty()) {
        err(problem);
        return problem.startsWith(QLatin1String("No track ")) ? ExitBadOption : ExitFailed;
    }
    if (m_options.dryRun) {
        for (const QString &line : m_cd->tocLines())
            out(line); // what a dry run is asked for, also with --quiet
        return 0;
    }
    m_leftOutSources = m_cd->rip(inputs.general);
    if (m_cd->stopped())
        return BatchSignalExitCode(m_signals->received());
    return 0;
}

int BatchRun::start()
{
    setUpRun();
    return launch();
}

// Files are converted as soon as the first entries are in, while the rest
// are still read: not for a disc (ripped first), a dry run (which prints the
// whole command block once it is built) or merge mode (whose merge list and
// merged length need every part). SONICMILL_BATCH_ADD_FIRST=1 adds every
// source first, to compare.
bool BatchRun::addsBesideRun() const
{
    return m_options.cdSource.isEmpty() && !m_options.dryRun &&
           m_assembly->inputs.method() != RunMethod::MergeAudio &&
           qEnvironmentVariable("SONICMILL_BATCH_ADD_FIRST") != QLatin1String("1");
}

// The sources are added while the run goes on: the feed starts the run once
// the first entries are in and hands it every later one. The run's log
// lines are held until the adding has written its own.
int BatchRun::addAndRun()
{
    auto files = std::make_unique<FileJobBuilder>(AssembleFileJobSettings(m_assembly->inputs),
                                                  QVector<FileListEntry>(), m_runLog.get());
    FileJobBuilder &builder = *files;
    m_assembly->builder = std::move(files);
    setUpRun();
    m_model = std::make_unique<FileListModel>();
    const int slots =
        qBound(0, m_assembly->runSettings.processIndex, RunScheduler::SlotCount - 1) + 1;
    m_feed = std::make_unique<BatchEntryFeed>(*m_model, builder, *m_scheduler, slots,
                                              [this] { return launch() == 0; });

    m_runLog->hold();
    m_addingBeside = true;
    addSources();
    m_addingBeside = false;
    m_runLog->release();
    if (m_finishAfterAdding) {
        // The run was stopped (or ended) while the sources were added.
        finish(*m_finishAfterAdding);
        return m_exitCode;
    }
    const int signalNumber = m_signals->received();
    m_feed->finishAdding();
    if (m_finished)
        return m_exitCode; // every job had ended: the run completed as the list became whole
    if (!m_running) {
        // Not started: refused (its message is out), nothing to convert, or stopped.
        removeWorkFolder();
        return signalNumber != 0 ? BatchSignalExitCode(signalNumber) : ExitFailed;
    }
    m_inMainLoop = true;
    return QCoreApplication::exec();
}

void BatchRun::setUpRun()
{
    const RunInputs &inputs = m_assembly->inputs;
    // addAndRun makes its own builder, fed as the sources are added.
    if (!m_assembly->builder && m_cd) {
        FileJobSettings settings = AssembleFileJobSettings(inputs);
        settings.writesNothing = m_options.dryRun;
        m_assembly->builder =
            std::make_unique<CdJobBuilder>(settings, m_cd->tracks(), m_runLog.get());
    } else if (!m_assembly->builder) {
        m_assembly->builder = MakeJobBuilder(inputs, FileListEntries(m_model->items()),
                                             m_runLog.get(), m_options.dryRun);
    }
    // Every entry that gives no job is named on stderr with its reason, as
    // the main log names it; one left out by a fault fails the run.
    m_assembly->builder->setLeftOutNotice([this](const QString &line, bool byPolicy) {
        err(QStringLiteral("Left out: ") + line);
        if (!byPolicy)
            ++m_leftOutJobs;
    });
    RunSettings &settings = m_assembly->runSettings;
    settings = AssembleRunSettings(inputs);
    settings.buildOnly = m_options.dryRun;
    // The first tool starts as soon as its job is built; the rest are built
    // beside the running slots.
    settings.pipelined = true;
    if (m_options.dryRun)
        settings.doNotKeepLogs = false; // the block to print is the command log's

    // The slot logs and the compression report are written; the settings
    // are not saved, so the options stay out of them.
    m_reports = std::make_unique<RunReportFiles>(m_folders.logDir, *m_fileLog);
    m_scheduler = std::make_unique<RunScheduler>(&m_prompt, m_runLog.get());
    m_scheduler->setReports(m_reports.get());
    connect(m_scheduler.get(), &RunScheduler::totalProgressLabelChanged, this,
            &BatchRun::onProgressLabel);
    connect(m_scheduler.get(), &RunScheduler::runStateChanged, this, &BatchRun::onStateChanged);
    // A terminal gets a status line in place of a line per step.
    m_statusLine = m_options.verbosity != BatchVerbosity::Quiet && !m_options.dryRun &&
                   StderrIsTerminal();
    if (m_statusLine) {
        for (int number = 1; number <= RunScheduler::SlotCount; ++number)
            connect(m_scheduler->slot(number), &TEncoder::jobEnded, this, &BatchRun::countEndedJob);
        m_statusTimer = new QTimer(this);
        m_statusTimer->setInterval(1000);
        connect(m_statusTimer, &QTimer::timeout, this, &BatchRun::showStatus);
    }
    if (m_options.verbosity == BatchVerbosity::Verbose) {
        for (int number = 1; number <= RunScheduler::SlotCount; ++number)
            traceStages(m_scheduler->slot(number), QStringLiteral("Encoder") + QString::number(number));
        traceStages(m_scheduler->mergeSlot(), QStringLiteral("Merge"));
    }
    if (inputs.method() == RunMethod::MergeAudio)
        prepareMerge();
}

int BatchRun::launch()
{
    const bool started = m_scheduler->Start(m_assembly->runSettings, *m_assembly->builder);
    if (!started)
        return ExitFailed;
    if (m_options.dryRun) {
        for (const QString &line : m_log->commandLines())
            out(line);
        return m_leftOutSources + m_leftOutParts + m_leftOutJobs > 0 ? ExitFailed : 0;
    }
    return 0;
}

void BatchRun::prepareMerge()
{
    Assembly &a = *m_assembly;
    auto *parts = dynamic_cast<MergePartBuilder *>(a.builder.get());
    if (!parts)
        return;
    a.mergeOutput = std::make_unique<BatchMergeOutput>(m_options.mergeOutput);
    a.mergeMode = std::make_unique<MergeMode>(*parts, *a.mergeOutput, a.mergeTags);
    m_scheduler->setMergePlan(a.mergeMode.get());
    a.mergeRunner = std::make_unique<MergeRunner>(*m_scheduler, m_runLog.get());
    a.mergeRunner->setMergeMode(a.mergeMode.get());
    connect(a.mergeRunner.get(), &MergeRunner::mergeStarted, this, [this] {
        note(QStringLiteral("Merging to ") + m_assembly->mergeMode->job().outputPath);
    });
    connect(a.mergeRunner.get(), &MergeRunner::progressChanged, this,
            [this](int total, const QString &label) {
                if (m_stopping || label == m_lastMergeLabel)
                    return;
                m_lastMergeLabel = label;
                note(QString::number(total) + QStringLiteral("% ") + label);
            });
}

void BatchRun::onStopRequested(int signalNumber)
{
    note(QStringLiteral("Stopping (signal ") + QString::number(signalNumber) +
         QStringLiteral(")..."));
    if (m_adder && m_adder->isAdding())
        m_adder->abort();
    if (m_feed)
        m_feed->stop();
    if (m_cd)
        m_cd->stop();
    // Building the jobs stops after the entry in work; the run then does
    // not start and exec ends with the signal's code.
    if (m_scheduler && m_scheduler->state() == RunScheduler::RunState::Building)
        m_scheduler->RequestBuildCancel();
    if (m_running)
        stopRun();
    // Otherwise the run is not launched yet: exec stops it once it is.
}

void BatchRun::stopRun()
{
    // Only a running run stops; one that is completing ends by itself.
    const RunScheduler::RunState state = m_scheduler->state();
    if (!m_running || m_stopping ||
        (state != RunScheduler::RunState::Running && state != RunScheduler::RunState::Merging))
        return;
    m_stopping = true;
    m_prompt.confirmNextQuestion();
    m_scheduler->Stop();
    finish(BatchSignalExitCode(m_signals->received()));
}

void BatchRun::onStateChanged()
{
    const RunScheduler::RunState state = m_scheduler->state();
    if (state == RunScheduler::RunState::Running && !m_running) {
        m_running = true;
        m_clock.start();
        if (m_statusTimer)
            m_statusTimer->start();
        return;
    }
    if (state != RunScheduler::RunState::Idle || !m_running || m_stopping)
        return;
    // The run completed: each output has the engine's verdict.
    finish(0);
}

void BatchRun::onProgressLabel(const QString &text)
{
    const int position = m_scheduler->position();
    if (m_stopping || position == m_lastPosition)
        return;
    m_lastPosition = position;
    if (m_statusLine)
        showStatus();
    else
        note(text);
}

void BatchRun::finish(int exitCode)
{
    if (m_finished)
        return;
    // The adding of the sources runs loops of its own: the end (the work
    // folder's removal, the summary, the exit) waits until it returns.
    if (m_addingBeside) {
        if (!m_finishAfterAdding)
            m_finishAfterAdding = exitCode;
        return;
    }
    m_finished = true;
    m_running = false;
    if (m_statusLine) {
        m_statusTimer->stop();
        SetConsoleStatus(QString());
    }
    const BatchOutputReport outputs = JudgeBatchOutputs(m_scheduler->runData(), m_stopping);
    for (const QString &line : outputs.failures)
        err(line);
    // A stop keeps the signal's code; otherwise any source or cue track left
    // out, any output not verified or any ripped track AccurateRip calls not
    // accurate fails the run.
    const int notAccurate = m_cd ? m_cd->notAccurateCount() : 0;
    if (exitCode == 0 &&
        (m_leftOutSources + m_leftOutParts + m_leftOutJobs > 0 || outputs.failed() > 0 ||
         notAccurate > 0))
        exitCode = ExitFailed;
    m_exitCode = exitCode;
    printSummary(outputs);
    removeWorkFolder();
    if (m_inMainLoop)
        QCoreApplication::exit(exitCode);
}

void BatchRun::printSummary(const BatchOutputReport &outputs)
{
    const RunData &run = m_scheduler->runData();
    const qint64 ms = qMax<qint64>(m_clock.isValid() ? m_clock.elapsed() : 0, 1);
    if (m_stopping)
        summary(QStringLiteral("Stopped by signal ") + QString::number(m_signals->received()) +
                QLatin1Char('.'));
    const int given = m_cd ? m_cd->selectedCount() : int(m_options.sources.size());
    const int entries = m_cd ? m_cd->selectedCount() : m_model->count();
    for (const QString &line : BatchCountLines(given, m_leftOutSources, entries, outputs))
        summary(line);
    if (m_cd && m_cd->notAccurateCount() > 0)
        summary(QStringLiteral("Tracks not accurate (AccurateRip): ") +
                QString::number(m_cd->notAccurateCount()));
    summary(QStringLiteral("Speed: x") +
            QString::number(double(run.totalDuration) * 1000.0 / double(ms), 'f', 1) +
            QStringLiteral(" (converted ") + FormatHms(run.totalDuration) +
            QStringLiteral(" in ") + FormatHms(ms / 1000) + QStringLiteral(")"));
    summary(QStringLiteral("Logs: ") + m_folders.logDir);
}

void BatchRun::removeWorkFolder()
{
    if (m_workFolder.isEmpty())
        return;
    if (m_scheduler && m_scheduler->state() == RunScheduler::RunState::Idle)
        m_scheduler->CleanTempFolder(false);
    RemoveWorkFolder(m_workFolder, m_folders.programDir, nullptr);
    m_workFolder.clear();
}

int RunBatch(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const BatchParse parse =
        ParseBatchCommandLine(QCoreApplication::arguments(), QDir::currentPath());
    switch (parse.outcome) {
    case BatchParse::Outcome::Help:
        out(parse.text);
        return 0;
    case BatchParse::Outcome::Error:
        err(parse.text);
        return parse.exitCode();
    case BatchParse::Outcome::Version:
    case BatchParse::Outcome::Run:
        break;
    }

    ConsolePrompt prompt;
    prompt.setErrorsOnly(parse.options.verbosity == BatchVerbosity::Quiet);
    const QString programDir = QCoreApplication::applicationDirPath();
    Branding branding;
    StartupStatus status;
    if (parse.outcome == BatchParse::Outcome::Version) {
        const bool branded =
            LoadBrandingFile(programDir + QLatin1Char('/') + BrandingFileName(), &branding);
        out(VersionText(branded && !branding.name.isEmpty() ? branding.name
                                                            : QStringLiteral("SonicMill"),
                        branded ? branding.copyright : QString()));
        return 0;
    }
    if (!LoadBrandingAtStart(programDir, prompt, &branding, status))
        return ExitFailed;
    QCoreApplication::setApplicationName(branding.name);

    BatchRun run(parse.options, AppFolders::forRunningProgram(ApplicationTitle()), prompt);
    return run.exec();
}
