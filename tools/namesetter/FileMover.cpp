/*
 * Moves a file by rename and turns to a copy only when the system answers EXDEV, meaning the two
 * names lie on different file systems. Both public moves then share the same path: copyToTemporary
 * beside the target, a rename into place, removeSource last. They differ in whether that rename
 * may replace. The temporary file is registered for removal on termination when it is created, and
 * the registration must be lifted once its fate is settled.
 */
#include "FileMover.h"

#include "PathRules.h"

#include "common/PosixFiles.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

void removeOnTermination(const std::string &path)
{
    PosixFiles::RemoveOnTermination(path.c_str(), path.size());
}

void keepOnTermination()
{
    PosixFiles::KeepOnTermination();
}

// Copies source into a new hidden file in folder with the source's permission
// bits, on disk before it returns. On failure nothing is left behind.
bool copyToTemporary(const std::string &source, const std::string &folder, std::string *tempPath,
                     std::string *error)
{
    PosixFiles::Fd in;
    in.fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (in.fd < 0 || ::fstat(in.fd, &info) != 0) {
        *error = "Cannot read " + source + ": " + SystemError(errno);
        return false;
    }
    // mkostemp overwrites the six X in place, so name holds the real path afterwards. Creating the
    // file in the destination folder keeps the later rename within one file system.
    std::string name = folder + "/.namesetter-XXXXXX";
    PosixFiles::Fd out;
    out.fd = ::mkostemp(&name[0], O_CLOEXEC);
    if (out.fd < 0) {
        *error = "Cannot create a file in " + folder + ": " + SystemError(errno);
        return false;
    }
    // On success the registration is still active at return: the caller must call
    // keepOnTermination after its rename.
    removeOnTermination(name);
    // mkostemp creates the file with mode 0600, so the source's bits are set explicitly: a st_mode
    // of 0100644 masked with 07777 gives 0644. fsync comes last so that data and mode are both
    // flushed before the file gets its final name.
    const bool ok = PosixFiles::CopyData(in.fd, out.fd) && ::fchmod(out.fd, info.st_mode & 07777) == 0 &&
                    ::fsync(out.fd) == 0;
    // Saved at once, because unlink and keepOnTermination may change errno before the message is
    // built.
    const int copyError = errno;
    if (!ok) {
        ::unlink(name.c_str());
        keepOnTermination();
        *error = "Cannot copy " + source + " into " + folder + ": " + SystemError(copyError);
        return false;
    }
    *tempPath = name;
    return true;
}

std::string moveError(const std::string &from, const std::string &to, int error)
{
    return "Cannot move " + from + " to " + to + ": " + SystemError(error);
}

// rename() that refuses to replace. 0 on success, else the errno.
int renameNoReplace(const std::string &from, const std::string &to)
{
    // RENAME_NOREPLACE makes the existence check and the rename one atomic step.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    // EINVAL and ENOSYS mean the flag or the call is unsupported. Other errors go back to the
    // caller, which tells EEXIST and EXDEV apart from real failures.
    if (error != EINVAL && error != ENOSYS)
        return error;
    // The file system cannot refuse by itself: a hard link can, and where
    // links are not possible either, check and rename.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    if (EntryExists(to))
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Removes the source after its copy is in place.
MoveOutcome removeSource(const std::string &from, const std::string &to, std::string *error)
{
    // If this fails, both files exist and the outcome is Failed although the target is complete.
    if (::unlink(from.c_str()) == 0)
        return MoveOutcome::Moved;
    *error = "Copied " + from + " to " + to + " but cannot remove it: " + SystemError(errno);
    return MoveOutcome::Failed;
}

} // namespace

MoveOutcome MoveWithoutReplacing(const std::string &from, const std::string &to,
                                 std::string *error)
{
    const int error1 = renameNoReplace(from, to);
    if (error1 == 0)
        return MoveOutcome::Moved;
    // No error text is set here: a taken name is an answer the caller can act on, such as by
    // trying the next index.
    if (error1 == EEXIST)
        return MoveOutcome::TargetExists;
    if (error1 != EXDEV) {
        *error = moveError(from, to, error1);
        return MoveOutcome::Failed;
    }
    std::string temp;
    if (!copyToTemporary(from, FolderOf(to), &temp, error))
        return MoveOutcome::Failed;
    // The target may have appeared during the copy, so this rename must refuse to replace as well.
    const int error2 = renameNoReplace(temp, to);
    keepOnTermination();
    if (error2 != 0) {
        ::unlink(temp.c_str());
        if (error2 == EEXIST)
            return MoveOutcome::TargetExists;
        *error = moveError(from, to, error2);
        return MoveOutcome::Failed;
    }
    return removeSource(from, to, error);
}

MoveOutcome MoveReplacing(const std::string &from, const std::string &to, std::string *error)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return MoveOutcome::Moved;
    if (errno != EXDEV) {
        *error = moveError(from, to, errno);
        return MoveOutcome::Failed;
    }
    std::string temp;
    if (!copyToTemporary(from, FolderOf(to), &temp, error))
        return MoveOutcome::Failed;
    const bool renamed = ::rename(temp.c_str(), to.c_str()) == 0;
    // Kept before keepOnTermination runs, which could change errno.
    const int renameError = errno;
    keepOnTermination();
    if (!renamed) {
        ::unlink(temp.c_str());
        *error = moveError(from, to, renameError);
        return MoveOutcome::Failed;
    }
    return removeSource(from, to, error);
}
