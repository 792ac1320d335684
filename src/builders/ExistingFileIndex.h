#pragma once

#include "common/PathExtensions.h"

#include <QString>
#include <QStringList>

#include <functional>

// The naming rule of "Add index to new files": while a file exists at the
// path, a counter n (from 1) goes up and the path's extension is replaced by
// "_" + n + ext, each attempt starting from the previous one. For song.mp3 the
// names tried are song_1.mp3, song_1_2.mp3, song_1_2_3.mp3, ...

// The attempt after previousAttempt: its extension replaced by "_" + n + ext.
QString IndexedAttempt(const QString &previousAttempt, int n, const QString &extension);

// The first path, starting with path itself, for which exists() is false.
QString FirstFreeIndexedPath(const QString &path, const QString &extension,
                             const std::function<bool(const QString &)> &exists);
// The same against the file system (any entry, a folder too, counts).
QString FirstFreeIndexedPath(const QString &path, const QString &extension);

// Files a tool writes beside an output under the output's name belong to it:
// the correction file of a WavPack hybrid encode (".wvc" beside ".wv"). Such a
// companion takes every step its output takes: it gets the output's final
// name (the same index), is skipped or replaced with it, and never stays
// behind under the intermediate name.

// The extensions of the companions an output with this extension may have
// (".wv" gives ".wvc"); letter case is ignored.
QStringList CompanionExtensions(const QString &outputExtension);

// The first of the path and its companions (for the given companion
// extensions) that exists as any entry; empty when none does. A name is taken
// for an output when this is not empty: an output never lands beside a
// companion of another file.
QString ExistingOutputName(const QString &path, const QStringList &companionExtensions);
// The same, asking exists() whether a name is taken.
QString ExistingOutputName(const QString &path, const QStringList &companionExtensions,
                           const std::function<bool(const QString &)> &exists);
// Whether any entry (a folder or a dangling link too) has the path.
bool OutputNameExists(const QString &path);
