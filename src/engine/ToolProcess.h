#pragma once

#include <QDeadlineTimer>
#include <QProcess>

// How every tool runs: output and error share one channel, the null device is
// its standard input, LC_ALL=C.UTF-8 is added to the program's environment
// (the tools then write UTF-8 tags and the English messages the parsers
// read), the working folder is the program's own, and the child gets its own
// process group, at the lowest CPU priority from its start on (see
// LowerToolPriority). Set once, when a slot is made.
//
// A tool never outlives the program, even when the program is killed:
// - the kernel sends the tool SIGKILL when the thread that started it ends
//   (PR_SET_PDEATHSIG). QProcess forks on the thread that calls start(), and
//   the slots start their tools on the main (GUI) thread, which ends only
//   with the process. A QProcess prepared here must therefore never be
//   started from a worker thread that may end before the tool does (a pool
//   thread expires when idle): its tool would be killed with the thread.
// - what the tool itself starts does not inherit that, so a small guard
//   process, forked once from the program, is told each tool's process group
//   as the tool starts and kills the groups still alive when the program is
//   gone (it sees the end of a socket only the program holds).
void PrepareToolProcess(QProcess &process);

// Gives a started tool and its process group the lowest priority (nice 19),
// so the tools never slow the window. Called by the program as soon as the
// tool's start returns (the tool has then just begun its program).
void LowerToolPriority(qint64 pid);

// Sends a signal to the whole process group a tool leads (its own pid) and,
// while the tool is not yet reaped, to the tool itself in case it has not
// moved into its group yet.
void SignalToolGroup(qint64 pid, int signalNumber, bool toolNotReaped);

// True while a process of the group led by pid is alive (zombies excluded).
bool ToolGroupAlive(qint64 pid);

// Waits until no live process is left in the group, or the deadline passes.
bool WaitToolGroupGone(qint64 pid, QDeadlineTimer deadline);
