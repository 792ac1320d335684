#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The outcome of one bounded HTTP GET.
struct HttpFetchResult {
    enum Failure { None, Network, Timeout, TooLarge, HttpStatus, BadUrl };
    Failure failure = None;
    int httpStatus = 0;       // 0 when no status line arrived
    QByteArray body;          // the whole body (empty after a failure)
    QByteArray contentType;   // the Content-Type header as sent
    QString errorText;        // what went wrong, for the log

    bool ok() const { return failure == None; }
};

// One GET with a bound on time and size, delivered on the thread that owns
// the object. The transfer itself runs on Qt's network threads, so the
// caller's event loop keeps running. The whole request (connecting, waiting
// and receiving) must end within the time limit; a body beyond the size
// limit (by its Content-Length or by what has arrived) ends the transfer.
// A status of 400 or above is a failure. finished() is emitted exactly once
// per start(), never from inside start(), and not after abort().
class HttpFetch : public QObject
{
    Q_OBJECT
public:
    HttpFetch(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~HttpFetch() override;

    void start(const QNetworkRequest &request, qint64 maxBytes, int timeoutMs);
    void abort();
    bool isRunning() const { return !m_reply.isNull() || m_pending; }

Q_SIGNALS:
    void finished(const HttpFetchResult &result);
    // Received bytes and the expected total (-1 when unknown).
    void progress(qint64 received, qint64 total);

private:
    void onReadyRead();
    void onFinished();
    void fail(HttpFetchResult::Failure failure, const QString &text);
    void deliver(const HttpFetchResult &result);

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    QByteArray m_body;
    qint64 m_maxBytes = 0;
    bool m_pending = false; // a result waits to be delivered
    int m_generation = 0;   // start() and abort() invalidate pending deliveries
};

Q_DECLARE_METATYPE(HttpFetchResult)
