/*
 * Keeps one partial path and one child pid in globals that the signal handler reads; the handler
 * is installed by the first watch call that needs it.
 */
#include "SignalCleanup.h"

#include <QFile>

#include <csignal>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Plain buffers: the handler may only use async-signal-safe calls.
char g_partialPath[4096];
volatile sig_atomic_t g_partialSet = 0;
volatile pid_t g_childPid = 0;

extern "C" void cleanUpAndDie(int sig)
{
    // A pid of 0 would signal the whole process group.
    if (g_childPid > 0)
        ::kill(g_childPid, SIGTERM);
    if (g_partialSet)
        ::unlink(g_partialPath);
    // With the default action back, the raised signal ends the process.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void installHandlers()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        std::signal(sig, cleanUpAndDie);
}

} // namespace

void WatchPartialFile(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    // The flag is down while the buffer changes, so the handler never unlinks a half-written path.
    // A path of 4096 bytes or more stays unwatched.
    g_partialSet = 0;
    if (bytes.size() >= static_cast<int>(sizeof(g_partialPath)))
        return;
    std::memcpy(g_partialPath, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
    g_partialSet = 1;
    installHandlers();
}

void UnwatchPartialFile()
{
    g_partialSet = 0;
}

void WatchChild(long long pid)
{
    g_childPid = static_cast<pid_t>(pid);
    installHandlers();
}

void UnwatchChild()
{
    g_childPid = 0;
}
