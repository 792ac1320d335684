#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running instance per user. The first instance listens on a local socket;
// a later start connects, hands over its command-line paths in order with a
// request to come to the front, and ends.
//
// Framing: a QDataStream of items, each a quint8 kind followed by its data
// (a QString for a path), so any path text arrives unchanged. The first
// instance answers the activation request with one byte, which tells the
// second instance that the hand-over is complete.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Primary, HandedOver };

    // "AUniqueName-" + the user id, in the user's runtime folder. A name
    // without a folder lives in the temporary folder (QLocalServer's rule).
    static QString defaultServerName();

    explicit SingleInstance(const QString &serverName = defaultServerName(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands the paths to a running instance (HandedOver: the caller ends), or
    // becomes the running instance and listens (Primary). A socket left by a
    // crashed instance is removed first. Primary is also the answer when
    // listening fails, so that the program still runs.
    Outcome start(const QStringList &paths);
    bool isListening() const;

Q_SIGNALS:
    // One per handed-over path, in order, then one activation request.
    void pathReceived(const QString &path);
    void activationRequested();

private:
    struct Message {
        bool activation = false;
        QString path;
    };

    bool handOver(const QStringList &paths);
    bool listen();
    void acceptClients();
    void readClient(QLocalSocket *socket);
    void deliver();

    QString m_serverName;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, QList<Message>> m_batches; // per client until its activation
    QList<Message> m_queue;                          // complete hand-overs, in order
    bool m_delivering = false;
};
