#include "engine/OutputCheck.h"

#include "engine/MediaLength.h"
#include "engine/WavLength.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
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
    const QFileInfo info(input.job.finalPath);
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
// after the run cannot take back what it reported. Done on the checking
// thread, once the job's tools are through with the file: the file's data
// (before its rename), and its folder so that the name the rename gave it
// stays too (a file system that cannot flush a folder says EINVAL; a folder
// the user may write in but not list cannot be opened: both pass).
QString notOnDiskText(int error)
{
    if (error == 0)
        return QString();
    return QStringLiteral("it could not be written to the disk: ") +
           QString::fromLocal8Bit(std::strerror(error));
}

QString dataNotOnDisk(const QString &path)
{
    return notOnDiskText(flushError(QFile::encodeName(path), 0));
}

QString nameNotOnDisk(const QString &path)
{
    int error = flushError(QFile::encodeName(QFileInfo(path).absolutePath()), O_DIRECTORY);
    if (error == EINVAL || error == EACCES)
        error = 0;
    return notOnDiskText(error);
}

// The path of the entry of folder that is the file identity names; empty
// when there is none. The inode numbers come from the listing itself, so a
// folder of thousands of files costs one pass and a stat per candidate.
QString nameOfFile(const QString &folder, const FileIdentity &identity)
{
    if (!identity.valid)
        return QString();
    const QByteArray encoded = QFile::encodeName(folder);
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(encoded.constData()), ::closedir);
    if (!dir)
        return QString();
    while (const dirent *entry = ::readdir(dir.get())) {
        if (quint64(entry->d_ino) != identity.inode)
            continue;
        const QString path = folder + QLatin1Char('/') + QFile::decodeName(entry->d_name);
        if (IdentityOf(path) == identity)
            return path;
    }
    return QString();
}

// Empty when the file at path decodes to what the job's source promises.
QString audioProblem(const QString &path, const JobRecord &job)
{
    const MeasuredAudio audio = MeasureAudio(path);
    if (!audio.ok)
        return QStringLiteral("it does not decode: ") + audio.error;
    QString problem = LengthMismatch(audio.seconds, job.expectedMs, QStringLiteral("it"));
    if (problem.isEmpty() && !job.exactSamplesOf.isEmpty())
        problem = sampleMismatch(audio, job);
    return problem;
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
    QString problem = audioProblem(path, input.job);
    if (problem.isEmpty())
        problem = dataNotOnDisk(path);
    if (problem.isEmpty())
        problem = nameNotOnDisk(path);
    if (!problem.isEmpty()) {
        OutputVerdict verdict = failed(problem);
        verdict.remains = true;
        return verdict;
    }
    return OutputVerdict{OutputVerdict::State::Verified, QString()};
}

IntermediateCheck CheckIntermediate(const JobRecord &job)
{
    IntermediateCheck check;
    const QString &path = job.intermediatePath;
    // The identity first: what is measured below is this file or, were it
    // replaced meanwhile, the rename's confirmation finds another one.
    check.identity = IdentityOf(path);
    if (!check.identity.valid || !QFileInfo(path).isFile()) {
        check.verdict = failed(QStringLiteral("it was not created"));
        return check;
    }
    QString problem = audioProblem(path, job);
    if (problem.isEmpty())
        problem = dataNotOnDisk(path);
    check.verdict = problem.isEmpty() ? OutputVerdict{OutputVerdict::State::Verified, QString()}
                                      : failed(problem);
    return check;
}

RenameOutcome ReadRenameOutcome(const QStringList &toolLines, const JobRecord &job)
{
    const QString renamed =
        QStringLiteral("Renamed ") + job.intermediatePath + QStringLiteral(" to ");
    const QString inPlace = QStringLiteral("Already in place: ");
    const QString skipped = QStringLiteral(" already exists, so it is skipped.");
    for (const QString &line : toolLines) {
        if (line.startsWith(renamed))
            return RenameOutcome{false, line.mid(renamed.size())};
        if (line.startsWith(inPlace))
            return RenameOutcome{false, line.mid(inPlace.size())};
        if (line.endsWith(skipped))
            return RenameOutcome{true, line.chopped(skipped.size())};
    }
    return RenameOutcome{false, job.finalPath};
}

PublishedOutput ConfirmPublished(const JobRecord &job, const FileIdentity &verified,
                                 const RenameOutcome &rename)
{
    if (rename.skipped) {
        return PublishedOutput{
            failed(QStringLiteral("skipped: ") + rename.path +
                   QStringLiteral(" turned up during the run and was kept")),
            QString()};
    }
    QString path = rename.path;
    const FileIdentity there = IdentityOf(path);
    if (!(there == verified)) {
        path = nameOfFile(QFileInfo(job.finalPath).path(), verified);
        if (path.isEmpty()) {
            return PublishedOutput{
                failed(there.valid ? QStringLiteral("the file at ") + rename.path +
                                         QStringLiteral(" is not the one this run checked")
                                   : QStringLiteral("it is not at ") + rename.path +
                                         QStringLiteral(", where its rename put it")),
                QString()};
        }
    }
    const QString problem = nameNotOnDisk(path);
    if (!problem.isEmpty()) {
        OutputVerdict verdict = failed(problem);
        verdict.remains = true; // renamed already: the file is there
        return PublishedOutput{verdict, path};
    }
    return PublishedOutput{OutputVerdict{OutputVerdict::State::Verified, QString()}, path};
}
