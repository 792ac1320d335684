#pragma once

// Small helpers over file descriptors, in plain C++ (no Qt): the companion
// tools that start once per output include them as well as the program.

#include <cerrno>
#include <climits>
#include <csignal>
#include <initializer_list>
#include <cstddef>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace PosixFiles {

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    Fd() = default;
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Writes all of data, going on after interrupted and short writes.
inline bool WriteAll(int fd, const char *data, long long size)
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

// Copies what is left to read of `from` into `to`.
inline bool CopyData(int from, int to)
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
        if (!WriteAll(to, buffer, got))
            return false;
    }
}

// The hidden copy a companion program is writing is removed when a
// termination signal (the program's Stop) ends the process, so that none is
// left in the user's folder. One file is guarded at a time.
inline char GuardedPath[PATH_MAX + 1];
inline volatile sig_atomic_t Guarded = 0;

inline void RemoveGuardedAndDie(int signal)
{
    if (Guarded)
        ::unlink(GuardedPath);
    if (signal == SIGXFSZ) {
        // A write went past the file size limit: a failure like a full disk.
        static const char message[] = "Cannot write the file: the file size limit was reached\n";
        ssize_t ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
        (void)ignored;
        ::_exit(1);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Guards the file at path (its bytes, without the final NUL); a path longer
// than the system takes is not guarded.
inline void RemoveOnTermination(const char *path, std::size_t size)
{
    if (size > PATH_MAX)
        return;
    Guarded = 0;
    std::memcpy(GuardedPath, path, size);
    GuardedPath[size] = '\0';
    Guarded = 1;
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGXFSZ})
        std::signal(signal, RemoveGuardedAndDie);
}

// The guarded file is kept from now on (it was renamed or removed).
inline void KeepOnTermination()
{
    Guarded = 0;
}

} // namespace PosixFiles
