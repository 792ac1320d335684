#include "engine/ToolProcess.h"

#include "common/ProcStat.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// --- the guard of the tools' process groups ---
//
// The guard is a copy of the program made by fork() and never exec'd. The
// program has many threads at that point, so the guard, like a tool's child
// between fork and exec, makes only async-signal-safe calls: no allocation,
// no Qt, nothing that takes a lock.

constexpr int GuardCapacity = 256;

struct GuardedGroup {
    pid_t group;
    int leader; // a pidfd of the process that leads the group; -1 once it ended
};

int openPidfd(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

void killGroups(const GuardedGroup *groups, int count)
{
    for (int i = 0; i < count; ++i)
        ::kill(-groups[i].group, SIGKILL);
}

// One message from a tool that is about to start: its pid (which is its
// process group's id) and, as an attached descriptor, a pidfd of it. Answers
// false when the program's end of the socket is closed.
bool receiveGroup(int socket, GuardedGroup *groups, int *count)
{
    pid_t pid = 0;
    iovec data{&pid, sizeof pid};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(socket, &message, MSG_DONTWAIT);
    if (got == 0)
        return false;
    if (got < 0)
        return errno == EINTR || errno == EAGAIN;
    int pidfd = -1;
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
            std::memcpy(&pidfd, CMSG_DATA(c), sizeof pidfd);
    }
    if (got != sizeof pid || pid <= 0 || *count == GuardCapacity) {
        // Not a group to guard, or no room: the kernel's own kill of the
        // tool (PR_SET_PDEATHSIG) still holds.
        if (pidfd >= 0)
            ::close(pidfd);
        return true;
    }
    groups[(*count)++] = GuardedGroup{pid, pidfd};
    return true;
}

// Forgets the groups whose leader ended and in which no process is left. A
// group whose leader ended stays guarded while anything it started lives;
// its id cannot be given to a new process until then.
void dropEndedGroups(GuardedGroup *groups, int *count)
{
    for (int i = 0; i < *count;) {
        if (groups[i].leader < 0 && ::kill(-groups[i].group, 0) != 0 && errno == ESRCH) {
            groups[i] = groups[--*count];
            continue;
        }
        ++i;
    }
}

[[noreturn]] void runGuard(int socket)
{
    // Nothing of the program stays open here: its end of the socket must
    // close when the program ends, and no pipe or file of the program may
    // wait on the guard.
    if (socket > 0)
        ::syscall(SYS_close_range, 0U, unsigned(socket - 1), 0U);
    ::syscall(SYS_close_range, unsigned(socket + 1), ~0U, 0U);
    [[maybe_unused]] const int root = ::chdir("/");
    ::prctl(PR_SET_NAME, "sonicmill-guard", 0, 0, 0);
    // Out of the program's process group (a Ctrl+C or a stop from the
    // terminal is for the program); the guard outlives a hang-up or a
    // SIGTERM of the program to do its work.
    ::setpgid(0, 0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
        ::sigaction(s, &ignore, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGCHLD, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    static GuardedGroup groups[GuardCapacity];
    static pollfd watched[GuardCapacity + 1];
    static int watchedGroup[GuardCapacity + 1];
    int count = 0;
    for (;;) {
        int n = 0;
        bool leaderlessGroups = false;
        watched[n++] = pollfd{socket, POLLIN, 0};
        for (int i = 0; i < count; ++i) {
            if (groups[i].leader >= 0) {
                watchedGroup[n] = i;
                watched[n++] = pollfd{groups[i].leader, POLLIN, 0};
            } else {
                leaderlessGroups = true;
            }
        }
        // A group whose leader ended is looked at twice a second until it
        // is empty; otherwise the guard sleeps until something happens.
        const int ready = ::poll(watched, nfds_t(n), leaderlessGroups ? 500 : -1);
        if (ready < 0 && errno != EINTR)
            break;
        for (int k = 1; ready > 0 && k < n; ++k) {
            if (watched[k].revents == 0)
                continue;
            GuardedGroup &group = groups[watchedGroup[k]];
            ::close(group.leader);
            group.leader = -1;
        }
        if (ready > 0 && watched[0].revents != 0 && !receiveGroup(socket, groups, &count))
            break; // the program is gone
        dropEndedGroups(groups, &count);
    }
    killGroups(groups, count);
    ::_exit(0);
}

// Starts the guard once; the program's end of its socket, or -1 when there
// is no guard.
int startGuard()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0)
        runGuard(ends[1]);
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        return -1;
    }
    return ends[0];
}

int guardSocket()
{
    static const int socket = startGuard();
    return socket;
}

// In the tool's process, before exec: hands the guard the group to watch.
// The send never blocks and never raises SIGPIPE; a guard that is gone
// leaves the tool to the kernel's kill alone.
void tellGuard(int socket)
{
    if (socket < 0)
        return;
    const pid_t self = ::getpid();
    const int pidfd = openPidfd(self);
    iovec data{const_cast<pid_t *>(&self), sizeof self};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    if (pidfd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &pidfd, sizeof pidfd);
    }
    ::sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (pidfd >= 0)
        ::close(pidfd);
}

} // namespace

void PrepareToolProcess(QProcess &process)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    const pid_t parent = ::getpid();
    const int guard = guardSocket();
    // Runs in the child between fork and exec: only async-signal-safe calls.
    // The lowest priority is given by LowerToolPriority once the tool runs
    // its program: the program waits for the child until then, and a child
    // already at the lowest priority waits behind every busy tool first.
    process.setChildProcessModifier([parent, guard] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program may have ended between the fork and the line above:
        // the tool then has another parent already and must not start.
        if (::getppid() != parent)
            ::_exit(127);
        tellGuard(guard);
    });
}

void LowerToolPriority(qint64 pid)
{
    if (pid > 0)
        ::setpriority(PRIO_PGRP, id_t(pid), 19);
}

void SignalToolGroup(qint64 pid, int signalNumber, bool toolNotReaped)
{
    if (pid <= 0)
        return;
    ::kill(-pid_t(pid), signalNumber);
    if (toolNotReaped)
        ::kill(pid_t(pid), signalNumber);
}


bool ToolGroupAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 member = entry.toLongLong(&number);
        if (!number)
            continue;
        const ProcStat stat = ReadProcStat(member);
        if (stat.exists && stat.group == pid && !stat.ended())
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
