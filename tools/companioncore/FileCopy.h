#pragma once

#include <QString>

// Copies source into a new file with a unique hidden name ("." + prefix +
// random letters) inside folder, with the source's permission bits. With
// flush, the copy is on disk before it returns, so that renaming it over
// another file never exposes a partial copy. On failure nothing is left
// behind and *error says why.
bool CopyToTemporary(const QString &source, const QString &folder, const QString &prefix,
                     bool flush, QString *tempPath, QString *error);

// The temporary copy being worked on is removed when a termination signal
// (the program's Stop) ends the process, so that no hidden copy is left in
// the user's folder. One at a time; release it once it was renamed.
void RemoveOnTermination(const QString &tempPath);
void KeepOnTermination();

// Flushes a file's data to disk; false when that fails.
bool FlushToDisk(const QString &path);

// The folder part of a path ("." for a bare name).
QString FolderOf(const QString &path);

// strerror of errno as a QString.
QString SystemError(int error);
