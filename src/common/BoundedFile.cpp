#include "common/BoundedFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr qint64 Megabyte = 1024 * 1024;

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

BoundedFileProblem classify(const struct stat &info, qint64 limitBytes)
{
    if (!S_ISREG(info.st_mode))
        return BoundedFileProblem::NotRegular;
    if (qint64(info.st_size) > limitBytes)
        return BoundedFileProblem::TooLarge;
    return BoundedFileProblem::None;
}

QString reason(const QString &errorText)
{
    return errorText.isEmpty() ? QString() : QStringLiteral(": ") + errorText;
}

BoundedFileRead failure(BoundedFileProblem problem, int code = 0)
{
    BoundedFileRead result;
    result.problem = problem;
    if (code != 0)
        result.errorText = systemError(code);
    return result;
}

// Closes a descriptor on every way out of the reader.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The file the path names, after links, without opening it.
BoundedFileRead checkPath(const QString &path, qint64 limitBytes)
{
    if (path.isEmpty())
        return failure(BoundedFileProblem::Missing);
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        const int code = errno;
        return failure(code == ENOENT || code == ENOTDIR ? BoundedFileProblem::Missing
                                                         : BoundedFileProblem::ReadFailed,
                       code);
    }
    return failure(classify(info, limitBytes));
}

} // namespace

qint64 MegabytesToBytes(int megabytes)
{
    return qMax<qint64>(1, qint64(megabytes) * Megabyte);
}

BoundedFileProblem CheckBoundedFile(const QString &path, qint64 limitBytes)
{
    return checkPath(path, limitBytes).problem;
}

BoundedFileRead ReadBoundedFile(const QString &path, qint64 limitBytes)
{
    // The path is looked at first, so that a FIFO or a device is never even
    // opened (opening some devices has effects of its own).
    const BoundedFileRead first = checkPath(path, limitBytes);
    if (first.problem != BoundedFileProblem::None)
        return first;

    // O_NONBLOCK: should the path have become a FIFO since, opening it does
    // not wait for a writer; fstat then tells what was really opened.
    Descriptor file;
    file.fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.fd < 0) {
        const int code = errno;
        if (code == ENXIO) // a socket, or a FIFO without a writer on some systems
            return failure(BoundedFileProblem::NotRegular);
        return failure(
            code == ENOENT ? BoundedFileProblem::Missing : BoundedFileProblem::ReadFailed, code);
    }
    struct stat info = {};
    if (::fstat(file.fd, &info) != 0)
        return failure(BoundedFileProblem::ReadFailed, errno);
    const BoundedFileProblem opened = classify(info, limitBytes);
    if (opened != BoundedFileProblem::None)
        return failure(opened);

    // At most the size fstat saw: a file that grows meanwhile is read as it
    // was, one that shrinks up to its end.
    const qint64 size = qint64(info.st_size);
    BoundedFileRead result;
    result.data.resize(size);
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::read(file.fd, result.data.data() + done, size_t(size - done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failure(BoundedFileProblem::ReadFailed, errno);
        }
        if (got == 0)
            break;
        done += got;
    }
    result.data.truncate(done);
    return result;
}

BoundedFileRead CopyBoundedFile(const QString &path, const QString &target, qint64 limitBytes)
{
    BoundedFileRead read = ReadBoundedFile(path, limitBytes);
    if (read.problem != BoundedFileProblem::None)
        return read;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return BoundedFileRead{BoundedFileProblem::WriteFailed, {}, out.errorString()};
    if (out.write(read.data) != read.data.size() || !out.flush()) {
        const QString error = out.errorString();
        out.close();
        QFile::remove(target);
        return BoundedFileRead{BoundedFileProblem::WriteFailed, {}, error};
    }
    out.close();
    read.data.clear();
    return read;
}

QString BoundedFileProblemText(const QString &path, BoundedFileProblem problem, qint64 limitBytes,
                               const QString &errorText)
{
    switch (problem) {
    case BoundedFileProblem::None:
        break;
    case BoundedFileProblem::Missing:
        return path + QStringLiteral(" does not exist");
    case BoundedFileProblem::NotRegular:
        return path + QStringLiteral(" is not a regular file");
    case BoundedFileProblem::TooLarge:
        return path + QStringLiteral(" is larger than ") +
               QString::number((limitBytes + Megabyte - 1) / Megabyte) + QStringLiteral(" MB");
    case BoundedFileProblem::ReadFailed:
        return path + QStringLiteral(" cannot be read") + reason(errorText);
    case BoundedFileProblem::WriteFailed:
        return path + QStringLiteral(" cannot be copied") + reason(errorText);
    }
    return {};
}
