#include "engine/OutputCheck.h"

#include "engine/AudioContent.h"
#include "engine/MediaLength.h"
#include "engine/WavLength.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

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
    // The reference is at the rate the output must have (a rate option is
    // applied by the decode the reference comes from): another rate is not
    // its samples.
    if (rate > 0 && rate != output.sampleRate) {
        return QStringLiteral("holds audio at ") + QString::number(output.sampleRate) +
               QStringLiteral(" Hz, the source ") + QString::number(rate) + QStringLiteral(" Hz");
    }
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

// What the check finds in the audio of the file at path: empty problem when
// it decodes to what the job's source promises, and lines for the main log.
struct AudioFinding {
    QString problem;
    QString note;
};

// A FLAC's STREAMINFO: its samples per channel, rate and bits; 0 bits when
// the file does not begin with one.
struct FlacStreamInfo {
    qint64 samples = 0;
    int sampleRate = 0;
    int bits = 0;
};

FlacStreamInfo readFlacStreamInfo(const QString &path)
{
    QFile file(path);
    FlacStreamInfo info;
    if (!file.open(QIODevice::ReadOnly))
        return info;
    const QByteArray head = file.read(42);
    if (head.size() < 42 || !head.startsWith("fLaC") || (head.at(4) & 0x7F) != 0)
        return info;
    const auto byte = [&head](int at) { return quint64(quint8(head.at(at))); };
    // After the block header (4 bytes) and the block and frame sizes (10):
    // 20 bits rate, 3 bits channels - 1, 5 bits bits - 1, 36 bits samples.
    const quint64 packed = (byte(18) << 56) | (byte(19) << 48) | (byte(20) << 40) |
                           (byte(21) << 32) | (byte(22) << 24) | (byte(23) << 16) |
                           (byte(24) << 8) | byte(25);
    info.sampleRate = int(packed >> 44);
    info.bits = int((packed >> 36) & 0x1F) + 1;
    info.samples = qint64(packed & 0xFFFFFFFFFULL);
    return info;
}

// FFmpeg here reads no packets of a 32-bit FLAC (flac writes one from a
// 32-bit source). Such an output is measured by flac's own decoder: its test
// decodes every frame and compares the samples with the MD5 of those flac
// was given, so it holds exactly its encoder's input, as long as STREAMINFO
// says. Not ok when flac is missing or the test fails.
MeasuredAudio measureWideFlac(const QString &path, QString *error)
{
    MeasuredAudio audio;
    const FlacStreamInfo info = readFlacStreamInfo(path);
    if (info.bits != 32 || info.sampleRate <= 0)
        return audio;
    const QString flac = QStandardPaths::findExecutable(QStringLiteral("flac"));
    if (flac.isEmpty())
        return audio;
    QProcess test;
    test.start(flac, {QStringLiteral("-t"), QStringLiteral("-s"), path});
    if (!test.waitForFinished(600000) || test.exitStatus() != QProcess::NormalExit ||
        test.exitCode() != 0) {
        test.kill();
        *error = QStringLiteral("flac's test of the 32-bit FLAC failed: ") +
                 QString::fromUtf8(test.readAllStandardError()).trimmed();
        return audio;
    }
    audio.ok = true;
    audio.lossless = true;
    audio.codec = QStringLiteral("flac");
    audio.samples = info.samples;
    audio.sampleRate = info.sampleRate;
    audio.seconds = double(info.samples) / double(info.sampleRate);
    return audio;
}

AudioFinding audioProblem(const QString &path, const OutputCheckInput &input)
{
    MeasuredAudio audio = MeasureAudio(path);
    bool wideFlac = false;
    if (!audio.ok) {
        QString error;
        const MeasuredAudio wide = measureWideFlac(path, &error);
        if (!wide.ok) {
            return {QStringLiteral("it does not decode: ") +
                        (error.isEmpty() ? audio.error : error),
                    QString()};
        }
        audio = wide;
        wideFlac = true;
    }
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
    if (problem.isEmpty() && exact && wideFlac) {
        // flac's test showed its frames are its input; what is left is
        // whether that input held all of the reference.
        const qint64 samples =
            job.decodedFrames >= 0 ? job.decodedFrames : (reference.ok ? reference.frames : -1);
        if (samples >= 0 && samples != audio.samples) {
            problem = QStringLiteral("holds ") + QString::number(audio.samples) +
                      QStringLiteral(" samples, the source ") + QString::number(samples);
        }
    } else if (problem.isEmpty() && exact) {
        problem = sampleMismatch(input, path, audio, job, reference, &bitsNote);
    }
    if (!note.isEmpty() && !bitsNote.isEmpty())
        note += QLatin1Char('\n');
    note += bitsNote;
    return {problem, note};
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
    const AudioFinding audio = audioProblem(path, input);
    QString problem = audio.problem;
    if (problem.isEmpty())
        problem = dataNotOnDisk(path);
    if (problem.isEmpty())
        problem = nameNotOnDisk(path);
    OutputVerdict verdict = problem.isEmpty()
                                ? OutputVerdict{OutputVerdict::State::Verified, QString()}
                                : failed(problem);
    verdict.remains = !problem.isEmpty();
    verdict.note = audio.note;
    return verdict;
}

IntermediateCheck CheckIntermediate(const OutputCheckInput &input)
{
    IntermediateCheck check;
    const QString &path = input.job.intermediatePath;
    // The identity first: what is measured below is this file or, were it
    // replaced meanwhile, the rename's confirmation finds another one.
    check.identity = IdentityOf(path);
    if (!check.identity.valid || !QFileInfo(path).isFile()) {
        check.verdict = failed(QStringLiteral("it was not created"));
        return check;
    }
    const AudioFinding audio = audioProblem(path, input);
    QString problem = audio.problem;
    if (problem.isEmpty())
        problem = dataNotOnDisk(path);
    check.verdict = problem.isEmpty() ? OutputVerdict{OutputVerdict::State::Verified, QString()}
                                      : failed(problem);
    check.verdict.note = audio.note;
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
