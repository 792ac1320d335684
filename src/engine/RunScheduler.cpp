#include "engine/RunScheduler.h"

#include "app/LogFiles.h"
#include "app/LogWriter.h"
#include "app/UserPrompt.h"
#include "common/Debug.h"
#include "common/TextHelpers.h"
#include "engine/ProgressListModel.h"
#include "engine/OutputVerifier.h"
#include "engine/ProgressParsers.h"
#include "engine/RunJournal.h"
#include "engine/SlotStarter.h"
#include "engine/TempFolderCleaner.h"
#include "engine/UnitEncoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <cerrno>
#include <cstring>
#include <exception>

#include <sys/stat.h>

namespace {

QString numberOfProcessesWarning()
{
    return QStringLiteral(
        "Number of processes is more than/equal to your CPU's core count. Consider lowering it.");
}

QString noCommandsMessage()
{
    return QStringLiteral("No commands created. This may be due to invalid source files or maybe "
                          "output file already exists and you selected to skip if it exists.");
}

// Makes a folder, with its missing parents when withParents is set; the
// system's reason when that fails ("Permission denied"), empty otherwise.
QString makeFolder(const QString &path, bool withParents)
{
    if (path.isEmpty())
        return QString::fromLocal8Bit(std::strerror(ENOENT));
    QStringList levels{QDir::cleanPath(QDir(path).absolutePath())};
    while (withParents) {
        const QString parent = QFileInfo(levels.first()).path();
        if (parent == levels.first() || QFileInfo::exists(parent))
            break;
        levels.prepend(parent);
    }
    for (const QString &level : std::as_const(levels)) {
        if (::mkdir(QFile::encodeName(level).constData(), 0777) != 0 && errno != EEXIST)
            return QString::fromLocal8Bit(std::strerror(errno));
    }
    return QFileInfo(path).isDir() ? QString() : QString::fromLocal8Bit(std::strerror(ENOTDIR));
}

} // namespace

RunScheduler::RunScheduler(UserPrompt *prompt, LogWriter *log, QObject *parent)
    : QObject(parent), m_prompt(prompt), m_log(log), m_progressList(new ProgressListModel(this)),
      m_verifier(new OutputVerifier(log, this)), m_starter(new SlotStarter(this))
{
    for (TEncoder *&slot : m_slots) {
        slot = new TEncoder(this);
        slot->setLog(log);
        slot->setProgressList(m_progressList);
        connect(slot, &TEncoder::stageEnded, this, [this] { CountStep(); });
        // Queued: the slot finishes its stage's bookkeeping (the job's end
        // reaches the verifier) before the end of the run is looked for.
        connect(slot, &TEncoder::stageEnded, this, &RunScheduler::endRunWhenDone,
                Qt::QueuedConnection);
        watchJobs(slot);
    }
    m_mergeSlot = new TEncoder(this);
    m_mergeSlot->setLog(log);
    m_mergeSlot->setProgressList(m_progressList);
    m_mergeSlot->setRowMode(TEncoder::RowMode::FirstRowOnly);
    m_mergeSlot->setProgressFunction(
        [this](TEncoderType kind, const QString &line, const QString &) {
            return MergeProgress(kind, line, QString::number(m_run.mergeTotalDuration),
                                 [this](const QString &text) {
                                     if (m_log)
                                         m_log->addOutputLine(text);
                                 });
        });
    connect(m_mergeSlot, &TEncoder::stageEnded, this, [this] { CountStep(); });

    connect(m_verifier, &OutputVerifier::checksDone, this, &RunScheduler::endRunWhenDone,
            Qt::QueuedConnection);

    m_buildTimer.setInterval(0);
    connect(&m_buildTimer, &QTimer::timeout, this, &RunScheduler::buildMore);

    m_positionTimer.setInterval(500);
    m_clockTimer.setInterval(1000);
    connect(&m_positionTimer, &QTimer::timeout, this, &RunScheduler::PositionTimerTimer);
    connect(&m_clockTimer, &QTimer::timeout, this, &RunScheduler::TimerTimer);
}

