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
    // At least two checks can run side by side, even where idealThreadCount answers 1.
    m_pool.setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
}

OutputVerifier::~OutputVerifier()
{
    // No check may deliver into a destroyed verifier.
    m_pool.waitForDone();
    m_measurePool.waitForDone();
}

void OutputVerifier::reset(RunData *run)
{
    // Checks started before this point carry the old number, so deliver drops them. That is why
    // m_pending can restart at 0 without late results counting it below zero.
    ++m_generation;
    m_pending = 0;
    m_run = run;
    m_watch = QVector<Watch>(run ? run->jobs.size() : 0);
}

bool OutputVerifier::knowsJob(int job)
{
    if (!m_run || job < 0 || job >= m_run->jobs.size())
        return false;
    // Resizing may move the entries, so callers take their reference into m_watch only after this
    // call. Evidence already gathered is kept.
    if (m_watch.size() < m_run->jobs.size())
        m_watch.resize(m_run->jobs.size());
    return true;
}

void OutputVerifier::stageStarting(const EncoderStage &stage)
{
    if (!knowsJob(stage.job))
        return;
    Watch &watch = m_watch[stage.job];
    if (watch.startedMs < 0) {
        watch.startedMs = QDateTime::currentMSecsSinceEpoch();
        measureSource(stage.job);
    }
    keepExactSamplesFile(stage);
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
    takeSourceLength(stage.job);
    const WavFrames wav = MeasureWavFrames(record.decodedWav);
    const QString problem = CheckDecodedWav(wav, record.expectedMs);
    if (!problem.isEmpty())
        return problem;
    record.decodedFrames = wav.frames;
    record.decodedRate = wav.sampleRate;
    if (record.lengthFromDecode && record.expectedMs < 0)
        record.expectedMs = wav.frames * 1000 / wav.sampleRate;
    return QString();
}

// A job whose decoded WAV is checked needs its source's length when its
// decode ends: it is measured from the source's packets meanwhile. Other
// jobs' sources are measured by their output's check, where a decode of the
// source for its samples may give the length too.
void OutputVerifier::measureSource(int job)
{
    const JobRecord &record = m_run->jobs.at(job);
    if (!record.lengthFromSource || record.sourceMeasured || record.decodedWav.isEmpty())
        return;
    auto promise = std::make_shared<std::promise<SourceLength>>();
    m_watch[job].sourceLength = promise->get_future().share();
    m_measurePool.start([promise, record] { promise->set_value(MeasureSourceLength(record)); });
}

// The measured length becomes the job's expected one (waiting for the
// measure if it is still reading: the decode it ran beside reads and
// decodes the same file, so it has almost always ended).
void OutputVerifier::takeSourceLength(int job)
{
    Watch &watch = m_watch[job];
    if (!watch.sourceLength.valid())
        return;
    const SourceLength length = watch.sourceLength.get();
    watch.sourceLength = {};
    const QString note = ApplySourceLength(m_run->jobs[job], length);
    if (!note.isEmpty() && m_log)
        m_log->writeLog(LogChannel::Main, note);
}

// The file whose samples the output must hold is opened before the stage
// whose end deletes it (the temporary WAV its encoder reads): the check
// after the job reads it through the open file.
void OutputVerifier::keepExactSamplesFile(const EncoderStage &stage)
{
    const JobRecord &record = m_run->jobs.at(stage.job);
    Watch &watch = m_watch[stage.job];
    if (record.exactSamplesOf.isEmpty() || watch.exactSamplesFile ||
        !stage.tempFiles.split(TempFileSeparator).contains(record.exactSamplesOf))
        return;
    auto file = std::make_shared<const HeldFile>(record.exactSamplesOf);
    if (file->isOpen())
        watch.exactSamplesFile = std::move(file);
}

// Sums the sizes of the job's files on disk; a file that does not exist yet adds 0, and an unknown
// job gives -1. It tests the range itself because knowsJob may resize m_watch and so cannot be
// const.
qint64 OutputVerifier::activity(const EncoderStage &stage) const
{
    if (!m_run || stage.job < 0 || stage.job >= m_run->jobs.size())
        return -1;
    const JobRecord &record = m_run->jobs.at(stage.job);
    qint64 total = QFileInfo(record.intermediatePath).size();
    for (const QString &path : record.tempFiles.split(TempFileSeparator, Qt::SkipEmptyParts))
        total += QFileInfo(path).size();
    // The decoded WAV may already be listed among the temporary files and must not be counted
    // twice.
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
        // The first failure is kept, since later ones often only follow from it.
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
    takeSourceLength(stage.job);
    OutputCheckInput input;
    input.job = m_run->jobs.at(stage.job);
    input.notBeforeMs = watch.startedMs;
    input.exactSamplesFile = std::move(watch.exactSamplesFile);
    const quint64 generation = m_generation;
    const int job = stage.job;
    ++m_pending;
    m_pool.start([this, generation, job, input, answer = std::move(answer)] {
        const IntermediateCheck check = CheckIntermediate(input);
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
    writeNote(check.verdict.note);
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
    release(job);
    m_watch[job].decided = true;
    removeIntermediate(m_run->jobs.at(job));
    setVerdict(job, OutputVerdict{OutputVerdict::State::Failed, reason});
}

// The lines a check adds for the main log (a source whose header and packets
// disagree on its length, an encoder that keeps fewer bits).
void OutputVerifier::writeNote(const QString &note)
{
    if (!m_log)
        return;
    for (const QString &line : note.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        m_log->writeLog(LogChannel::Main, line);
}

// A job whose verdict is given no longer needs its source's measure (left to
// end on its own, never waited for) nor its held decoded WAV (whose space the
// file system gives back once it is closed).
void OutputVerifier::release(int job)
{
    Watch &watch = m_watch[job];
    watch.sourceLength = {};
    watch.exactSamplesFile.reset();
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
    Watch &watch = m_watch[job];
    const JobRecord &record = m_run->jobs.at(job);
    if (watch.decided) {
        release(job);
        return;
    }
    if (!watch.fatal.isEmpty()) {
        release(job);
        removeIntermediate(record);
        setVerdict(job, OutputVerdict{OutputVerdict::State::Failed, watch.fatal});
        return;
    }
    takeSourceLength(job);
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
    input.exactSamplesFile = std::move(watch.exactSamplesFile);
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
    writeNote(verdict.note);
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
        // A file never written or already renamed is passed over, so the log does not report it as
        // undeletable.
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
