#include "builders/ScratchFile.h"

#include "builders/RenameList.h"
#include "common/PosixFiles.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{

bool fail(QString *error, int code)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

} // namespace

bool WriteScratchFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(error, errno);
    const bool written = PosixFiles::WriteAll(fd, bytes.constData(), bytes.size());
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        const int code = written ? errno : writeError;
        ::unlink(name.constData()); // a part of the file is no file
        return fail(error, code);
    }
    return true;
}

// Here rather than beside the rename list's reader, which the companion
// programs build without this writer.
bool WriteRenameList(const QString &listPath, const RenameList &list, QString *error)
{
    QString text;
    if (!RenameListText(list, &text, error))
        return false;
    QString reason;
    if (!WriteScratchFile(listPath, QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8(), &reason)) {
        *error = QStringLiteral("Cannot write the rename list ") + listPath + QStringLiteral(": ") +
                 reason;
        return false;
    }
    return true;
}
