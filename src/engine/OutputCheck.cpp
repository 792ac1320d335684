#include "engine/OutputCheck.h"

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

// A lossless output of a lossless source holds exactly the source's samples:
// those its decode gave, or (without a decode stage) those the source holds.
QString sampleMismatch(const MeasuredAudio &output, const JobRecord &job)
{
    if (!output.lossless)
        return QString();
    qint64 samples = job.decodedFrames;
    int rate = job.decodedRate;
    if (samples < 0) {
        const MeasuredAudio source = MeasureAudio(job.exactSamplesOf);
        if (!source.ok || !source.lossless)
            return QString();
        samples = source.samples;
        rate = source.sampleRate;
    }
    if (rate != output.sampleRate || samples == output.samples)
        return QString();
    return QStringLiteral("holds ") + QString::number(output.samples) +
           QStringLiteral(" samples, the source ") + QString::number(samples);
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

QString LengthMismatch(double heldSeconds, qint64 expectedMs, const QString &what)
{
    if (expectedMs < 0) {
        return heldSeconds > 0.0 ? QString() : what + QStringLiteral(" holds no audio");
    }
    const double expected = double(expectedMs) / 1000.0;
    const double tolerance = qMax(0.5, expected * 0.01);
    if (std::abs(heldSeconds - expected) <= tolerance && (heldSeconds > 0.0 || expected == 0.0))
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
    QString problem = LengthMismatch(audio.seconds, input.job.expectedMs, QStringLiteral("it"));
    if (problem.isEmpty() && !input.job.exactSamplesOf.isEmpty())
        problem = sampleMismatch(audio, input.job);
    if (problem.isEmpty())
        problem = notOnDisk(path);
    if (!problem.isEmpty())
        return failed(problem);
    return OutputVerdict{OutputVerdict::State::Verified, QString()};
}