RunScheduler::~RunScheduler()
{
    // The slots are children of this object; their tools die with them.
    m_positionTimer.stop();
    m_clockTimer.stop();
}

// The slot tells the verifier where each job stands; the verifier checks the
// decoded WAV between stages and tells the stall watch what the job writes.
void RunScheduler::watchJobs(TEncoder *slot)
{
    OutputVerifier *verifier = m_verifier;
    slot->setStageCheck([verifier](const EncoderStage &stage, const QStringList &toolLines) {
        return verifier->checkStage(stage, toolLines);
    });
    slot->setFinishGate([verifier](const EncoderStage &stage, TEncoder::GateAnswer answer) {
        verifier->finishGate(stage, std::move(answer));
    });
    slot->setActivityProbe(
        [verifier](const EncoderStage &stage) { return verifier->activity(stage); });
    connect(slot, &TEncoder::stageStarted, verifier,
            [verifier, slot](int index) { verifier->stageStarting(slot->stage(index)); });
    connect(slot, &TEncoder::jobStageFailed, verifier, &OutputVerifier::stageFailed);
    connect(slot, &TEncoder::jobEnded, verifier, &OutputVerifier::jobEnded);
}

void RunScheduler::setTimerIntervals(int positionMs, int clockMs)
{
    m_positionTimer.setInterval(positionMs);
    m_clockTimer.setInterval(clockMs);
}

void RunScheduler::setStopGraceMs(int ms)
{
    m_stopGraceMs = ms;
    for (TEncoder *slot : m_slots)
        slot->setStopGraceMs(ms);
    m_mergeSlot->setStopGraceMs(ms);
}

void RunScheduler::setServeWindow(bool serve)
{
    m_starter->setSpread(serve);
}

