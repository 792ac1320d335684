#include "app/UnitLog.h"

#include "app/LogFiles.h"
#include "app/PlatformActions.h"

#include <QDir>

FileLogWriter::FileLogWriter(const QString &settingsFolder, Clock clock, QObject *parent)
    : QObject(parent), m_folder(settingsFolder), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

QString FileLogWriter::formatLine(LogChannel channel, const QString &line) const
{
    switch (channel) {
    case LogChannel::Main:
        // An empty text keeps the main log's blank separator lines unstamped.
        if (line.isEmpty())
            return line;
        [[fallthrough]];
    case LogChannel::Deletion:
        return QLatin1Char('[') + LogTimeStamp(m_clock()) + QStringLiteral("] ") + line;
    case LogChannel::Command:
    case LogChannel::Compression:
        break;
    }
    return line;
}

void FileLogWriter::writeLog(LogChannel channel, const QString &line)
{
    writeLines(channel, {line});
}

void FileLogWriter::writeLines(LogChannel channel, const QStringList &lines)
{
    // A line that cannot be written (no folder, no access) is dropped quietly:
    // logging must never stop the work it records.
    if (lines.isEmpty() || !EnsureLogFolder(m_folder))
        return;
    QStringList formatted;
    formatted.reserve(lines.size());
    for (const QString &line : lines)
        formatted.append(formatLine(channel, line));
    AppendLogLines(QDir(m_folder).filePath(LogFileName(channel)), formatted);
}

void FileLogWriter::addOutputLine(const QString &line)
{
    Q_EMIT outputLineAdded(line);
}

void OpenLogFolder(DesktopActions &desktop, const QString &settingsFolder)
{
    desktop.openFolder(settingsFolder);
}
