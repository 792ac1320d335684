#pragma once

#include <QByteArray>

// What /proc/<pid>/stat says of a process: whether it exists, its state
// letter ("Z" zombie, "X" dead), its process group and its start time.
struct ProcStat {
    bool exists = false;
    char state = 0;
    qint64 group = 0;
    QByteArray startTime; // clock ticks after boot, as /proc writes it

    // Killed or ended, not yet reaped (or about to vanish).
    bool ended() const { return state == 'Z' || state == 'X'; }
};

ProcStat ReadProcStat(qint64 pid);
