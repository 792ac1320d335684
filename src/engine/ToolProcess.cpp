#include "engine/ToolProcess.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

void PrepareToolProcess(QProcess &process)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::setpriority(PRIO_PROCESS, 0, 19);
    });
}

void SignalToolGroup(qint64 pid, int signalNumber, bool toolNotReaped)
{
    if (pid <= 0)
        return;
    ::kill(-pid_t(pid), signalNumber);
    if (toolNotReaped)
        ::kill(pid_t(pid), signalNumber);
}

// The process group and state fields of /proc/<pid>/stat. The command name in
// brackets may hold blanks and brackets, so the fields are read after the
// last ')'.
static bool readStat(const QString &statPath, char *state, qint64 *group)
{
    QFile file(statPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // state ppid pgrp ...
    if (fields.size() < 3 || fields.at(0).isEmpty())
        return false;
    *state = fields.at(0).at(0);
    *group = fields.at(2).toLongLong();
    return true;
}

bool ToolGroupAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        char state = 0;
        qint64 group = 0;
        if (readStat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"), &state, &group) &&
            group == pid && state != 'Z' && state != 'X')
            return true;
    }
    return false;
}

bool WaitToolGroupGone(qint64 pid, QDeadlineTimer deadline)
{
    while (ToolGroupAlive(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}
