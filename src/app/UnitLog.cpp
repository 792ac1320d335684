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
    // A line that cannot be written (no folder, no access) is dropped quietly:
    // logging must never stop the work it records.
    if (!EnsureLogFolder(m_folder))
        return;
    AppendLogLines(QDir(m_folder).filePath(LogFileName(channel)),
                   {formatLine(channel, line)}, LogEncoding::Utf16LE);
}

void FileLogWriter::addOutputLine(const QString &line)
{
    Q_EMIT outputLineAdded(line);
}

void OpenLogFolder(DesktopActions &desktop, const QString &settingsFolder)
{
    desktop.openFolder(settingsFolder);
}
