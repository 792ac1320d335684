#include "cd/HttpFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

HttpFetch::HttpFetch(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_network(network)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        fail(HttpFetchResult::Timeout, QStringLiteral("No reply within the time limit"));
    });
}

HttpFetch::~HttpFetch() { abort(); }

void HttpFetch::start(const QNetworkRequest &request, qint64 maxBytes, int timeoutMs)
{
    abort();
    m_body.clear();
    m_maxBytes = maxBytes;
    const QUrl url = request.url();
    if (!url.isValid() || url.host().isEmpty()) {
        fail(HttpFetchResult::BadUrl, QStringLiteral("Invalid address: ") + url.toString());
        return;
    }
    QNetworkRequest r(request);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   QNetworkRequest::NoLessSafeRedirectPolicy);
    r.setMaximumRedirectsAllowed(5);
    m_reply = m_network->get(r);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpFetch::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HttpFetch::onFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &HttpFetch::progress);
    m_deadline.start(qMax(1, timeoutMs));
}

void HttpFetch::abort()
{
    ++m_generation;
    m_pending = false;
    m_deadline.stop();
    if (QNetworkReply *reply = m_reply.data()) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpFetch::onReadyRead()
{
    if (!m_reply)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_maxBytes) {
        fail(HttpFetchResult::TooLarge,
             QStringLiteral("Reply too large (%1 bytes)").arg(length.toLongLong()));
        return;
    }
    m_body += m_reply->read(m_maxBytes + 1 - m_body.size());
    if (m_body.size() > m_maxBytes)
        fail(HttpFetchResult::TooLarge, QStringLiteral("Reply larger than %1 bytes").arg(m_maxBytes));
}

void HttpFetch::onFinished()
{
    QNetworkReply *reply = m_reply.data();
    if (!reply)
        return;
    onReadyRead();
    if (!m_reply)
        return; // the size check ended it
    HttpFetchResult result;
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = reply->rawHeader("Content-Type");
    if (reply->error() != QNetworkReply::NoError && result.httpStatus < 400) {
        result.failure = HttpFetchResult::Network;
        result.errorText = reply->errorString();
    } else if (result.httpStatus >= 400) {
        result.failure = HttpFetchResult::HttpStatus;
        result.errorText = QStringLiteral("HTTP status %1").arg(result.httpStatus);
    } else {
        result.body = m_body;
    }
    m_body.clear();
    m_deadline.stop();
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    deliver(result);
}

void HttpFetch::fail(HttpFetchResult::Failure failure, const QString &text)
{
    abort();
    m_body.clear();
    HttpFetchResult result;
    result.failure = failure;
    result.errorText = text;
    deliver(result);
}

// Delivered from the event loop, so a caller never sees finished() inside its
// own call to start().
void HttpFetch::deliver(const HttpFetchResult &result)
{
    m_pending = true;
    const int generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, result] {
            if (generation != m_generation || !m_pending)
                return;
            m_pending = false;
            Q_EMIT finished(result);
        },
        Qt::QueuedConnection);
}
