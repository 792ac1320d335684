#pragma once

#include <QDeadlineTimer>
#include <QProcess>

// How every tool runs: output and error share one channel, the null device is
// its standard input, LC_ALL=C.UTF-8 is added to the program's environment
// (the tools then write UTF-8 tags and the English messages the parsers
// read), the working folder is the program's own, and the child gets its own
// process group at the lowest CPU priority. Set once, when a slot is made.
void PrepareToolProcess(QProcess &process);

// Sends a signal to the whole process group a tool leads (its own pid) and,
// while the tool is not yet reaped, to the tool itself in case it has not
// moved into its group yet.
void SignalToolGroup(qint64 pid, int signalNumber, bool toolNotReaped);

// True while a process of the group led by pid is alive (zombies excluded).
bool ToolGroupAlive(qint64 pid);

// Waits until no live process is left in the group, or the deadline passes.
bool WaitToolGroupGone(qint64 pid, QDeadlineTimer deadline);
