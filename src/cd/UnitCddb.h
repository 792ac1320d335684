#pragma once

#include "cd/CddbReply.h"
#include "cd/DiscToc.h"
#include "cd/HttpFetch.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
struct GeneralSettings;

// What one disc lookup found.
struct CddbLookupResult {
    // The query's result: the status code of the reply (200, 210, 211, 202,
    // an error status), -2 when the reply had no lines, -1 when the request
    // failed (no connection, a bad address, no reply in time, an HTTP error,
    // a reply too large).
    int code = -1;
    QStringList matches;   // the query's matches, "category discid Artist / Title"
    QString category;      // the match that was read
    QString discId;        // the disc ID the query asked about
    bool hasRecord = false; // the read succeeded with at least one track title
    TCDDBAlbum album;      // empty unless hasRecord
    QString logText;       // one line saying what happened, for the log
};
Q_DECLARE_METATYPE(CddbLookupResult)

// The CDDB client: asks a CDDB server over HTTP for a disc's record with a
// "query" and, when it finds a match, a "read" of the first match.
// Everything runs asynchronously on the owner's thread; finished() ends
// every LookupDisc (unless cancelled or replaced by the next LookupDisc).
class TCDDBInfo : public QObject
{
    Q_OBJECT
public:
    explicit TCDDBInfo(QObject *parent = nullptr);
    ~TCDDBInfo() override;

    QString ApplicationName = QStringLiteral("SonicMill"); // the hello's client name
    QString ApplicationVersion = QStringLiteral(SONICMILL_VERSION);
    QString Server;        // "http://host[:port]"; a bare host means http
    QString Email;         // the hello's user and host ("user@host")
    int TimeoutSeconds = 10; // per request, connecting and receiving included

    // The most a reply may hold; a larger one counts as a failed request.
    static constexpr qint64 MaxReplyBytes = 1024 * 1024;

    // Server, Email and TimeoutSeconds from the general settings.
    void applySettings(const GeneralSettings &settings);

    // Starts looking up the disc. The last record is cleared at once, so the
    // record of an earlier disc never outlives a new lookup.
    void LookupDisc(const DiscToc &toc);
    // Ends a running lookup without finished().
    void cancel();
    bool isBusy() const { return m_fetch->isRunning(); }
    const CddbLookupResult &lastResult() const { return m_result; }

    // Looks the disc up and returns when done, running a local event loop
    // meanwhile (the window keeps repainting); bounded by the time limit of
    // the two requests.
    CddbLookupResult LookupDiscAndWait(const DiscToc &toc);

Q_SIGNALS:
    void finished(const CddbLookupResult &result);

private:
    enum class Step { Idle, Query, Read };
    void request(const QString &command, const QString &arguments);
    void onFetched(const HttpFetchResult &fetched);
    void finish(const QString &logText);

    QNetworkAccessManager *m_network;
    HttpFetch *m_fetch;
    Step m_step = Step::Idle;
    CddbLookupResult m_result;
};
