#include "extras/MergeRunner.h"

#include "app/LogWriter.h"
#include "common/Debug.h"
#include "common/PathExtensions.h"
#include "builders/ExistingFileIndex.h"
#include "engine/OutputCheck.h"
#include "engine/RunInterfaces.h"
#include "engine/RunScheduler.h"
#include "engine/UnitEncoder.h"
#include "extras/MergeMode.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

int MergeTotalPercent(int done, int count, int current)
{
    if (count <= 0)
        return 0;
    return done * 100 / count + current / count;
}

MergeRunner::MergeRunner(RunScheduler &scheduler, LogWriter *log, QObject *parent)
    : QObject(parent), m_scheduler(scheduler), m_log(log)
{
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &MergeRunner::MergeTimerTimer);
    connect(&scheduler, &RunScheduler::mergePhaseStarted, this, &MergeRunner::onMergePhaseStarted);
    connect(&scheduler, &RunScheduler::runStopped, this, &MergeRunner::onStopped);
    // A new run starts with nothing written.
    connect(&scheduler, &RunScheduler::runStateChanged, this, [this](RunScheduler::RunState state) {
        if (state == RunScheduler::RunState::Building) {
            ++m_generation;
            m_writerStartedMs = -1;
            m_mergeStartedMs = -1;
            m_finishing = false;
            m_phase = Phase::Writing;
        }
    });
    TEncoder *slot = scheduler.mergeSlot();
    connect(slot, &TEncoder::stageStarted, this, &MergeRunner::onStageStarted);
    connect(slot, &TEncoder::jobStageFailed, this, &MergeRunner::onStageFailed);
    // The merge ends when its last stage does, not at the timer's next tick.
    connect(slot, &TEncoder::finished, this, [this] {
        if (m_timer.isActive())
            MergeTimerTimer();
    }, Qt::QueuedConnection);
}

MergeRunner::~MergeRunner()
{
    ++m_generation;
    m_checkPool.waitForDone();
}

int MergeRunner::jobIndex() const
{
    return m_mode ? m_mode->job().job : -1;
}

// The merge slot's stages, the rename stage that follows a verified merge
// counted before it is added.
int MergeRunner::stageCount() const
{
    const int n = m_scheduler.mergeSlot()->CommandCount();
    return m_phase == Phase::Writing && jobIndex() >= 0 ? n + 1 : n;
}

void MergeRunner::onMergePhaseStarted()
{
    ++m_generation;
    m_finishing = false;
    m_fatal.clear();
    m_decorate.clear();
    m_phase = Phase::Writing;
    m_checked = FileIdentity();
    Q_EMIT mergeStarted();
    m_timer.start();
    // A merge slot that ended at once still finishes through the timer.
}

void MergeRunner::onStageStarted(int index)
{
    if (index == 0)
        m_mergeStartedMs = QDateTime::currentMSecsSinceEpoch();
    if (m_mode && index == m_mode->job().writerStage)
        m_writerStartedMs = QDateTime::currentMSecsSinceEpoch();
}

void MergeRunner::onStageFailed(int job, const QString &label, const QString &detail, bool fatal)
{
    if (job != jobIndex())
        return;
    if (fatal) {
        if (m_fatal.isEmpty())
            m_fatal = label + QStringLiteral(" failed: ") + detail;
        // A failed join, encode or rename leaves no half-written file behind.
        removeHalfWritten();
        return;
    }
    if (m_decorate.isEmpty())
        m_decorate = QStringLiteral("converted, but its tags could not be written: ") + detail;
}

void MergeRunner::MergeTimerTimer()
{
    if (m_finishing)
        return;
    TEncoder *slot = m_scheduler.mergeSlot();
    const int n = stageCount();
    const bool done = slot->State() == TEncoder::StateDone || slot->CommandCount() == 0;
    const int d = qBound(0, done ? slot->CommandCount() : slot->CurrentIndex(), n);
    const int a = done ? 100 : slot->Progress();
    const int total = MergeTotalPercent(d, n, done ? 0 : a);
    const QString caption =
        QString::number(total) + QStringLiteral("% [") + ApplicationTitle() + QLatin1Char(']');
    Q_EMIT captionChanged(caption);
    Q_EMIT progressChanged(total, (done ? QStringLiteral("Merging") : slot->CurrentLabel()) +
                                      QStringLiteral(" (") + QString::number(a) +
                                      QStringLiteral("%)"));
    if (m_taskbar)
        m_taskbar->setValue(total, 100);
    if (done)
        finish();
}

