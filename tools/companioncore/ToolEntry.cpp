/*
 * Gives programs without Qt their argument list, line output and a silent TagLib.
 */
#include "ToolEntry.h"

#include "UnicodeText.h"
#include "common/PosixFiles.h"

#include <taglib/tdebuglistener.h>
#include <unistd.h>

std::vector<std::string> ToolArgumentList(int argc, char **argv)
{
    // With only blank arguments, first reaches argc and the list is empty.
    int first = 1;
    while (first < argc && UnicodeText::IsBlankText(argv[first]))
        ++first;
    return std::vector<std::string>(argv + first, argv + argc);
}

namespace
{

void printTo(int fd, const std::string &line)
{
    // Text and newline go out in a single WriteAll call instead of two.
    std::string bytes;
    bytes.reserve(line.size() + 1);
    bytes.append(line);
    bytes.push_back('\n');
    PosixFiles::WriteAll(fd, bytes.data(), static_cast<long long>(bytes.size()));
}

class SilentListener : public TagLib::DebugListener
{
public:
    void printMessage(const TagLib::String &) override {}
};

} // namespace

void PrintOutLine(const std::string &line)
{
    printTo(STDOUT_FILENO, line);
}

void PrintErrLine(const std::string &line)
{
    printTo(STDERR_FILENO, line);
}

void SilenceTagLib()
{
    // Static because TagLib keeps the bare pointer after this function returns.
    static SilentListener listener;
    TagLib::setDebugListener(&listener);
}
