#include "LocalFiles.h"

#include "common/PosixFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr std::int64_t Megabyte = 1024 * 1024;

ReadProblem classify(const struct stat &info, std::int64_t limitBytes)
{
    if (!S_ISREG(info.st_mode))
        return ReadProblem::NotRegular;
    if (std::int64_t(info.st_size) > limitBytes)
        return ReadProblem::TooLarge;
    return ReadProblem::None;
}

BoundedRead failure(ReadProblem problem, int code = 0)
{
    BoundedRead result;
    result.problem = problem;
    if (code != 0)
        result.errorText = SystemError(code);
    return result;
}

// Copies what is left of `from` into `to`: inside the kernel where the file
// system can (no pass through this process; a shared extent where it shares
// them), otherwise by reading and writing.
bool copyContents(int from, int to)
{
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (copied > 0)
            continue;
        // The end as the kernel sees it; a read makes sure (some file systems
        // end such a copy early).
        if (copied == 0)
            return PosixFiles::CopyData(from, to);
        if (errno == EINTR)
            continue;
        if (errno != ENOSYS && errno != EXDEV && errno != EINVAL && errno != EOPNOTSUPP &&
            errno != EBADF)
            return false;
        // Not offered here: the rest goes the ordinary way, from where the
        // kernel stopped.
        return PosixFiles::CopyData(from, to);
    }
}

} // namespace

std::string SystemError(int error)
{
    return std::strerror(error);
}

BoundedRead ReadBoundedFile(const std::string &path, std::int64_t limitBytes)
{
    // The path is looked at first, so that a FIFO or a device is never even
    // opened (opening some devices has effects of its own).
    if (path.empty())
        return failure(ReadProblem::Missing);
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0) {
        const int code = errno;
        return failure(code == ENOENT || code == ENOTDIR ? ReadProblem::Missing
                                                         : ReadProblem::ReadFailed,
                       code);
    }
    if (const ReadProblem seen = classify(info, limitBytes); seen != ReadProblem::None)
        return failure(seen);

    // O_NONBLOCK: should the path have become a FIFO since, opening it does
    // not wait for a writer; fstat then tells what was really opened.
    PosixFiles::Fd file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.fd < 0) {
        const int code = errno;
        if (code == ENXIO) // a socket, or a FIFO without a writer on some systems
            return failure(ReadProblem::NotRegular);
        return failure(code == ENOENT ? ReadProblem::Missing : ReadProblem::ReadFailed, code);
    }
    if (::fstat(file.fd, &info) != 0)
        return failure(ReadProblem::ReadFailed, errno);
    if (const ReadProblem opened = classify(info, limitBytes); opened != ReadProblem::None)
        return failure(opened);

    // At most the size fstat saw: a file that grows meanwhile is read as it
    // was, one that shrinks up to its end.
    const std::size_t size = std::size_t(info.st_size);
    BoundedRead result;
    result.data.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(file.fd, &result.data[done], size - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failure(ReadProblem::ReadFailed, errno);
        }
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    result.data.resize(done);
    return result;
}

std::string ReadProblemText(const std::string &path, ReadProblem problem, std::int64_t limitBytes,
                            const std::string &errorText)
{
    const std::string reason = errorText.empty() ? std::string() : ": " + errorText;
    switch (problem) {
    case ReadProblem::None:
        break;
    case ReadProblem::Missing:
        return path + " does not exist";
    case ReadProblem::NotRegular:
        return path + " is not a regular file";
    case ReadProblem::TooLarge:
        return path + " is larger than " + std::to_string((limitBytes + Megabyte - 1) / Megabyte) +
               " MB";
    case ReadProblem::ReadFailed:
        return path + " cannot be read" + reason;
    }
    return {};
}

bool CopyToTemporary(const std::string &source, const std::string &folder,
                     const std::string &prefix, std::string *tempPath, std::string *error)
{
    PosixFiles::Fd in;
    in.fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (in.fd < 0 || ::fstat(in.fd, &info) != 0) {
        *error = "Cannot read " + source + ": " + SystemError(errno);
        return false;
    }
    std::string name = folder + "/." + prefix + "-XXXXXX";
    PosixFiles::Fd out;
    out.fd = ::mkostemp(&name[0], O_CLOEXEC);
    if (out.fd < 0) {
        *error = "Cannot create a file in " + folder + ": " + SystemError(errno);
        return false;
    }
    PosixFiles::RemoveOnTermination(name.c_str(), name.size());
    const bool ok = copyContents(in.fd, out.fd) && ::fchmod(out.fd, info.st_mode & 07777) == 0;
    const int copyError = errno;
    if (!ok) {
        ::unlink(name.c_str());
        PosixFiles::KeepOnTermination();
        *error = "Cannot copy " + source + " into " + folder + ": " + SystemError(copyError);
        return false;
    }
    *tempPath = name;
    return true;
}

void KeepOnTermination()
{
    PosixFiles::KeepOnTermination();
}

std::string FolderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool IsRegularFile(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
