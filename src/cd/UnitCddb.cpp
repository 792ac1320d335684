#include "cd/UnitCddb.h"

#include "app/GeneralSettings.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>

TCDDBInfo::TCDDBInfo(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_fetch(new HttpFetch(m_network, this))
{
    connect(m_fetch, &HttpFetch::finished, this, &TCDDBInfo::onFetched);
}

TCDDBInfo::~TCDDBInfo() = default;

void TCDDBInfo::applySettings(const GeneralSettings &settings)
{
    Server = settings.cddbServer;
    Email = settings.cddbEmail;
    TimeoutSeconds = settings.cddbTimeoutSeconds;
}

void TCDDBInfo::LookupDisc(const DiscToc &toc)
{
    cancel();
    m_result = CddbLookupResult();
    m_result.discId = CddbDiscId(toc);
    m_step = Step::Query;
    request(QStringLiteral("query"), m_result.discId + QLatin1Char(' ') + CddbQueryArguments(toc));
}

void TCDDBInfo::cancel()
{
    m_fetch->abort();
    m_step = Step::Idle;
}

void TCDDBInfo::request(const QString &command, const QString &arguments)
{
    const QUrl url =
        CddbRequestUrl({Server, Email, ApplicationName, ApplicationVersion}, command, arguments);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QString(ApplicationName + QLatin1Char('/') + ApplicationVersion));
    m_fetch->start(request, MaxReplyBytes, qBound(1, TimeoutSeconds, 600) * 1000);
}

void TCDDBInfo::onFetched(const HttpFetchResult &fetched)
{
    const QString server = Server;
    if (!fetched.ok()) {
        if (m_step == Step::Query)
            m_result.code = -1;
        finish(QStringLiteral("CDDB %1 failed (%2): %3")
                   .arg(m_step == Step::Query ? QStringLiteral("query") : QStringLiteral("read"),
                        server, fetched.errorText));
        return;
    }
    const QString text = DecodeCddbReply(fetched.body, fetched.contentType);
    if (m_step == Step::Query) {
        const CddbQueryReply reply = ScanCddbQueryReply(text);
        m_result.code = reply.code;
        m_result.matches = reply.matches;
        const bool found = reply.code == 200 || reply.code == 210 || reply.code == 211;
        QString discId;
        if (!found || reply.matches.isEmpty() ||
            !CddbReadArguments(reply.matches.first(), &m_result.category, &discId)) {
            finish(QStringLiteral("CDDB: no record for disc %1 (status %2)")
                       .arg(m_result.discId)
                       .arg(reply.code));
            return;
        }
        m_step = Step::Read;
        request(QStringLiteral("read"), m_result.category + QLatin1Char(' ') + discId);
        return;
    }
    // The read: a 210 status line, then the record up to the closing ".".
    const int status = CddbStatusCode(text.left(3));
    if (status != 210) {
        finish(QStringLiteral("CDDB read of %1 %2 answered status %3")
                   .arg(m_result.category, m_result.discId)
                   .arg(status));
        return;
    }
    const int end = text.indexOf(QRegularExpression(QStringLiteral("\\n\\.\\r?(\\n|$)")));
    const TCDDBAlbum album = ParseXmcdRecord(end < 0 ? text : text.left(end));
    if (album.TrackCount < 1) {
        finish(QStringLiteral("CDDB record %1 %2 holds no track title")
                   .arg(m_result.category, m_result.discId));
        return;
    }
    m_result.album = album;
    m_result.hasRecord = true;
    finish(QStringLiteral("CDDB record found: %1 %2 (%3 tracks)")
               .arg(m_result.category, m_result.discId)
               .arg(album.TrackCount));
}

void TCDDBInfo::finish(const QString &logText)
{
    m_step = Step::Idle;
    m_result.logText = logText;
    Q_EMIT finished(m_result);
}

CddbLookupResult TCDDBInfo::LookupDiscAndWait(const DiscToc &toc)
{
    QEventLoop loop;
    const QMetaObject::Connection done =
        connect(this, &TCDDBInfo::finished, &loop, &QEventLoop::quit);
    LookupDisc(toc);
    if (isBusy())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(done);
    return m_result;
}
