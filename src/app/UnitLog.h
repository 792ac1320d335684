#pragma once

#include "app/LogWriter.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class DesktopActions;

// The program's log writer: appends each line to its channel's file in the
// settings folder, opening and closing the file for every line. The main and
// deletion logs get a time stamp; the command log and the compression report
// take the text unchanged. Lines for the log window only are handed on by the
// outputLineAdded signal, which the window connects to.
class FileLogWriter : public QObject, public LogWriter
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // settingsFolder is where the log files live; clock gives the time of a
    // stamp (the current time when empty).
    explicit FileLogWriter(const QString &settingsFolder, Clock clock = {},
                           QObject *parent = nullptr);

    QString settingsFolder() const { return m_folder; }

    void writeLog(LogChannel channel, const QString &line) override;
    void writeLines(LogChannel channel, const QStringList &lines) override;
    void addOutputLine(const QString &line) override;

    // The line as written to the channel's file (time stamp where due).
    QString formatLine(LogChannel channel, const QString &line) const;

Q_SIGNALS:
    void outputLineAdded(const QString &line);

private:
    QString m_folder;
    Clock m_clock;
};

// "See logs": opens the settings folder, where the logs are, in the file manager.
void OpenLogFolder(DesktopActions &desktop, const QString &settingsFolder);
