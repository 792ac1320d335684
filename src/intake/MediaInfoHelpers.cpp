#include "intake/MediaInfoHelpers.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>
#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// A library that takes longer than this over one file is taken to hang in it.
constexpr int kAnswerTimeoutMs = 60000;
// No answer of a sane file comes near this.
constexpr quint32 kMaxFrameBytes = 64u << 20;
// The descriptor the helper finds its socket on.
constexpr int kHelperFd = 3;

constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

bool waitReadable(int fd, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const qint64 left = deadline.remainingTime();
        const int ready = ::poll(&p, 1, left < 0 ? -1 : int(left));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool readAll(int fd, char *data, size_t size, const QDeadlineTimer &deadline)
{
    while (size > 0) {
        if (!waitReadable(fd, deadline))
            return false;
        const ssize_t got = ::recv(fd, data, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= size_t(got);
    }
    return true;
}

bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        // A helper that died must not end this process with SIGPIPE.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

struct Helper {
    pid_t pid = -1;
    int fd = -1;
};

// Starts this program again as a helper, its end of a socket pair on
// descriptor 3. The helper serves before the program's main() would run.
bool startHelper(Helper &helper)
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    // The child's end must not already be descriptor 3: moving a descriptor
    // onto itself would keep its close-on-exec flag.
    if (pair[1] == kHelperFd) {
        const int moved = ::fcntl(pair[1], F_DUPFD_CLOEXEC, kHelperFd + 1);
        ::close(pair[1]);
        pair[1] = moved;
    }
    // Read under Qt's environment lock: the list's thread may set a
    // variable meanwhile.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kMediaInfoHelperVariable), QString::number(kHelperFd));
    std::vector<std::string> env;
    for (const QString &entry : environment.toStringList())
        env.push_back(entry.toLocal8Bit().toStdString());
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char name[] = "sonicmill-mediainfo";
    char *argv[] = {name, nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], kHelperFd);
    pid_t pid = -1;
    const int failed =
        pair[1] < 0 ? EBADF
                    : posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (pair[1] >= 0)
        ::close(pair[1]);
    if (failed != 0) {
        ::close(pair[0]);
        return false;
    }
    helper.pid = pid;
    helper.fd = pair[0];
    return true;
}

void endHelper(const Helper &helper)
{
    ::kill(helper.pid, SIGKILL);
    ::close(helper.fd);
    while (::waitpid(helper.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The helpers not in use; they live as long as the program (each ends when
// its socket closes with the program).
class HelperPool
{
public:
    static HelperPool &instance()
    {
        // Never destroyed: a worker may hand its helper back while the
        // program ends.
        static HelperPool *pool = new HelperPool;
        return *pool;
    }

    // A free helper, or a new one (`started`); false when none can be started.
    bool acquire(Helper &helper, bool &started)
    {
        started = false;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_free.isEmpty()) {
                helper = m_free.takeLast();
                return true;
            }
            if (m_cannotStart)
                return false;
        }
        started = startHelper(helper);
        if (started)
            return true;
        QMutexLocker lock(&m_mutex);
        m_cannotStart = true;
        return false;
    }

    void release(const Helper &helper)
    {
        QMutexLocker lock(&m_mutex);
        m_free.append(helper);
    }

private:
    QMutex m_mutex;
    QVector<Helper> m_free;
    bool m_cannotStart = false;
};

} // namespace

QString MediaInfoSnapshot::get(MediaStream kind, int number, const QString &parameter) const
{
    const QVector<QHash<QString, QString>> &ofKind = streams[int(kind)];
    if (number < 0 || number >= ofKind.size())
        return QString();
    return ofKind.at(number).value(parameter);
}

bool ReadFrame(int fd, QByteArray &payload, int timeoutMs)
{
    const QDeadlineTimer deadline =
        timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    quint32 size = 0;
    if (!readAll(fd, reinterpret_cast<char *>(&size), sizeof size, deadline) ||
        size > kMaxFrameBytes)
        return false;
    payload.resize(qsizetype(size));
    return readAll(fd, payload.data(), size, deadline);
}

bool WriteFrame(int fd, const QByteArray &payload)
{
    const quint32 size = quint32(payload.size());
    return sendAll(fd, reinterpret_cast<const char *>(&size), sizeof size) &&
           sendAll(fd, payload.constData(), size_t(payload.size()));
}

QByteArray EncodeRequest(const MediaInfoRequest &request)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << request.path << request.plain;
    return payload;
}

bool DecodeRequest(const QByteArray &payload, MediaInfoRequest &request)
{
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    in >> request.path >> request.plain;
    return in.status() == QDataStream::Ok;
}

QByteArray EncodeSnapshot(const MediaInfoSnapshot &snapshot)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << snapshot.opened;
    for (const auto &ofKind : snapshot.streams)
        out << ofKind;
    return payload;
}

bool DecodeSnapshot(const QByteArray &payload, MediaInfoSnapshot &snapshot)
{
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    in >> snapshot.opened;
    for (auto &ofKind : snapshot.streams)
        in >> ofKind;
    return in.status() == QDataStream::Ok;
}

bool ReadThroughHelper(const QString &path, bool plain, MediaInfoSnapshot &snapshot)
{
    snapshot = MediaInfoSnapshot();
    const QByteArray request = EncodeRequest({path, plain});
    // A helper that ended while it waited (killed from outside) takes no
    // request; the next one, or a new one, gets it.
    for (;;) {
        Helper helper;
        bool started = false;
        if (!HelperPool::instance().acquire(helper, started))
            return false;
        if (!WriteFrame(helper.fd, request)) {
            endHelper(helper);
            if (started)
                return true;
            continue;
        }
        QByteArray answer;
        if (ReadFrame(helper.fd, answer, kAnswerTimeoutMs) && DecodeSnapshot(answer, snapshot)) {
            HelperPool::instance().release(helper);
            return true;
        }
        // The library crashed or hung on this file: the file is not read,
        // and the helper is replaced when the next file needs one.
        endHelper(helper);
        snapshot = MediaInfoSnapshot();
        return true;
    }
}
