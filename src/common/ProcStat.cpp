#include "common/ProcStat.h"

#include <QFile>
#include <QList>
#include <QString>

// The command name in brackets may hold blanks and brackets, so the fields
// are read after the last ')': state(3) ppid pgrp session tty_nr tpgid flags
// minflt cminflt majflt cmajflt utime stime cutime cstime priority nice
// num_threads itrealvalue starttime(22).
ProcStat ReadProcStat(qint64 pid)
{
    ProcStat stat;
    QFile file(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/stat"));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return stat;
    const QByteArray text = file.readAll();
    const int close = int(text.lastIndexOf(')'));
    if (close < 0)
        return stat;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 20 || fields.at(0).isEmpty())
        return stat;
    stat.exists = true;
    stat.state = fields.at(0).at(0);
    stat.group = fields.at(2).toLongLong();
    stat.startTime = fields.at(19);
    return stat;
}
