#include "app/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace
{

enum ItemKind : quint8 { PathItem = 1, ActivationItem = 2 };

constexpr char Acknowledge = 'A';
constexpr int ConnectTimeoutMs = 2000;
constexpr int ReplyTimeoutMs = 10000;
constexpr int LockTimeoutMs = 5000;
// A client that sends this much without finishing a hand-over is dropped.
constexpr qint64 MaxPendingBytes = 64 * 1024 * 1024;

QDataStream::Version StreamVersion = QDataStream::Qt_6_0;

bool writeAll(QLocalSocket &socket, const QByteArray &data)
{
    if (socket.write(data) != data.size())
        return false;
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(ReplyTimeoutMs))
            return false;
    }
    return true;
}

} // namespace

QString SingleInstance::defaultServerName()
{
    // In the user's runtime folder, so that every start of the session finds
    // it whatever its TMPDIR, and no other user can reach it.
    const QString name = QStringLiteral("AUniqueName-") + QString::number(::getuid());
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : runtime + QLatin1Char('/') + name;
}

SingleInstance::SingleInstance(const QString &serverName, QObject *parent)
    : QObject(parent), m_serverName(serverName)
{
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Outcome SingleInstance::start(const QStringList &paths)
{
    // Two programs starting at once must not both decide that they are first,
    // nor remove each other's fresh socket as stale.
    const QString socketPath = QDir::isAbsolutePath(m_serverName)
                                   ? m_serverName
                                   : QDir::tempPath() + QLatin1Char('/') + m_serverName;
    QLockFile lock(socketPath + QStringLiteral(".lock"));
    lock.tryLock(LockTimeoutMs);
    if (handOver(paths))
        return Outcome::HandedOver;
    listen();
    return Outcome::Primary;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::handOver(const QStringList &paths)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return false;
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    for (const QString &path : paths)
        out << quint8(PathItem) << path;
    out << quint8(ActivationItem);
    if (!writeAll(socket, block))
        return false;
    // The answer says the first instance has taken everything. A first
    // instance too busy to answer has still been reached: this one ends.
    socket.waitForReadyRead(ReplyTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptClients);
    }
    // Only reached when nobody answered on the name, so a socket file of that
    // name was left by an instance that ended without closing it. (With the
    // user-only option Qt already puts its socket in place of such a file;
    // without it, listen fails until the file is removed.)
    if (m_server->listen(m_serverName))
        return true;
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

void SingleInstance::acceptClients()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        m_batches.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readClient(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_batches.remove(socket); // an unfinished hand-over is dropped
            socket->deleteLater();
        });
        readClient(socket);
    }
}

void SingleInstance::readClient(QLocalSocket *socket)
{
    if (!m_batches.contains(socket))
        return;
    QDataStream in(socket);
    in.setVersion(StreamVersion);
    for (;;) {
        in.startTransaction();
        quint8 kind = 0;
        Message message;
        in >> kind;
        if (kind == PathItem)
            in >> message.path;
        message.activation = kind == ActivationItem;
        if (!in.commitTransaction()) {
            if (in.status() == QDataStream::ReadPastEnd)
                break; // the rest has not arrived yet
            kind = 0;  // damaged data: drop the client below
        }
        if (kind != PathItem && kind != ActivationItem) {
            m_batches.remove(socket);
            socket->abort();
            return;
        }
        QList<Message> &batch = m_batches[socket];
        batch.append(message);
        if (message.activation) {
            m_queue.append(batch);
            batch.clear();
            socket->write(QByteArray(1, Acknowledge));
        }
    }
    if (socket->bytesAvailable() > MaxPendingBytes) {
        m_batches.remove(socket);
        socket->abort();
    }
    // Delivered from the event loop, not from inside the socket's signal: a
    // receiver may run a nested loop in which this socket ends and is deleted.
    QMetaObject::invokeMethod(this, &SingleInstance::deliver, Qt::QueuedConnection);
}

// Emits queued messages in order. A receiver may run a nested event loop that
// reads more clients; those messages wait in the queue for this loop.
void SingleInstance::deliver()
{
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_queue.isEmpty()) {
        const Message message = m_queue.takeFirst();
        if (message.activation)
            Q_EMIT activationRequested();
        else
            Q_EMIT pathReceived(message.path);
    }
    m_delivering = false;
}
