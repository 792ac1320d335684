#include "engine/OutputVerifier.h"

#include "app/LogWriter.h"
#include "common/PathExtensions.h"
#include "engine/RunInterfaces.h"
#include "engine/WavLength.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

OutputVerifier::OutputVerifier(LogWriter *log, QObject *parent) : QObject(parent), m_log(log)
{
    m_pool.setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
}

OutputVerifier::~OutputVerifier()
{
    // No check may deliver into a destroyed verifier.
    m_pool.waitForDone();
}

void OutputVerifier::reset(RunData *run)
{
    ++m_generation;
    m_pending = 0;
    m_run = run;
    m_watch = QVector<Watch>(run ? run->jobs.size() : 0);
}

bool OutputVerifier::knowsJob(int job)
{
    if (!m_run || job < 0 || job >= m_run->jobs.size())
        return false;
    if (m_watch.size() < m_run->jobs.size())
        m_watch.resize(m_run->jobs.size());
    return true;
}

void OutputVerifier::stageStarting(const EncoderStage &stage)
{
    if (!knowsJob(stage.job))
        return;
    Watch &watch = m_watch[stage.job];
    if (watch.startedMs < 0)
        watch.startedMs = QDateTime::currentMSecsSinceEpoch();
}

QString OutputVerifier::checkStage(const EncoderStage &stage, const QStringList &toolLines)
{
    if (knowsJob(stage.job) && StageRoleOf(stage) == StageRole::Finish) {
        m_watch[stage.job].renameLines = toolLines;
        return QString();
    }
    // The decode stage is ffmpeg's, or flac's for a FLAC source.
    if (!knowsJob(stage.job) || (stage.kind != etFFMpeg && stage.kind != etFLAC) ||
        stage.label != QLatin1String("Decoding"))
        return QString();
    JobRecord &record = m_run->jobs[stage.job];
    if (record.decodedWav.isEmpty())
        return QString();
    const WavFrames wav = MeasureWavFrames(record.decodedWav);
    const QString problem = CheckDecodedWav(wav, record.expectedMs);
    if (!problem.isEmpty())
        return problem;
    record.decodedFrames = wav.frames;
    record.decodedRate = wav.sampleRate;
    if (record.lengthFromDecode)
        record.expectedMs = wav.frames * 1000 / wav.sampleRate;
    return QString();
}

qint64 OutputVerifier::activity(const EncoderStage &stage) const
{
    if (!m_run || stage.job < 0 || stage.job >= m_run->jobs.size())
        return -1;
    const JobRecord &record = m_run->jobs.at(stage.job);
    qint64 total = QFileInfo(record.intermediatePath).size();
    for (const QString &path : record.tempFiles.split(TempFileSeparator, Qt::SkipEmptyParts))
        total += QFileInfo(path).size();
    if (!record.decodedWav.isEmpty() && !record.tempFiles.contains(record.decodedWav))
        total += QFileInfo(record.decodedWav).size();
    return total;
}

