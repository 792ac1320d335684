#include "FileMover.h"

#include "FileCopy.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const QString kTempPrefix = QStringLiteral("namesetter");

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString moveError(const QString &from, const QString &to, int error)
{
    return QStringLiteral("Cannot move ") + from + QStringLiteral(" to ") + to +
           QStringLiteral(": ") + SystemError(error);
}

bool entryExists(const QByteArray &path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

// rename() that refuses to replace. 0 on success, else the errno.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return error;
    // The file system cannot refuse by itself: a hard link can, and where
    // links are not possible either, check and rename.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    if (entryExists(to))
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// Removes the source after its copy is in place.
MoveOutcome removeSource(const QString &from, const QString &to, QString *error)
{
    if (::unlink(native(from).constData()) == 0)
        return MoveOutcome::Moved;
    *error = QStringLiteral("Copied ") + from + QStringLiteral(" to ") + to +
             QStringLiteral(" but cannot remove it: ") + SystemError(errno);
    return MoveOutcome::Failed;
}

} // namespace

MoveOutcome MoveWithoutReplacing(const QString &from, const QString &to, QString *error)
{
    const int error1 = renameNoReplace(native(from), native(to));
    if (error1 == 0)
        return MoveOutcome::Moved;
    if (error1 == EEXIST)
        return MoveOutcome::TargetExists;
    if (error1 != EXDEV) {
        *error = moveError(from, to, error1);
        return MoveOutcome::Failed;
    }
    QString temp;
    if (!CopyToTemporary(from, FolderOf(to), kTempPrefix, true, &temp, error))
        return MoveOutcome::Failed;
    const int error2 = renameNoReplace(native(temp), native(to));
    KeepOnTermination();
    if (error2 != 0) {
        ::unlink(native(temp).constData());
        if (error2 == EEXIST)
            return MoveOutcome::TargetExists;
        *error = moveError(from, to, error2);
        return MoveOutcome::Failed;
    }
    return removeSource(from, to, error);
}

MoveOutcome MoveReplacing(const QString &from, const QString &to, QString *error)
{
    if (::rename(native(from).constData(), native(to).constData()) == 0)
        return MoveOutcome::Moved;
    if (errno != EXDEV) {
        *error = moveError(from, to, errno);
        return MoveOutcome::Failed;
    }
    QString temp;
    if (!CopyToTemporary(from, FolderOf(to), kTempPrefix, true, &temp, error))
        return MoveOutcome::Failed;
    const bool renamed = ::rename(native(temp).constData(), native(to).constData()) == 0;
    const int renameError = errno;
    KeepOnTermination();
    if (!renamed) {
        ::unlink(native(temp).constData());
        *error = moveError(from, to, renameError);
        return MoveOutcome::Failed;
    }
    return removeSource(from, to, error);
}
