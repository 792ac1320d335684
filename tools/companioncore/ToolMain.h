#pragma once

#include <QString>
#include <QStringList>

// What the three companion programs share at their entry point.

// The arguments after the program name. Argument strings begin with one or
// more placeholders, a quoted single blank that stands for the program name;
// depending on how the string was split they may reach the program, so every
// leading argument that is empty or blank is dropped. Paths are never blank.
QStringList ToolArguments(int argc, char **argv);

// One line on standard output / standard error (UTF-8, flushed).
void PrintLine(const QString &line);
void PrintError(const QString &line);

// TagLib's own diagnostics would end up in the captured output; they are
// swallowed.
void SilenceTagLib();
