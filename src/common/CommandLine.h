#pragma once

#include <QString>
#include <QStringList>

// Argument strings are kept in the Windows form (one string, paths in double
// quotes) because the logs show them that way. These two functions are the only
// place that knows the quoting rules:
//
// QuoteArg wraps a value in double quotes so that SplitCommandLine gives it back
// byte for byte: quotes become \" and backslashes that end up before a quote are
// doubled. A plain path comes out as "path", exactly the text a template shows.
QString QuoteArg(const QString &value);

// Splits a whole command line with the CommandLineToArgvW rules. The first
// token stands for the program name and is returned too; callers that pass an
// argument string (which begins with a blank or a quoted blank) drop it.
QStringList SplitCommandLine(const QString &commandLine);

// SplitCommandLine without the program-name token: the argv of a tool.
QStringList SplitArguments(const QString &argumentString);
