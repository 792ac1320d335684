#pragma once

#include <QString>
#include <QStringList>

// The four log channels: the main log and the deletion log get a time stamp
// per line; the command log and the compression report do not.
enum class LogChannel { Main, Deletion, Command, Compression };

// Where core writes its log lines. The program's writer appends to the files
// in the settings folder (and shows the lines in the log window); tests record.
class LogWriter
{
public:
    virtual ~LogWriter() = default;
    // Appends one line to a channel (WriteLog).
    virtual void writeLog(LogChannel channel, const QString &line) = 0;
    // Appends lines to a channel in one go (a writer to files opens the file
    // once for them all).
    virtual void writeLines(LogChannel channel, const QStringList &lines)
    {
        for (const QString &line : lines)
            writeLog(channel, line);
    }
    // Appends one line to the log window's output list only (AddOutputLine).
    virtual void addOutputLine(const QString &line) = 0;
};
