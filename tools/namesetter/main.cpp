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
// file stays where it was. A companion the tool wrote beside the intermediate
// file (a WavPack correction file, ".wvc" beside ".wv") travels with it: it
// takes the final name with the same index, a name is taken when either file
// of the pair exists there, it is removed with a skipped output, and with
// "overwrite" a correction file of the replaced output that the new one does
// not replace is removed (it would no longer match).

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

bool entryExists(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The companion extensions of the output with a file beside the intermediate.
QStringList producedCompanions(const RenameList &list)
{
    QStringList produced;
    for (const QString &extension : CompanionExtensions(FileExtension(list.intermediatePath))) {
        if (entryExists(CompanionPath(list.intermediatePath, extension)))
            produced.append(extension);
    }
    return produced;
}

// Moves the companions to the names of the output's target, after the output
// itself is in place: there the names belong to the new output.
int moveCompanions(const RenameList &list, const QString &target, const QStringList &produced,
                   bool removeStale)
{
    for (const QString &extension : CompanionExtensions(FileExtension(list.intermediatePath))) {
        const QString to = CompanionPath(target, extension);
        if (produced.contains(extension)) {
            QString error;
            if (MoveReplacing(CompanionPath(list.intermediatePath, extension), to, &error) !=
                MoveOutcome::Moved)
                return fail(error);
            PrintLine(QStringLiteral("Renamed ") + CompanionPath(list.intermediatePath, extension) +
                      QStringLiteral(" to ") + to);
        } else if (removeStale && entryExists(to)) {
            if (::unlink(QFile::encodeName(to).constData()) != 0)
                return fail(QStringLiteral("Cannot remove ") + to + QStringLiteral(": ") +
                            SystemError(errno));
            PrintLine(QStringLiteral("Removed ") + to +
                      QStringLiteral(", which belonged to the replaced file"));
        }
    }
    return reportMoved(list, target);
}

// A target whose companion name is taken by another file.
bool companionTaken(const QString &target, const QStringList &produced)
{
    for (const QString &extension : produced) {
        if (entryExists(CompanionPath(target, extension)))
            return true;
    }
    return false;
}

int moveAddingIndex(const RenameList &list)
{
    const QString extension = FileExtension(list.finalPath);
    const QStringList produced = producedCompanions(list);
    QString target = list.finalPath;
    for (int n = 1;; ++n) {
        QString error;
        const MoveOutcome outcome = companionTaken(target, produced)
                                        ? MoveOutcome::TargetExists
                                        : MoveWithoutReplacing(list.intermediatePath, target, &error);
        switch (outcome) {
        case MoveOutcome::Moved:
            return moveCompanions(list, target, produced, false);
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
    const QStringList produced = producedCompanions(list);
    QString existing = ExistingOutputName(list.finalPath, produced);
    if (existing.isEmpty()) {
        QString error;
        switch (MoveWithoutReplacing(list.intermediatePath, list.finalPath, &error)) {
        case MoveOutcome::Moved:
            return moveCompanions(list, list.finalPath, produced, false);
        case MoveOutcome::Failed:
            return fail(error);
        case MoveOutcome::TargetExists:
            existing = list.finalPath;
            break;
        }
    }
    if (!QFile::remove(list.intermediatePath))
        return fail(QStringLiteral("Cannot remove ") + list.intermediatePath);
    for (const QString &extension : produced) {
        const QString companion = CompanionPath(list.intermediatePath, extension);
        if (!QFile::remove(companion))
            return fail(QStringLiteral("Cannot remove ") + companion);
    }
    PrintLine(existing + QStringLiteral(" already exists, so it is skipped."));
    return Success;
}

int moveOverwriting(const RenameList &list)
{
    const QStringList produced = producedCompanions(list);
    QString error;
    if (MoveReplacing(list.intermediatePath, list.finalPath, &error) != MoveOutcome::Moved)
        return fail(error);
    return moveCompanions(list, list.finalPath, produced, true);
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
