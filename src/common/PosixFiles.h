#pragma once

// Small helpers over file descriptors, in plain C++ (no Qt): the companion
// tools that start once per output include them as well as the program.

#include <cerrno>
#include <cstddef>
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

} // namespace PosixFiles
