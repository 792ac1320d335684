#include "extras/MergeRunner.h"

#include "app/LogWriter.h"
#include "common/Debug.h"
#include "common/PathExtensions.h"
#include "engine/OutputCheck.h"
#include "engine/RunInterfaces.h"
#include "engine/RunScheduler.h"
#include "engine/UnitEncoder.h"
#include "extras/MergeMode.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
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
}

int MergeRunner::jobIndex() const
{
    return m_mode ? m_mode->job().job : -1;
}

void MergeRunner::onMergePhaseStarted()
{
    ++m_generation;
    m_finishing = false;
    m_fatal.clear();
    m_decorate.clear();
    Q_EMIT mergeStarted();
    m_timer.start();
    // A merge slot that ended at once still finishes through the timer.
}

void MergeRunner::onStageStarted(int index)
{
    if (index == 0)
        m_mergeStartedMs = QDateTime::currentMSecsSinceEpoch();
    if (!m_mode || index != m_mode->job().writerStage)
        return;
    m_writerStartedMs = QDateTime::currentMSecsSinceEpoch();
    // From now on the output path holds what this run writes: a stop (or
    // the program closing) removes it as it removes any job's unfinished
    // file, while an existing file the writer never touched stays.
    RunData &run = m_scheduler.runData();
    const int job = jobIndex();
    if (job >= 0 && job < run.jobs.size())
        run.jobs[job].intermediatePath = run.jobs.at(job).finalPath;
}

void MergeRunner::onStageFailed(int job, const QString &label, const QString &detail, bool fatal)
{
    if (job != jobIndex())
        return;
    if (fatal) {
        if (m_fatal.isEmpty())
            m_fatal = label + QStringLiteral(" failed: ") + detail;
        // A failed join or encode leaves no half-written output behind.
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
    const int n = slot->CommandCount();
    const bool done = slot->State() == TEncoder::StateDone || n == 0;
    const int d = done ? n : qBound(0, slot->CurrentIndex(), n);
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

// The merged output's verdict, then the run's completion.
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
    OutputCheckInput input;
    input.job = run.jobs.at(job);
    input.notBeforeMs = m_mergeStartedMs >= 0 ? m_mergeStartedMs : m_writerStartedMs;
    const quint64 generation = m_generation;
    QPointer<MergeRunner> self(this);
    // Decoding a long merged file takes a while: off the GUI thread.
    QThreadPool::globalInstance()->start([self, generation, input] {
        const OutputVerdict verdict = CheckOutput(input);
        if (self) {
            QMetaObject::invokeMethod(
                self, [self, generation, verdict] {
                    if (self)
                        self->deliver(generation, verdict);
                },
                Qt::QueuedConnection);
        }
    });
}

void MergeRunner::deliver(quint64 generation, const OutputVerdict &verdict)
{
    if (generation != m_generation || !m_finishing)
        return;
    m_finishing = false;
    RunData &run = m_scheduler.runData();
    const int job = jobIndex();
    if (job >= 0 && job < run.jobs.size()) {
        OutputVerdict final = verdict;
        if (verdict.state == OutputVerdict::State::Verified && !m_decorate.isEmpty())
            final = OutputVerdict{OutputVerdict::State::Failed, m_decorate};
        run.jobs[job].verdict = final;
    }
    if (m_scheduler.state() == RunScheduler::RunState::Merging)
        m_scheduler.CompleteRun();
}

void MergeRunner::onStopped()
{
    // The scheduler then ends the merge slot's tool and removes what it had
    // half written (see onStageStarted).
    m_timer.stop();
    ++m_generation;
    m_finishing = false;
}

// What the writer stage wrote at the output path before a later stage of
// the merge failed; nothing when it never started (an existing file stays).
void MergeRunner::removeHalfWritten()
{
    const int job = jobIndex();
    RunData &run = m_scheduler.runData();
    if (m_writerStartedMs < 0 || job < 0 || job >= run.jobs.size() ||
        run.jobs.at(job).verdict.state == OutputVerdict::State::Verified)
        return;
    const JobRecord &record = run.jobs.at(job);
    QStringList paths{record.finalPath};
    for (const QString &extension : record.companionExtensions)
        paths.append(CompanionPath(record.finalPath, extension));
    for (const QString &path : std::as_const(paths)) {
        if (!QFileInfo(path).isFile())
            continue;
        const bool removed = QFile::remove(path);
        if (m_log)
            m_log->writeLog(LogChannel::Deletion, (removed ? QStringLiteral("Deleted: ")
                                                           : QStringLiteral("Can't delete: ")) +
                                                      path);
    }
    m_writerStartedMs = -1;
}
