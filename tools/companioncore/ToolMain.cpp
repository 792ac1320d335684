/*
 * Decodes arguments as file names into QStrings, and hands output lines, encoded as UTF-8, to the
 * plain C++ printers.
 */
#include "ToolMain.h"

#include <QFile>

QStringList ToolArguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QFile::decodeName(argv[i]));
    while (!args.isEmpty() && args.first().trimmed().isEmpty())
        args.removeFirst();
    return args;
}

void PrintLine(const QString &line)
{
    PrintOutLine(line.toUtf8().toStdString());
}

void PrintError(const QString &line)
{
    PrintErrLine(line.toUtf8().toStdString());
}
