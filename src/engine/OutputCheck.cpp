#include "engine/OutputCheck.h"

#include "engine/AudioContent.h"
#include "engine/MediaLength.h"
#include "engine/WavLength.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Coarse file-system clocks may stamp a write slightly before the moment
// the job started by the program's clock.
constexpr qint64 ClockSlackMs = 1000;

QString seconds(double value)
{
    return QString::number(value, 'f', 1) + QStringLiteral(" s");
}

OutputVerdict failed(const QString &reason)
{
    return OutputVerdict{OutputVerdict::State::Failed, reason};
}

QString writtenByThisRun(const OutputCheckInput &input)
{
    const QString &path = input.job.finalPath;
    if (input.hasRename) {
        if (IdentityOf(path) == input.renamed)
            return QString();
        return QStringLiteral("the file there was not written by this run");
    }
    const QFileInfo info(path);
    if (info.lastModified().toMSecsSinceEpoch() + ClockSlackMs >= input.notBeforeMs)
        return QString();
    return QStringLiteral("the file there is older than this run");
}

QString secondsExact(double value)
{
    return QString::number(value, 'f', 2) + QStringLiteral(" s");
}

bool withinTolerance(double heldSeconds, double expectedSeconds)
{
    const double tolerance = qMax(0.5, expectedSeconds * 0.01);
    return std::abs(heldSeconds - expectedSeconds) <= tolerance &&
           (heldSeconds > 0.0 || expectedSeconds == 0.0);
}

// The file a lossless output must hold the samples of, as libavformat opens
// it: by its path, or by the descriptor kept open since before its deletion.
QString referencePath(const OutputCheckInput &input)
{
    if (input.exactSamplesFile && input.exactSamplesFile->isOpen())
        return input.exactSamplesFile->reopenPath();
    return input.job.exactSamplesOf;
}

// The audio stream of the reference: the entry's chosen one of the source,
// the only one of a WAV.
int referenceStream(const JobRecord &job)
{
    return job.exactSamplesOf == job.source ? job.sourceStream : -1;
}

bool referenceIsWholeSource(const JobRecord &job)
{
    return job.exactSamplesOf == job.source && job.sourceStartMs <= 0 && job.sourceEndMs < 0;
}

// A lossless output holds exactly its reference's samples: as many as its
// decode stage was checked to give (or the reference holds), and the same
// values. Empty when it does, or when the reference cannot be read (the
// length check stands alone then). An output that keeps fewer bits than
// its reference (ffmpeg's AIFF writer keeps 16) is compared at its own
// bits, and *note says so.
QString sampleMismatch(const OutputCheckInput &input, const QString &path,
                       const MeasuredAudio &output, const JobRecord &job, AudioContent &reference,
                       QString *note)
{
    // A lossy source's decode is no fixed set of samples (decoders may
    // differ in their last bits): its output is held to its length only.
    if (reference.ok && !reference.lossless && job.exactSamplesOf == job.source)
        return QString();
    qint64 samples = job.decodedFrames;
    int rate = job.decodedRate;
    if (samples < 0) {
        if (!reference.ok)
            return QString();
        samples = reference.frames;
        rate = reference.sampleRate;
    }
    if (rate != output.sampleRate)
        return QString();
    if (samples != output.samples) {
        return QStringLiteral("holds ") + QString::number(output.samples) +
               QStringLiteral(" samples, the source ") + QString::number(samples);
    }
    if (!reference.ok)
        return QString();
    const AudioContent held = DecodeAudioContent(path);
    if (!held.ok)
        return QStringLiteral("it does not decode: ") + held.error;
    if (held.bits > 0 && reference.bits > held.bits) {
        *note = job.finalPath + QStringLiteral(": its encoder keeps ") + QString::number(held.bits) +
                QStringLiteral(" bits of the ") + QString::number(reference.bits) +
                QStringLiteral(" its source's samples have");
        reference = DecodeAudioContent(referencePath(input), referenceStream(job), held.bits);
    }
    if (!SameSamples(held, reference))
        return QStringLiteral("its samples differ from the source's");
    return QString();
}

// 0, or the error of flushing the file or folder at path.
int flushError(const QByteArray &path, int flags)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// A verified output is on the disk, not only in memory: a power failure
// after the run cannot take back what it reported. Done here, on the
// checking thread, once the job's tools are through with the file: the
// file's data, and its folder so that the name the rename gave it
// stays too (a file system that cannot flush a folder says EINVAL; a
// folder the user may write in but not list cannot be opened: both pass).
QString notOnDisk(const QString &path)
{
    int error = flushError(QFile::encodeName(path), 0);
    if (error == 0) {
        error = flushError(QFile::encodeName(QFileInfo(path).absolutePath()), O_DIRECTORY);
        if (error == EINVAL || error == EACCES)
            error = 0;
    }
    if (error == 0)
        return QString();
    return QStringLiteral("it could not be written to the disk: ") +
           QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

HeldFile::HeldFile(const QString &path)
    : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
{
}

HeldFile::~HeldFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString HeldFile::reopenPath() const
{
    return QStringLiteral("/proc/self/fd/") + QString::number(m_fd);
}

FileIdentity IdentityOf(const QString &path)
{
    struct stat info;
    FileIdentity identity;
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        identity.valid = true;
        identity.device = quint64(info.st_dev);
        identity.inode = quint64(info.st_ino);
    }
    return identity;
}

