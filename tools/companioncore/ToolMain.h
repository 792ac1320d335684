#pragma once

#include "ToolEntry.h"

#include <QString>
#include <QStringList>

// The entry-point helpers of ToolEntry.h for the companion programs written
// with QtCore: arguments and lines as QStrings.

// The arguments after the program name, leading blank placeholders dropped.
QStringList ToolArguments(int argc, char **argv);

// One line on standard output / standard error (UTF-8, flushed).
void PrintLine(const QString &line);
void PrintError(const QString &line);
