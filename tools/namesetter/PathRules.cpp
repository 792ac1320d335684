/*
 * Works out names and folders on plain byte strings and wraps a few system calls for the rename
 * tool. The extension functions rest on extensionStart, so they agree on what an extension is.
 * CleanPath and FolderOf work on the text alone, while EntryExists, ExistingOutputName and
 * MakePath ask the file system.
 */
#include "PathRules.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace
{

// Where the extension begins, or npos.
std::string::size_type extensionStart(const std::string &path)
{
    // The dot must lie in the file name: in "/a.b/song" the last dot is at 2 but the name starts
    // at 5, so there is no extension. A name such as ".hidden" counts as all extension.
    const std::string::size_type slash = path.rfind('/');
    const std::string::size_type nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string::size_type dot = path.rfind('.');
    return dot != std::string::npos && dot >= nameStart ? dot : std::string::npos;
}

// Changes only A to Z, so the bytes of multi-byte UTF-8 characters stay as they are.
std::string lowerAscii(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

bool isFolder(const std::string &path)
{
    struct stat info;
    // stat follows links, so a link to a folder counts as a folder.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void printTo(FILE *stream, const std::string &line)
{
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

std::string FileExtension(const std::string &path)
{
    const std::string::size_type start = extensionStart(path);
    return start == std::string::npos ? std::string() : path.substr(start);
}

std::string ReplaceExtension(const std::string &path, const std::string &newExtension)
{
    const std::string::size_type start = extensionStart(path);
    // A path without an extension gets the new one appended: "song" with ".wvc" becomes
    // "song.wvc".
    return (start == std::string::npos ? path : path.substr(0, start)) + newExtension;
}

std::string IndexedAttempt(const std::string &previousAttempt, int n, const std::string &extension)
{
    // Only the extension is cut, so earlier indexes stay in the name and build up from one attempt
    // to the next.
    return ReplaceExtension(previousAttempt, "_" + std::to_string(n) + extension);
}

std::vector<std::string> CompanionExtensions(const std::string &outputExtension)
{
    if (lowerAscii(outputExtension) == ".wv")
        return {".wvc"};
    return {};
}

bool EntryExists(const std::string &path)
{
    struct stat info;
    // lstat does not follow links, which is why a dangling link counts as an entry. Any failure of
    // the call reads as absent.
    return ::lstat(path.c_str(), &info) == 0;
}

std::string ExistingOutputName(const std::string &path,
                               const std::vector<std::string> &companionExtensions)
{
    if (EntryExists(path))
        return path;
    for (const std::string &extension : companionExtensions) {
        const std::string companion = ReplaceExtension(path, extension);
        if (EntryExists(companion))
            return companion;
    }
    return {};
}

std::string FolderOf(const std::string &path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For "/song.mp3" the part before the slash is empty, so the root is returned explicitly.
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string CleanPath(const std::string &path)
{
    // Parts are collected on a stack, so "/a/./b//../c" becomes "/a/c". Links are not looked up.
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    std::string::size_type at = 0;
    while (at <= path.size()) {
        std::string::size_type end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(at, end - at);
        if (part == "..") {
            // A ".." with nothing to remove is dropped in an absolute path but kept in a relative
            // one, so "../x" stays "../x".
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string clean = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i)
        clean += (i ? "/" : "") + parts[i];
    return clean.empty() ? "." : clean;
}

bool MakePath(const std::string &folder)
{
    if (isFolder(folder))
        return true;
    // Starting at 1 skips a leading slash: "/a/b" creates "/a", then "/a/b".
    std::string::size_type at = 1;
    for (;;) {
        const std::string::size_type slash = folder.find('/', at);
        const std::string part = folder.substr(0, slash);
        // EEXIST is accepted because parents may already be there or be created by another process
        // meanwhile.
        if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the result is checked
    // once more.
    return isFolder(folder);
}

std::string SystemError(int error)
{
    return std::strerror(error);
}

void PrintLine(const std::string &line)
{
    printTo(stdout, line);
}

void PrintError(const std::string &line)
{
    printTo(stderr, line);
}
