#pragma once

#include <string>

// The rename list as the tool reads it (UTF-8, an optional byte-order mark,
// three lines ending in CR LF or LF): the existing-file mode (1 add index,
// 2 skip, 3 overwrite), the intermediate path and the final path. The program
// writes it with builders/RenameList.h; the rules here are the same.
struct ListedMove {
    int mode = 1;
    std::string intermediatePath;
    std::string finalPath;
};

enum { AddIndexMode = 1, SkipMode = 2, OverwriteMode = 3 };

// Parses the list's bytes; false with *error saying why.
bool ParseListedMove(const std::string &bytes, ListedMove *move, std::string *error);

// Reads and parses the list file.
bool ReadListedMove(const std::string &listPath, ListedMove *move, std::string *error);
