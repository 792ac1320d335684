#pragma once

#include <string>
#include <vector>

// What the companion programs share at their entry point, in plain C++: they
// may start once per file and load no Qt.

// The arguments after the program name, as the system gave their bytes.
// Argument strings begin with one or more placeholders, a quoted single blank
// that stands for the program name; depending on how the string was split
// they may reach the program, so every leading argument that is empty or
// blank is dropped. Paths are never blank.
std::vector<std::string> ToolArgumentList(int argc, char **argv);

// One line on standard output / standard error, written at once.
void PrintOutLine(const std::string &line);
void PrintErrLine(const std::string &line);

// TagLib's own diagnostics would end up in the captured output; they are
// swallowed.
void SilenceTagLib();
