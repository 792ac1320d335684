#pragma once

#include <QString>

#include <functional>

// The naming rule of "Add index to new files": while a file exists at the
// path, a counter n (from 1) goes up and the path's extension is replaced by
// "_" + n + ext, each attempt starting from the previous one. For song.mp3 the
// names tried are song_1.mp3, song_1_2.mp3, song_1_2_3.mp3, ...

// The extension of a path's file name, with its dot: from the last dot of the
// name on; empty when the name has no dot.
QString FileExtension(const QString &path);

// The path with its extension (from the last dot of the file name on, none
// when the name has no dot) replaced by newExtension.
QString ReplaceExtension(const QString &path, const QString &newExtension);

// The attempt after previousAttempt: its extension replaced by "_" + n + ext.
QString IndexedAttempt(const QString &previousAttempt, int n, const QString &extension);

// The first path, starting with path itself, for which exists() is false.
QString FirstFreeIndexedPath(const QString &path, const QString &extension,
                             const std::function<bool(const QString &)> &exists);
// The same against the file system (any entry, a folder too, counts).
QString FirstFreeIndexedPath(const QString &path, const QString &extension);
