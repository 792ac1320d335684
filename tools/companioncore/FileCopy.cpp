/*
 * Makes a temporary copy of a file inside a chosen folder, for a caller that works on it and then
 * renames it into place. CopyToTemporary opens the source, creates the copy, registers it for
 * removal on a termination signal and only then moves the data. After success the registration
 * stays in force until the caller ends it with KeepOnTermination; after a failed copy it is ended
 * here.
 */
#include "FileCopy.h"

#include "common/PosixFiles.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void RemoveOnTermination(const QString &tempPath)
{
    const QByteArray native = QFile::encodeName(tempPath);
    PosixFiles::RemoveOnTermination(native.constData(), size_t(native.size()));
}

void KeepOnTermination()
{
    PosixFiles::KeepOnTermination();
}

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString FolderOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

bool FlushToDisk(const QString &path)
{
    PosixFiles::Fd file;
    file.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    return file.fd >= 0 && ::fsync(file.fd) == 0;
}

bool CopyToTemporary(const QString &source, const QString &folder, const QString &prefix,
                     bool flush, QString *tempPath, QString *error)
{
    PosixFiles::Fd in;
    in.fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (in.fd < 0 || ::fstat(in.fd, &info) != 0) {
        *error =
            QStringLiteral("Cannot read ") + source + QStringLiteral(": ") + SystemError(errno);
        return false;
    }
    // mkostemp writes the random letters over the six X in this buffer, so from then on name holds
    // the real file name.
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/.") + prefix) + "-XXXXXX";
    PosixFiles::Fd out;
    out.fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (out.fd < 0) {
        *error = QStringLiteral("Cannot create a file in ") + folder + QStringLiteral(": ") +
                 SystemError(errno);
        return false;
    }
    RemoveOnTermination(QFile::decodeName(name));
    // mkostemp creates the file with mode 0600, so the copy of a 0644 source needs fchmod to get
    // its bits; the flush comes last to cover data and mode.
    const bool ok = PosixFiles::CopyData(in.fd, out.fd) && ::fchmod(out.fd, info.st_mode & 07777) == 0 &&
                    (!flush || ::fsync(out.fd) == 0);
    // Saved first because unlink may overwrite errno.
    const int copyError = errno;
    if (!ok) {
        ::unlink(name.constData());
        KeepOnTermination();
        *error = QStringLiteral("Cannot copy ") + source + QStringLiteral(" into ") + folder +
                 QStringLiteral(": ") + SystemError(copyError);
        return false;
    }
    *tempPath = QFile::decodeName(name);
    return true;
}
