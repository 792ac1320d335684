#include "FileCopy.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool copyData(int from, int to)
{
    static char buffer[1 << 20];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        if (!writeAll(to, buffer, got))
            return false;
    }
}

} // namespace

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
    Fd file;
    file.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    return file.fd >= 0 && ::fsync(file.fd) == 0;
}

bool CopyToTemporary(const QString &source, const QString &folder, const QString &prefix,
                     bool flush, QString *tempPath, QString *error)
{
    Fd in;
    in.fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (in.fd < 0 || ::fstat(in.fd, &info) != 0) {
        *error =
            QStringLiteral("Cannot read ") + source + QStringLiteral(": ") + SystemError(errno);
        return false;
    }
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/.") + prefix) + "-XXXXXX";
    Fd out;
    out.fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (out.fd < 0) {
        *error = QStringLiteral("Cannot create a file in ") + folder + QStringLiteral(": ") +
                 SystemError(errno);
        return false;
    }
    const bool ok = copyData(in.fd, out.fd) && ::fchmod(out.fd, info.st_mode & 07777) == 0 &&
                    (!flush || ::fsync(out.fd) == 0);
    const int copyError = errno;
    if (!ok) {
        ::unlink(name.constData());
        *error = QStringLiteral("Cannot copy ") + source + QStringLiteral(" into ") + folder +
                 QStringLiteral(": ") + SystemError(copyError);
        return false;
    }
    *tempPath = QFile::decodeName(name);
    return true;
}
