#pragma once

#include <string>
#include <vector>

// Path and naming rules of the rename tool, on native (byte) paths. The tool
// links no Qt: one run moves one file, and loading QtCore with ICU would cost
// more than the move. The rules are the ones the program builds its names
// with (common/PathExtensions.h, builders/ExistingFileIndex.h).

// The extension of a path's file name, with its dot: from the last dot of the
// name on; empty when the name has no dot.
std::string FileExtension(const std::string &path);

// The path with its extension replaced by newExtension.
std::string ReplaceExtension(const std::string &path, const std::string &newExtension);

// "Add index to new files": the attempt after previousAttempt, its extension
// replaced by "_" + n + extension (song_1.mp3, song_1_2.mp3, ...).
std::string IndexedAttempt(const std::string &previousAttempt, int n, const std::string &extension);

// The extensions of the companions an output with this extension may have
// (".wv" gives ".wvc"); letter case is ignored.
std::vector<std::string> CompanionExtensions(const std::string &outputExtension);

// The first of the path and its companions that exists as any entry; empty
// when none does.
std::string ExistingOutputName(const std::string &path,
                               const std::vector<std::string> &companionExtensions);

// Any entry, a folder or a dangling link too.
bool EntryExists(const std::string &path);

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string &path);

// The path with "." and ".." resolved by name, repeated and trailing slashes
// removed.
std::string CleanPath(const std::string &path);

// Creates the folder and its missing parents; true when it is a folder then.
bool MakePath(const std::string &folder);

// strerror of the error number.
std::string SystemError(int error);

// One line on standard output / standard error, flushed.
void PrintLine(const std::string &line);
void PrintError(const std::string &line);
