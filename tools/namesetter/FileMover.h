#pragma once

#include <string>

// Moving a file to its final name without ever losing data: a rename where
// the two names share a file system, otherwise a flushed copy under a
// temporary name in the destination folder that is then renamed into place,
// and the source removed last. On any failure the source stays where it was.

enum class MoveOutcome {
    Moved,
    TargetExists, // only for moves that must not replace: nothing was changed
    Failed
};

// Moves from to to unless something exists at to (checked atomically where
// the file system allows it).
MoveOutcome MoveWithoutReplacing(const std::string &from, const std::string &to,
                                 std::string *error);

// Moves from to to, replacing a file there; at every moment a complete file
// exists at to (the old one, then the new one).
MoveOutcome MoveReplacing(const std::string &from, const std::string &to, std::string *error);