SourceLength MeasureSourceLength(const JobRecord &job)
{
    SourceLength length;
    const MeasuredAudio audio = MeasureAudio(job.source, job.sourceStream);
    if (!audio.ok) {
        length.error = audio.error;
        return length;
    }
    const qint64 rate = audio.sampleRate;
    const qint64 first = qBound<qint64>(0, job.sourceStartMs * rate / 1000, audio.samples);
    const qint64 last = job.sourceEndMs < 0
                            ? audio.samples
                            : qBound<qint64>(first, job.sourceEndMs * rate / 1000, audio.samples);
    length.ms = (last - first) * 1000 / rate;
    length.truncated = audio.truncated;
    return length;
}

QString ApplySourceLength(JobRecord &job, const SourceLength &length)
{
    job.sourceMeasured = true;
    if (length.ms < 0) {
        return job.source + QStringLiteral(": the length of its audio cannot be measured (") +
               length.error + QStringLiteral("); its output is held to the length in its header");
    }
    const qint64 headerMs = job.expectedMs;
    if (headerMs >= 0 && withinTolerance(double(length.ms) / 1000.0, double(headerMs) / 1000.0)) {
        job.expectedMs = length.ms;
        return QString();
    }
    if (length.truncated && headerMs >= 0) {
        return job.source + QStringLiteral(": its audio ends early (the file is cut or damaged): ") +
               QStringLiteral("its header gives a length of ") +
               secondsExact(double(headerMs) / 1000.0) +
               QStringLiteral(", its audio packets hold ") + secondsExact(double(length.ms) / 1000.0) +
               QStringLiteral("; its output is held to the length in its header");
    }
    job.expectedMs = length.ms;
    if (headerMs < 0)
        return QString();
    return job.source + QStringLiteral(": its header gives a length of ") +
           secondsExact(double(headerMs) / 1000.0) +
           QStringLiteral(", its audio packets hold ") + secondsExact(double(length.ms) / 1000.0) +
           QStringLiteral("; its output is held to the length of the packets");
}

QString LengthMismatch(double heldSeconds, qint64 expectedMs, const QString &what)
{
    if (expectedMs < 0) {
        return heldSeconds > 0.0 ? QString() : what + QStringLiteral(" holds no audio");
    }
    const double expected = double(expectedMs) / 1000.0;
    if (withinTolerance(heldSeconds, expected))
        return QString();
    return what + QStringLiteral(" holds ") + seconds(heldSeconds) +
           QStringLiteral(" of audio, the source ") + seconds(expected);
}

QString CheckDecodedWav(const WavFrames &wav, qint64 expectedMs)
{
    if (wav.frames < 0)
        return QStringLiteral("the decoded audio cannot be read: ") + wav.error;
    return LengthMismatch(double(wav.frames) / double(wav.sampleRate), expectedMs,
                          QStringLiteral("the decoded audio"));
}

OutputVerdict CheckOutput(const OutputCheckInput &input)
{
    const QString &path = input.job.finalPath;
    if (!QFileInfo(path).isFile())
        return failed(QStringLiteral("it was not created"));
    const QString stale = writtenByThisRun(input);
    if (!stale.isEmpty())
        return failed(stale);
    const MeasuredAudio audio = MeasureAudio(path);
    if (!audio.ok)
        return failed(QStringLiteral("it does not decode: ") + audio.error);
    JobRecord job = input.job;
    // A lossless output is compared with the samples it must hold; where
    // those are the whole source's, their decode also gives the source's
    // length, which is then not measured a second time.
    AudioContent reference;
    const bool exact = audio.lossless && !job.exactSamplesOf.isEmpty();
    if (exact)
        reference = DecodeAudioContent(referencePath(input), referenceStream(job));
    QString note;
    if (job.lengthFromSource && !job.sourceMeasured) {
        SourceLength length;
        if (exact && reference.ok && referenceIsWholeSource(job))
            length.ms = reference.frames * 1000 / reference.sampleRate;
        else
            length = MeasureSourceLength(job);
        note = ApplySourceLength(job, length);
    }
    QString problem = LengthMismatch(audio.seconds, job.expectedMs, QStringLiteral("it"));
    QString bitsNote;
    if (problem.isEmpty() && exact)
        problem = sampleMismatch(input, path, audio, job, reference, &bitsNote);
    if (problem.isEmpty())
        problem = notOnDisk(path);
    OutputVerdict verdict = problem.isEmpty()
                                ? OutputVerdict{OutputVerdict::State::Verified, QString()}
                                : failed(problem);
    verdict.note = note;
    if (!note.isEmpty() && !bitsNote.isEmpty())
        verdict.note += QLatin1Char('\n');
    verdict.note += bitsNote;
    return verdict;
}
