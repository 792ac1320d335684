#pragma once

#include <cstdint>
#include <string>

// The tag tool's file operations on native (byte) paths, in plain C++.

// Why a file the tool is given (the tag file, the cover picture) was not
// read. Such a file is read only when it is a regular file (after links) of
// a bounded size: a FIFO would block for ever, a link to a device could be
// read without end. The same rules as common/BoundedFile.h.
enum class ReadProblem { None, Missing, NotRegular, TooLarge, ReadFailed };

struct BoundedRead {
    ReadProblem problem = ReadProblem::None;
    std::string data;      // the bytes when problem is None
    std::string errorText; // the system's reason for Missing and ReadFailed
};

// Checks the path without opening it, opens it without blocking, checks the
// open descriptor again and reads at most the size seen then.
BoundedRead ReadBoundedFile(const std::string &path, std::int64_t limitBytes);

// "<path> does not exist", "<path> is not a regular file", "<path> is larger
// than 4096 MB", "<path> cannot be read: <reason>"; empty for None.
std::string ReadProblemText(const std::string &path, ReadProblem problem, std::int64_t limitBytes,
                            const std::string &errorText = std::string());

// Copies source into a new file with a unique hidden name ("." + prefix + "-"
// + random letters) inside folder, with the source's permission bits. The
// copy is removed when a termination signal ends the process until
// KeepOnTermination() is called. On failure nothing is left behind and *error
// says why.
bool CopyToTemporary(const std::string &source, const std::string &folder,
                     const std::string &prefix, std::string *tempPath, std::string *error);
void KeepOnTermination();

// The folder part of a path ("." for a bare name, "/" for a file in the root).
std::string FolderOf(const std::string &path);

// Whether the path names a regular file (after links).
bool IsRegularFile(const std::string &path);

// strerror of an errno value.
std::string SystemError(int error);
