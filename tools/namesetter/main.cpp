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
//
// The tool links neither Qt nor TagLib: it starts once per output, and the
// libraries would take longer to load than the move takes.

#include "FileMover.h"
#include "ListFile.h"
#include "PathRules.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

enum ExitCode { Success = 0, MoveFailed = 1, BadList = 2, MissingIntermediate = 3 };

using Names = std::vector<std::string>;

bool isBlankArgument(const char *argument)
{
    for (const char *c = argument; *c; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\v' && *c != '\f' && *c != '\r')
            return false;
    }
    return true;
}

// The arguments after the program name. Argument strings begin with one or
// more placeholders, a quoted single blank that stands for the program name;
// depending on how the string was split they may reach the program, so every
// leading argument that is empty or blank is dropped. Paths are never blank.
Names toolArguments(int argc, char **argv)
{
    int first = 1;
    while (first < argc && isBlankArgument(argv[first]))
        ++first;
    return Names(argv + first, argv + argc);
}

// Where a file already sits under the final name as the same file (a hard
// link, or the same path), there is nothing to move.
bool sameFile(const std::string &a, const std::string &b)
{
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The folder's entry for the new name is on the disk before the tool ends:
// the program checks an output before its rename, so a power failure after
// the run must not take the name back. A file system that cannot flush a
// folder is no reason to fail the move.
void syncFolder(const std::string &path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

int reportMoved(const ListedMove &list, const std::string &target)
{
    syncFolder(target);
    PrintLine("Renamed " + list.intermediatePath + " to " + target);
    return Success;
}

int fail(const std::string &error)
{
    PrintError(error);
    return MoveFailed;
}

bool contains(const Names &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The companion extensions of the output with a file beside the intermediate.
Names producedCompanions(const ListedMove &list)
{
    Names produced;
    for (const std::string &extension : CompanionExtensions(FileExtension(list.intermediatePath))) {
        if (EntryExists(ReplaceExtension(list.intermediatePath, extension)))
            produced.push_back(extension);
    }
    return produced;
}

// Moves the companions to the names of the output's target, after the output
// itself is in place: there the names belong to the new output.
int moveCompanions(const ListedMove &list, const std::string &target, const Names &produced,
                   bool removeStale)
{
    for (const std::string &extension : CompanionExtensions(FileExtension(list.intermediatePath))) {
        const std::string from = ReplaceExtension(list.intermediatePath, extension);
        const std::string to = ReplaceExtension(target, extension);
        if (contains(produced, extension)) {
            std::string error;
            if (MoveReplacing(from, to, &error) != MoveOutcome::Moved)
                return fail(error);
            PrintLine("Renamed " + from + " to " + to);
        } else if (removeStale && EntryExists(to)) {
            if (::unlink(to.c_str()) != 0)
                return fail("Cannot remove " + to + ": " + SystemError(errno));
            PrintLine("Removed " + to + ", which belonged to the replaced file");
        }
    }
    return reportMoved(list, target);
}

// A target whose companion name is taken by another file.
bool companionTaken(const std::string &target, const Names &produced)
{
    for (const std::string &extension : produced) {
        if (EntryExists(ReplaceExtension(target, extension)))
            return true;
    }
    return false;
}

int moveAddingIndex(const ListedMove &list)
{
    const std::string extension = FileExtension(list.finalPath);
    const Names produced = producedCompanions(list);
    std::string target = list.finalPath;
    for (int n = 1;; ++n) {
        std::string error;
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

int moveSkipping(const ListedMove &list)
{
    const Names produced = producedCompanions(list);
    std::string existing = ExistingOutputName(list.finalPath, produced);
    if (existing.empty()) {
        std::string error;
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
    if (::unlink(list.intermediatePath.c_str()) != 0)
        return fail("Cannot remove " + list.intermediatePath);
    for (const std::string &extension : produced) {
        const std::string companion = ReplaceExtension(list.intermediatePath, extension);
        if (::unlink(companion.c_str()) != 0)
            return fail("Cannot remove " + companion);
    }
    PrintLine(existing + " already exists, so it is skipped.");
    return Success;
}

int moveOverwriting(const ListedMove &list)
{
    const Names produced = producedCompanions(list);
    std::string error;
    if (MoveReplacing(list.intermediatePath, list.finalPath, &error) != MoveOutcome::Moved)
        return fail(error);
    return moveCompanions(list, list.finalPath, produced, true);
}

} // namespace

int main(int argc, char **argv)
{
    const Names args = toolArguments(argc, argv);
    if (args.size() != 1) {
        PrintError("Usage: namesetter \" \" \"<rename list>\"");
        return BadList;
    }
    ListedMove list;
    std::string error;
    if (!ReadListedMove(args.front(), &list, &error)) {
        PrintError(error);
        return BadList;
    }

    struct stat info;
    if (::lstat(list.intermediatePath.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        PrintError("The intermediate file does not exist: " + list.intermediatePath);
        return MissingIntermediate;
    }
    if (sameFile(list.intermediatePath, list.finalPath)) {
        if (CleanPath(list.intermediatePath) != CleanPath(list.finalPath))
            ::unlink(list.intermediatePath.c_str());
        PrintLine("Already in place: " + list.finalPath);
        return Success;
    }
    const std::string folder = FolderOf(list.finalPath);
    if (!MakePath(folder))
        return fail("Cannot create the folder " + folder);

    switch (list.mode) {
    case AddIndexMode:
        return moveAddingIndex(list);
    case SkipMode:
        return moveSkipping(list);
    case OverwriteMode:
        return moveOverwriting(list);
    }
    return BadList;
}
