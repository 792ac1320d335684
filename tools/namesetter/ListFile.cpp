/*
 * Reads the rename list into memory with a size limit and parses it into a mode and two paths.
 * ReadListedMove handles the file and hands the bytes to ParseListedMove, which splits them into
 * lines, checks them and fills the result only when every check has passed.
 */
#include "ListFile.h"

#include "PathRules.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string trimmed(const std::string &text)
{
    std::string::size_type begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

bool ParseListedMove(const std::string &bytes, ListedMove *move, std::string *error)
{
    // Input shorter than three bytes simply compares unequal, so an empty list is handled here
    // too.
    const std::string text = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
    std::vector<std::string> lines;
    std::string::size_type at = 0;
    // A final line break yields one more, empty line: "3\n/a\n/b\n" splits into "3", "/a", "/b"
    // and "".
    for (;;) {
        const std::string::size_type end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    // Blank lines are dropped only beyond the third, so "1\n/a\n" keeps its empty third line and
    // is reported as an empty path, not as a wrong line count.
    while (lines.size() > 3 && trimmed(lines.back()).empty())
        lines.pop_back();
    if (lines.size() != 3) {
        *error = "The rename list must have three lines (mode, intermediate path, final path).";
        return false;
    }
    // Only the mode is trimmed. Blanks in the path lines are kept, since they can be part of a
    // file name.
    const std::string mode = trimmed(lines[0]);
    if (mode != "1" && mode != "2" && mode != "3") {
        *error = "The rename list's mode must be 1, 2 or 3, not \"" + mode + "\".";
        return false;
    }
    if (lines[1].empty() || lines[2].empty()) {
        *error = "A path of the rename list is empty.";
        return false;
    }
    move->mode = mode[0] - '0';
    move->intermediatePath = lines[1];
    move->finalPath = lines[2];
    return true;
}

bool ReadListedMove(const std::string &listPath, ListedMove *move, std::string *error)
{
    const int fd = ::open(listPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = "Cannot read the rename list " + listPath + ": " + SystemError(errno);
        return false;
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is repeated, not treated as a failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = "Cannot read the rename list " + listPath + ": " + SystemError(errno);
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        // Appending by count keeps zero bytes. The limit that follows is 1048576 bytes; a list of
        // exactly that size still passes.
        bytes.append(buffer, std::size_t(got));
        // A rename list is three paths; anything far larger is not one.
        if (bytes.size() > 1 << 20) {
            *error = "The rename list " + listPath + " is too large to be one.";
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return ParseListedMove(bytes, move, error);
}