// Between the large pieces of a launch (building, the command log, the rest)
// the window repaints; its input waits, as the run is not ready for it yet.
void RunScheduler::serveWindow()
{
    if (m_starter->spread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TEncoder *RunScheduler::slot(int number) const
{
    return number >= 1 && number <= SlotCount ? m_slots.at(size_t(number - 1)) : nullptr;
}

QString RunScheduler::title() const
{
    return ApplicationTitle();
}

void RunScheduler::writeMain(const QString &line)
{
    if (m_log)
        m_log->writeLog(LogChannel::Main, line);
}

// --- Start ---

bool RunScheduler::failStart(const QString &message)
{
    if (m_prompt)
        m_prompt->message(QStringLiteral("Error"), message, UserPrompt::Icon::Error);
    return false;
}

bool RunScheduler::checkStart(const RunSettings &s, JobBuilder &builder)
{
    if (builder.entryCount() <= 0)
        return failStart(AddFilesFirstMessage);
    const bool merge = s.method == RunMethod::MergeAudio;
    if (merge && (!m_mergePlan || !m_mergePlan->chooseOutput()))
        return false;
    // The temporary folder is made one level deep; the output folder with
    // every missing parent (a fresh home may lack the documents folder).
    // Each failure names the folder and the system's reason.
    if (!QFileInfo(s.tempFolder).isDir()) {
        const QString reason = makeFolder(s.tempFolder, false);
        if (!reason.isEmpty())
            return failStart(QStringLiteral("Cannot find and create temp folder ") +
                             QDir::cleanPath(s.tempFolder) +
                             QStringLiteral(": ") + reason);
    }
    // A build-only run (a dry run) makes and needs no output folder.
    const bool needsOutputFolder = !s.sameAsSource && !s.buildOnly;
    if (needsOutputFolder && !QFileInfo::exists(s.outputFolder)) {
        const QString reason = makeFolder(s.outputFolder, true);
        if (!reason.isEmpty())
            return failStart(QStringLiteral("Cannot create output folder ") +
                             QDir::cleanPath(s.outputFolder) +
                             QStringLiteral(": ") + reason);
    }
    if (s.codec == etNeroAAC && !QFileInfo::exists(s.neroEncoderPath))
        return failStart(QStringLiteral(
            "Cannot find neroaacenc. Please download it and place it in program folder."));
    // A file in the output folder's place is no folder to write into.
    if (needsOutputFolder && !QFileInfo(s.outputFolder).isDir())
        return failStart(QStringLiteral("Output folder does not exist!"));
    return true;
}

void RunScheduler::resetRun()
{
    m_starter->cancel();
    m_summary.clear();
    Q_EMIT summaryChanged();
    m_elapsed = 0;
    for (TEncoder *slot : m_slots)
        slot->Reset();
    m_mergeSlot->Reset();
    m_run.clear();
    m_verifier->reset(&m_run);
    m_totalSteps = 0;
    m_position = 0;
    m_builder = nullptr;
    m_nextEntry = 0;
    Q_EMIT previewStopRequested();
}

bool RunScheduler::Start(const RunSettings &settings, JobBuilder &builder)
{
    return startOnce(settings, builder, true);
}

bool RunScheduler::StartConversion(const RunSettings &settings, JobBuilder &builder)
{
    return startOnce(settings, builder, false);
}

// Starting lets pending events run (the temporary folder is cleaned, the
// jobs are built) before and while the state leaves Idle: a second start
// delivered then (a double click, Enter held) is refused.
bool RunScheduler::startOnce(const RunSettings &settings, JobBuilder &builder, bool check)
{
    if (m_state != RunState::Idle || m_starting)
        return false;
    const QScopedValueRollback<bool> starting(m_starting, true);
    if (check && !checkStart(settings, builder))
        return false;
    return convert(settings, builder);
}

bool RunScheduler::convert(const RunSettings &settings, JobBuilder &builder)
{
    m_settings = settings;
    resetRun();
    const bool merge = settings.method == RunMethod::MergeAudio;
    if (merge && m_mergePlan)
        m_mergePlan->resetMerge(settings.tempFolder);
    CleanTempFolder(false);

    const int entries = builder.entryCount();
    if (entries <= 0)
        return failStart(noCommandsMessage());
    m_processCount = qMin(qBound(0, settings.processIndex, SlotCount - 1) + 1, entries);
    const int cpus = settings.cpuCount > 0 ? settings.cpuCount : CpuCount();
    if (m_processCount >= cpus) {
        writeMain(QString());
        writeMain(numberOfProcessesWarning());
        writeMain(QString());
    }

    m_progressList->clear();
    m_buildCancelled = false;
    setState(RunState::Building);
    Q_EMIT buildingStarted(entries);
    bool mergeSkipped = false;
    const bool pipelined = settings.pipelined && !settings.buildOnly && !merge;
    try {
        if (pipelined)
            return pipelinedLaunch(builder);
        buildJobs(builder);
        serveWindow();
        writePackageLine();
        if (merge && m_mergePlan && m_log)
            mergeSkipped = !m_mergePlan->finishBuild(*m_mergeSlot, m_run, *m_log);
        writeCommandCounts();
    } catch (const std::exception &error) {
        Q_EMIT buildingFinished();
        setCaption(QStringLiteral("0% [") + title() + QLatin1Char(']'));
        setState(RunState::Idle);
        return failStart(QString::fromLocal8Bit(error.what()));
    }
    Q_EMIT buildingFinished();
    setCaption(QStringLiteral("0% [") + title() + QLatin1Char(']'));
    if (m_buildCancelled) {
        writeMain(BuildStoppedLine);
        setState(RunState::Idle);
        return false;
    }
    serveWindow();
    writeCommandLog();
    serveWindow();
    m_verifier->reset(&m_run);

    m_totalSteps = builtSteps();
    if (m_totalSteps == 0 || mergeSkipped) {
        setState(RunState::Idle);
        return failStart(noCommandsMessage());
    }
    writeSummary();
    if (settings.buildOnly) {
        setState(RunState::Idle);
        return true;
    }
    // A run killed from outside leaves its partial outputs to the next start.
    writeJournal(0);
    serveWindow();
    launchSlots();
    return true;
}

void RunScheduler::buildJobs(JobBuilder &builder)
{
    const int entries = builder.entryCount();
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (int i = 0; i < entries; ++i) {
        Q_EMIT buildingProgress(i);
        // The window repaints and takes a cancel every few milliseconds, not
        // after every entry: a pass through the event loop costs more than
        // building a job.
        if (i == 0 || sinceEvents.elapsed() >= 15) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        if (m_buildCancelled)
            return;
        buildEntry(builder, i);
    }
}

void RunScheduler::buildEntry(JobBuilder &builder, int entryIndex)
{
    const int number = entryIndex % m_processCount + 1;
    builder.buildJob(entryIndex, number, *slot(number), m_run);
}

int RunScheduler::builtSteps() const
{
    int steps = 0;
    for (TEncoder *slot : m_slots)
        steps += slot->CommandCount();
    return steps;
}

// Builds until the first entry that gives stages, then starts the slots and
// builds the rest from the event loop (buildMore). When no entry gives a
// stage the run ends as one built in full would.
bool RunScheduler::pipelinedLaunch(JobBuilder &builder)
{
    m_builder = &builder;
    m_nextEntry = 0;
    return launchWhenBuilt();
}

// While the builder's entries still come in and none gave a stage yet, the
// run stays in Building until entriesAdded brings more (or a cancel).
bool RunScheduler::launchWhenBuilt()
{
    {
        const QScopedValueRollback<bool> building(m_building, true);
        while (!m_buildCancelled && builtSteps() == 0 && canBuildNext())
            buildEntry(*m_builder, m_nextEntry++);
    }
    const bool allBuilt =
        m_builder->entriesComplete() && m_nextEntry >= m_builder->entryCount();
    if (builtSteps() == 0 && !allBuilt && !m_buildCancelled)
        return true;
    Q_EMIT buildingFinished();
    setCaption(QStringLiteral("0% [") + title() + QLatin1Char(']'));
    if (m_buildCancelled) {
        m_builder = nullptr;
        writeMain(BuildStoppedLine);
        setState(RunState::Idle);
        return false;
    }
    writePackageLine();
    m_totalSteps = builtSteps();
    if (m_totalSteps == 0) {
        m_builder = nullptr;
        writeCommandCounts();
        writeCommandLog();
        setState(RunState::Idle);
        return failStart(noCommandsMessage());
    }
    m_verifier->reset(&m_run);
    writeSummary();
    writeJournal(0);
    if (!allBuilt)
        m_buildTimer.start();
    else
        endPipelinedBuild();
    launchSlots();
    return true;
}

// The run journal: written whole at the launch (firstJob 0), then appended
// to as jobs are built. A journal that cannot be written is said once.
void RunScheduler::writeJournal(int firstJob)
{
    if (firstJob == 0)
        m_journalFailed = false;
    else if (m_journalFailed)
        return;
    const bool written = firstJob == 0 ? WriteRunJournal(m_settings.tempFolder, m_run)
                                       : AppendRunJournal(m_settings.tempFolder, m_run, firstJob);
    if (written)
        return;
    m_journalFailed = true;
    writeMain(QStringLiteral("Could not write the run journal in ") + m_settings.tempFolder);
}

bool RunScheduler::canBuildNext()
{
    return m_nextEntry < m_builder->entryCount() && m_builder->readyToBuild(m_nextEntry);
}

void RunScheduler::entriesAdded()
{
    if (!m_builder || m_building)
        return;
    if (m_state == RunState::Running) {
        m_buildTimer.start();
        return;
    }
    if (m_state != RunState::Building || m_starting)
        return;
    try {
        launchWhenBuilt();
    } catch (const std::exception &error) {
        m_builder = nullptr;
        Q_EMIT buildingFinished();
        setCaption(QStringLiteral("0% [") + title() + QLatin1Char(']'));
        setState(RunState::Idle);
        failStart(QString::fromLocal8Bit(error.what()));
    }
}

// One pass of pipelined building: a few milliseconds of entries, then the
// slots that ran out of stages go on with their new ones. Once it has built
// every entry there is, it waits for entriesAdded.
void RunScheduler::buildMore()
{
    if (!m_builder || m_state != RunState::Running) {
        m_buildTimer.stop();
        return;
    }
    if (m_building)
        return;
    // A build may run an event loop of its own (a picture probe): the
    // timer must not fire into it again and again.
    m_buildTimer.stop();
    const int firstNewJob = int(m_run.jobs.size());
    const int firstEntry = m_nextEntry;
    bool failed = false;
    QElapsedTimer pass;
    pass.start();
    try {
        const QScopedValueRollback<bool> building(m_building, true);
        while (pass.elapsed() < 10 && canBuildNext())
            buildEntry(*m_builder, m_nextEntry++);
    } catch (const std::exception &error) {
        // The jobs built so far run to their end; nothing more is built.
        writeMain(QStringLiteral("Building the jobs stopped: ") +
                  QString::fromLocal8Bit(error.what()));
        failed = true;
    }
    const bool allBuilt = m_builder->entriesComplete() && m_nextEntry >= m_builder->entryCount();
    if (m_nextEntry == firstEntry && !failed && !allBuilt)
        return; // nothing to build until entriesAdded
    writeJournal(firstNewJob);
    m_totalSteps = builtSteps();
    CountStep(0);
    for (int number = 1; number <= m_processCount; ++number)
        slot(number)->StartNext();
    if (failed || allBuilt)
        endPipelinedBuild();
    else if (canBuildNext())
        m_buildTimer.start();
}

void RunScheduler::endPipelinedBuild()
{
    m_buildTimer.stop();
    m_builder = nullptr;
    writeCommandCounts();
    writeCommandLog();
    endRunWhenDone();
}

void RunScheduler::writePackageLine()
{
    writeMain(title() + QStringLiteral(" package is ") + QString::number(QT_POINTER_SIZE * 8) +
              QStringLiteral("bit."));
}

void RunScheduler::writeCommandCounts()
{
    writeMain(QString());
    writeMain(QStringLiteral("Number of commands per process are as follows:"));
    for (int number = 1; number <= SlotCount; ++number) {
        writeMain(QStringLiteral("Encoder") + QString::number(number) + QStringLiteral(": ") +
                  QString::number(slot(number)->CommandCount()));
    }
    writeMain(QString());
}

void RunScheduler::writeCommandLog()
{
    if (!m_log)
        return;
    // One write for the whole block: a run of thousands of jobs has tens of
    // thousands of lines.
    QStringList lines;
    if (!m_settings.doNotKeepLogs) {
        writeMain(QStringLiteral("Writing commands to logs"));
        for (int number = 1; number <= SlotCount; ++number) {
            const TEncoder *encoder = slot(number);
            if (encoder->CommandCount() == 0)
                continue;
            lines.append(QStringLiteral("Encoder") + QString::number(number) +
                         QStringLiteral(" commands:"));
            for (int i = 0; i < encoder->CommandCount(); ++i)
                lines.append(QStringLiteral("  ") + encoder->stage(i).arguments);
        }
        if (m_settings.method == RunMethod::MergeAudio) {
            lines.append(QStringLiteral("Merging commands: "));
            for (int i = 0; i < m_mergeSlot->CommandCount(); ++i)
                lines.append(QStringLiteral("  ") + m_mergeSlot->stage(i).arguments);
        }
    }
    lines.append(LogEndLine());
    lines.append(QString());
    m_log->writeLines(LogChannel::Command, lines);
}

void RunScheduler::writeSummary()
{
    m_summary = BuildSettingsSummary(m_settings.summary, qBound(0, m_settings.processIndex,
                                                                SlotCount - 1) + 1,
                                     m_settings.sameAsSource, m_settings.method);
    Q_EMIT summaryChanged();
    writeMain(QString());
    writeMain(QStringLiteral("----Encoding Summary----"));
    for (const QString &line : SummaryLogLines(m_summary))
        writeMain(line);
    writeMain(QStringLiteral("Temp: ") + m_settings.tempFolder);
    writeMain(m_settings.sameAsSource ? QStringLiteral("Output: Same as source")
                                      : QStringLiteral("Output: ") + m_settings.outputFolder);
    writeMain(QStringLiteral("----Encoding Summary----"));
    writeMain(QString());
}

void RunScheduler::launchSlots()
{
    setState(RunState::Running);
    Q_EMIT runViewEntered();
    setTotalProgressLabel(QStringLiteral("0% 0 steps of ") + QString::number(m_totalSteps) +
                          QStringLiteral(" total steps so far"));
    setPosition(0);
    // The tools' output goes to files in the run's temporary folder, so a
    // tool that prints without end never fills the memory.
    const QString spool = QDir(m_settings.tempFolder).filePath(QStringLiteral("output-slot%1.txt"));
    for (int number = 1; number <= SlotCount; ++number) {
        slot(number)->setStallTimeoutMs(m_settings.stallTimeoutMs);
        if (number <= m_processCount)
            slot(number)->Capture().setSpoolFile(spool.arg(number));
    }
    m_mergeSlot->Capture().setSpoolFile(spool.arg(QStringLiteral("-merge")));
    QList<TEncoder *> starting;
    for (int number = 1; number <= m_processCount; ++number)
        starting.append(slot(number));
    m_starter->start(starting);
    m_positionTimer.start();
    m_clockTimer.start();
    if (m_taskbar)
        m_taskbar->setState(TaskbarProgress::State::Normal);
}

// --- progress ---

void RunScheduler::CountStep(int steps)
{
    setPosition(qMin(m_position + steps, m_totalSteps));
    const int percent = m_totalSteps > 0 ? m_position * 100 / m_totalSteps : 0;
    setTotalProgressLabel(QString::number(percent) + QStringLiteral("% ") +
                          QString::number(m_position) + QStringLiteral(" steps of ") +
                          QString::number(m_totalSteps) + QStringLiteral(" total steps so far"));
}

QString RunScheduler::percentCaption() const
{
    const int percent = m_totalSteps > 0 ? m_position * 100 / m_totalSteps : 0;
    return QString::number(percent) + QStringLiteral("% [") + title() + QLatin1Char(']');
}

void RunScheduler::PositionTimerTimer()
{
    setCaption(percentCaption());
    if (m_taskbar)
        m_taskbar->setValue(m_position, m_totalSteps);
    endRunWhenDone();
}

// The run ends when every stage has ended and every output is checked: as
// soon as the last of them happens, not at the display's next tick.
void RunScheduler::endRunWhenDone()
{
    if (m_state != RunState::Running || m_position != m_totalSteps || m_verifier->busy() ||
        buildingBesideRun())
        return;
    setCaption(percentCaption());
    if (m_taskbar)
        m_taskbar->setValue(m_position, m_totalSteps);
    if (m_settings.method == RunMethod::MergeAudio) {
        m_positionTimer.stop();
        setState(RunState::Merging);
        m_mergeSlot->StartFirst();
        Q_EMIT mergePhaseStarted();
        return;
    }
    CompleteRun();
}

void RunScheduler::TimerTimer()
{
    ++m_elapsed;
    setTimeText(FormatHms(m_elapsed));
}

// --- displayed values ---

void RunScheduler::setState(RunState state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT runStateChanged(state);
}

void RunScheduler::setCaption(const QString &caption)
{
    m_caption = caption;
    Q_EMIT captionChanged(caption);
}

void RunScheduler::setPosition(int position)
{
    m_position = position;
    Q_EMIT totalProgressChanged(m_position, m_totalSteps);
}

void RunScheduler::setTotalProgressLabel(const QString &text)
{
    m_totalProgressLabel = text;
    Q_EMIT totalProgressLabelChanged(text);
}

void RunScheduler::setTimeText(const QString &text)
{
    m_timeText = text;
    Q_EMIT timeTextChanged(text);
}

void RunScheduler::CleanTempFolder(bool includeRipStage)
{
    ::CleanTempFolder(m_settings.tempFolder, m_settings.programFolder, includeRipStage, m_log);
}