void OutputVerifier::stageFailed(int job, const QString &label, const QString &detail, bool fatal)
{
    if (!knowsJob(job))
        return;
    Watch &watch = m_watch[job];
    if (fatal) {
        if (watch.fatal.isEmpty())
            watch.fatal = label + QStringLiteral(" failed: ") + detail;
        return;
    }
    const QString what = label.compare(QLatin1String("ReplayGain"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("its ReplayGain values could not be written: ")
                             : QStringLiteral("its tags could not be written: ");
    if (watch.decorate.isEmpty())
        watch.decorate = QStringLiteral("converted, but ") + what + detail;
}

void OutputVerifier::finishGate(const EncoderStage &stage,
                                std::function<void(const QString &)> answer)
{
    if (!knowsJob(stage.job)) {
        answer(QString());
        return;
    }
    Watch &watch = m_watch[stage.job];
    if (watch.decided) {
        answer(m_run->jobs.at(stage.job).verdict.reason);
        return;
    }
    // Audio whose tags or ReplayGain values are missing is no result: it is
    // not published either.
    if (!watch.decorate.isEmpty()) {
        refuse(stage.job, watch.decorate);
        answer(watch.decorate);
        return;
    }
    const JobRecord record = m_run->jobs.at(stage.job);
    const quint64 generation = m_generation;
    const int job = stage.job;
    ++m_pending;
    m_pool.start([this, generation, job, record, answer = std::move(answer)] {
        const IntermediateCheck check = CheckIntermediate(record);
        QMetaObject::invokeMethod(
            this,
            [this, generation, job, check, answer] { deliverGate(generation, job, check, answer); },
            Qt::QueuedConnection);
    });
}

void OutputVerifier::deliverGate(quint64 generation, int job, const IntermediateCheck &check,
                                 const std::function<void(const QString &)> &answer)
{
    if (generation != m_generation || !knowsJob(job)) {
        answer(QStringLiteral("the run ended before its output was checked"));
        return;
    }
    Watch &watch = m_watch[job];
    if (check.verdict.state == OutputVerdict::State::Verified) {
        watch.passedGate = true;
        watch.verified = check.identity;
        answer(QString());
    } else {
        refuse(job, check.verdict.reason);
        answer(check.verdict.reason);
    }
    checkDone();
}

// A job's output that is not published: its files go, its verdict says why.
void OutputVerifier::refuse(int job, const QString &reason)
{
    m_watch[job].decided = true;
    removeIntermediate(m_run->jobs.at(job));
    setVerdict(job, OutputVerdict{OutputVerdict::State::Failed, reason});
}

void OutputVerifier::checkDone()
{
    if (--m_pending == 0)
        Q_EMIT checksDone();
}

void OutputVerifier::jobEnded(int job)
{
    if (!knowsJob(job))
        return;
    const Watch &watch = m_watch.at(job);
    const JobRecord &record = m_run->jobs.at(job);
    if (watch.decided)
        return;
    if (!watch.fatal.isEmpty()) {
        removeIntermediate(record);
        setVerdict(job, OutputVerdict{OutputVerdict::State::Failed, watch.fatal});
        return;
    }
    const quint64 generation = m_generation;
    ++m_pending;
    if (watch.passedGate) {
        const FileIdentity verified = watch.verified;
        const RenameOutcome rename = ReadRenameOutcome(watch.renameLines, record);
        m_pool.start([this, generation, job, record, verified, rename] {
            const PublishedOutput published = ConfirmPublished(record, verified, rename);
            QMetaObject::invokeMethod(
                this,
                [this, generation, job, published] {
                    deliverPublished(generation, job, published);
                },
                Qt::QueuedConnection);
        });
        return;
    }
    OutputCheckInput input;
    input.job = record;
    input.notBeforeMs = watch.startedMs;
    m_pool.start([this, generation, job, input] {
        const OutputVerdict verdict = CheckOutput(input);
        QMetaObject::invokeMethod(
            this, [this, generation, job, verdict] { deliver(generation, job, verdict); },
            Qt::QueuedConnection);
    });
}

void OutputVerifier::deliver(quint64 generation, int job, const OutputVerdict &verdict)
{
    if (generation != m_generation || !knowsJob(job))
        return;
    const QString &decorate = m_watch.at(job).decorate;
    if (verdict.state == OutputVerdict::State::Verified && !decorate.isEmpty())
        setVerdict(job, OutputVerdict{OutputVerdict::State::Failed, decorate, true});
    else
        setVerdict(job, verdict);
    checkDone();
}

void OutputVerifier::deliverPublished(quint64 generation, int job, const PublishedOutput &published)
{
    if (generation != m_generation || !knowsJob(job))
        return;
    if (!published.path.isEmpty())
        publishAt(job, published.path);
    setVerdict(job, published.verdict);
    checkDone();
}

// The output's real path replaces the planned one wherever the run names it
// (the verdict, the summary, the compression report): the rename may have
// taken another index when a file of the planned name turned up meanwhile.
void OutputVerifier::publishAt(int job, const QString &path)
{
    JobRecord &record = m_run->jobs[job];
    if (record.finalPath == path)
        return;
    if (m_log) {
        m_log->writeLog(LogChannel::Main,
                        record.finalPath +
                            QStringLiteral(" was taken during the run; the output is ") + path);
    }
    for (TCompressionFileNamesPair &pair : m_run->compressionPairs) {
        if (pair.OutputPath == record.finalPath && pair.SourcePath == record.source)
            pair.OutputPath = path;
    }
    record.finalPath = path;
}

void OutputVerifier::setVerdict(int job, const OutputVerdict &verdict)
{
    m_run->jobs[job].verdict = verdict;
}

void OutputVerifier::removePartialOutputs()
{
    if (!m_run)
        return;
    for (const JobRecord &record : std::as_const(m_run->jobs)) {
        if (record.verdict.state == OutputVerdict::State::Pending)
            removeIntermediate(record);
    }
}


// What a failed job's tools left under the intermediate name (a half-written
// file, a correction file beside it) never stays in the output folder.
void OutputVerifier::removeIntermediate(const JobRecord &record)
{
    QStringList paths{record.intermediatePath};
    for (const QString &extension : record.companionExtensions)
        paths.append(CompanionPath(record.intermediatePath, extension));
    for (const QString &path : std::as_const(paths)) {
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        const bool removed = QFile::remove(path);
        if (m_log) {
            m_log->writeLog(LogChannel::Deletion,
                            (removed ? QStringLiteral("Deleted: ")
                                     : QStringLiteral("Can't delete: ")) +
                                path);
        }
    }
}
