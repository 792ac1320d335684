#pragma once

#include <QString>

// The rename list: the file the rename stage hands to the rename tool
// (namesetter). UTF-8 with a byte-order mark and exactly three lines, each
// ended by CR LF: the existing-file mode ("1" add index, "2" skip,
// "3" overwrite), the intermediate output path, the final output path.

enum class ExistingFileMode { AddIndex = 1, Skip = 2, Overwrite = 3 };

struct RenameList {
    ExistingFileMode mode = ExistingFileMode::AddIndex;
    QString intermediatePath;
    QString finalPath;
};

// The file's text (without the byte-order mark). A path that holds a line
// break cannot be carried by a line-based list: the function then returns
// false and says why in *error.
bool RenameListText(const RenameList &list, QString *text, QString *error);

// Writes the list (replacing an older one; WriteScratchFile, in
// ScratchFile.cpp); false with a reason in *error when a path cannot be
// carried or the file cannot be written.
bool WriteRenameList(const QString &listPath, const RenameList &list, QString *error);

// Parses a list's text. Line ends may be CR LF or LF; blank lines after the
// third are tolerated. Paths are taken exactly (no trimming: blanks are legal
// in file names). False with a reason in *error when the list is malformed.
bool ParseRenameList(const QString &text, RenameList *list, QString *error);

// Reads a list file (the byte-order mark is optional).
bool ReadRenameList(const QString &listPath, RenameList *list, QString *error);
