#pragma once

#include <QString>

// The extension of a path's file name, with its dot: from the last dot of the
// name on; empty when the name has no dot.
QString FileExtension(const QString &path);

// The path with its extension (from the last dot of the file name on, none
// when the name has no dot) replaced by newExtension.
QString ReplaceExtension(const QString &path, const QString &newExtension);

// The companion of an output path (a file a tool writes beside it under its
// name, ".wvc" beside ".wv"): the output's extension replaced by
// companionExtension.
QString CompanionPath(const QString &outputPath, const QString &companionExtension);

// The path without the "/" it ends with (several, too); "/" itself stays.
QString WithoutTrailingSlashes(QString path);