// The merge slot has run out of stages: after the merge's own stages the
// intermediate file is checked; after the rename, its result is the verdict.
void MergeRunner::finish()
{
    m_timer.stop();
    m_finishing = true;
    const int job = jobIndex();
    RunData &run = m_scheduler.runData();
    if (job < 0 || job >= run.jobs.size()) {
        m_scheduler.CompleteRun();
        return;
    }
    if (!m_fatal.isEmpty()) {
        deliver(m_generation, OutputVerdict{OutputVerdict::State::Failed, m_fatal});
        return;
    }
    if (m_phase == Phase::Publishing) {
        deliver(m_generation, published());
        return;
    }
    // Audio without the tags asked for is no result to publish either.
    if (!m_decorate.isEmpty()) {
        deliver(m_generation, OutputVerdict{OutputVerdict::State::Failed, m_decorate});
        return;
    }
    checkIntermediate();
}

// The check of the intermediate file, as of an output at that path.
void MergeRunner::checkIntermediate()
{
    const JobRecord &record = m_scheduler.runData().jobs.at(jobIndex());
    OutputCheckInput input;
    input.job = record;
    input.job.finalPath = record.intermediatePath;
    input.notBeforeMs = m_mergeStartedMs >= 0 ? m_mergeStartedMs : m_writerStartedMs;
    const quint64 generation = m_generation;
    // Decoding a long merged file takes a while: off the GUI thread.
    m_checkPool.start([this, generation, input] {
        const OutputVerdict verdict = CheckOutput(input);
        QMetaObject::invokeMethod(
            this, [this, generation, verdict] { deliver(generation, verdict); },
            Qt::QueuedConnection);
    });
}

void MergeRunner::deliver(quint64 generation, const OutputVerdict &verdict)
{
    if (generation != m_generation || !m_finishing)
        return;
    m_finishing = false;
    if (m_phase == Phase::Writing && verdict.state == OutputVerdict::State::Verified) {
        publish();
        return;
    }
    RunData &run = m_scheduler.runData();
    const int job = jobIndex();
    if (job >= 0 && job < run.jobs.size()) {
        run.jobs[job].verdict = verdict;
        if (verdict.state != OutputVerdict::State::Verified)
            removeHalfWritten();
    }
    if (m_scheduler.state() == RunScheduler::RunState::Merging)
        m_scheduler.CompleteRun();
}

// The verified intermediate file goes to its final name: the rename stage
// joins the merge slot and runs.
void MergeRunner::publish()
{
    const JobRecord &record = m_scheduler.runData().jobs.at(jobIndex());
    m_phase = Phase::Publishing;
    m_checked = IdentityOf(record.intermediatePath);
    TEncoder *slot = m_scheduler.mergeSlot();
    slot->AddStage(m_mode->job().publishStage);
    m_timer.start();
    slot->StartNext();
}

// Where the rename put the verified file: its final path, or with "Add
// index to new files" the indexed name it took when a file came to the
// final path during the run. Failed when the file is at none of them (with
// "Skip it", a file of that name came during the run and stays).
OutputVerdict MergeRunner::published()
{
    JobRecord &record = m_scheduler.runData().jobs[jobIndex()];
    const QString extension = FileExtension(record.finalPath);
    QString path = record.finalPath;
    // The names the rename tool tries, in its order, while one is taken.
    for (int n = 1; !ExistingOutputName(path, record.companionExtensions).isEmpty(); ++n) {
        if (IdentityOf(path) == m_checked) {
            if (path != record.finalPath && m_log)
                m_log->writeLog(LogChannel::Main, record.finalPath +
                                                      QStringLiteral(" already exists, the merged "
                                                                     "file is ") +
                                                      path);
            record.finalPath = path;
            return OutputVerdict{OutputVerdict::State::Verified, QString()};
        }
        path = IndexedAttempt(path, n, extension);
    }
    return OutputVerdict{OutputVerdict::State::Failed,
                         QStringLiteral("a file of its name came during the run; it was kept and "
                                        "the merged file not renamed")};
}

void MergeRunner::onStopped()
{
    // The scheduler then ends the merge slot's tool and removes what it had
    // half written (the intermediate file; a file at the final path is the
    // user's or a verified merge's and stays).
    m_timer.stop();
    ++m_generation;
    m_finishing = false;
}

// What the merge's tools wrote under the intermediate name, once the merge
// has failed: it never stays in the output folder.
void MergeRunner::removeHalfWritten()
{
    const int job = jobIndex();
    RunData &run = m_scheduler.runData();
    if (job < 0 || job >= run.jobs.size() ||
        run.jobs.at(job).verdict.state == OutputVerdict::State::Verified)
        return;
    const JobRecord &record = run.jobs.at(job);
    QStringList paths{record.intermediatePath};
    for (const QString &extension : record.companionExtensions)
        paths.append(CompanionPath(record.intermediatePath, extension));
    for (const QString &path : std::as_const(paths)) {
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        const bool removed = QFile::remove(path);
        if (m_log)
            m_log->writeLog(LogChannel::Deletion, (removed ? QStringLiteral("Deleted: ")
                                                           : QStringLiteral("Can't delete: ")) +
                                                      path);
    }
}
