// namesetter: gives a job's intermediate output its final name.
//
//   namesetter " " "<rename list>"
//
// The list (UTF-8 with a byte-order mark, three lines) gives the existing-file
// mode, the intermediate path and the final path. A file that exists at the
// final path when the move happens is handled by the mode: add index
// (song_1.mp3, song_1_2.mp3, ...), skip (the existing file stays and the
// intermediate is removed) or overwrite (replaced without a moment where
// neither file exists). Exit code 0 when the final path holds the result,
// otherwise non-zero with one line that says why; on failure the intermediate
// file stays where it was.

#include "FileCopy.h"
#include "FileMover.h"
#include "ToolMain.h"

#include "builders/ExistingFileIndex.h"
#include "builders/RenameList.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

enum ExitCode { Success = 0, MoveFailed = 1, BadList = 2, MissingIntermediate = 3 };

// Where a file already sits under the final name as the same file (a hard
// link, or the same path), there is nothing to move.
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int reportMoved(const RenameList &list, const QString &target)
{
    PrintLine(QStringLiteral("Renamed ") + list.intermediatePath + QStringLiteral(" to ") + target);
    return Success;
}

int fail(const QString &error)
{
    PrintError(error);
    return MoveFailed;
}

int moveAddingIndex(const RenameList &list)
{
    const QString extension = FileExtension(list.finalPath);
    QString target = list.finalPath;
    for (int n = 1;; ++n) {
        QString error;
        switch (MoveWithoutReplacing(list.intermediatePath, target, &error)) {
        case MoveOutcome::Moved:
            return reportMoved(list, target);
        case MoveOutcome::Failed:
            return fail(error);
        case MoveOutcome::TargetExists:
            target = IndexedAttempt(target, n, extension);
            break;
        }
    }
}

int moveSkipping(const RenameList &list)
{
    QString error;
    switch (MoveWithoutReplacing(list.intermediatePath, list.finalPath, &error)) {
    case MoveOutcome::Moved:
        return reportMoved(list, list.finalPath);
    case MoveOutcome::Failed:
        return fail(error);
    case MoveOutcome::TargetExists:
        break;
    }
    if (!QFile::remove(list.intermediatePath))
        return fail(QStringLiteral("Cannot remove ") + list.intermediatePath);
    PrintLine(list.finalPath + QStringLiteral(" already exists, so it is skipped."));
    return Success;
}

int moveOverwriting(const RenameList &list)
{
    QString error;
    if (MoveReplacing(list.intermediatePath, list.finalPath, &error) != MoveOutcome::Moved)
        return fail(error);
    return reportMoved(list, list.finalPath);
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = ToolArguments(argc, argv);
    if (args.size() != 1) {
        PrintError(QStringLiteral("Usage: namesetter \" \" \"<rename list>\""));
        return BadList;
    }
    RenameList list;
    QString error;
    if (!ReadRenameList(args.first(), &list, &error)) {
        PrintError(error);
        return BadList;
    }

    struct stat info;
    if (::lstat(QFile::encodeName(list.intermediatePath).constData(), &info) != 0 ||
        S_ISDIR(info.st_mode)) {
        PrintError(QStringLiteral("The intermediate file does not exist: ") +
                   list.intermediatePath);
        return MissingIntermediate;
    }
    if (sameFile(list.intermediatePath, list.finalPath)) {
        if (QDir::cleanPath(list.intermediatePath) != QDir::cleanPath(list.finalPath))
            ::unlink(QFile::encodeName(list.intermediatePath).constData());
        PrintLine(QStringLiteral("Already in place: ") + list.finalPath);
        return Success;
    }
    const QString folder = FolderOf(list.finalPath);
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("Cannot create the folder ") + folder);

    switch (list.mode) {
    case ExistingFileMode::AddIndex:
        return moveAddingIndex(list);
    case ExistingFileMode::Skip:
        return moveSkipping(list);
    case ExistingFileMode::Overwrite:
        return moveOverwriting(list);
    }
    return BadList;
}
