// The CDDB client against a CDDB server on 127.0.0.1: the query and read
// round trip for every kind of answer, charsets, failed and hanging
// requests, oversized replies, and that no record outlives a new lookup.

#include "LocalHttpServer.h"

#include "app/GeneralSettings.h"
#include "cd/UnitCddb.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{
using Reply = LocalHttpServer::Reply;

DiscToc threeTracks()
{
    DiscToc toc;
    toc.trackStarts = {0, 15000, 30000};
    toc.leadOut = 45000;
    return toc;
}

const QByteArray Record = "210 rock 0c025803 CD database entry follows (until terminating `.')\r\n"
                          "# xmcd\r\n#\r\n# Disc length: 602 seconds\r\n"
                          "DISCID=0c025803\r\nDTITLE=Artist / Album\r\nDYEAR=1999\r\n"
                          "DGENRE=Rock\r\nTTITLE0=One\r\nTTITLE1=Guest / Two\r\nTTITLE2=Three\r\n"
                          "EXTD=\r\nEXTT0=\r\nEXTT1=\r\nEXTT2=\r\nPLAYORDER=\r\n.\r\n";

bool isQuery(const QByteArray &target) { return target.contains("cmd=cddb+query"); }

// A client pointed at the server, with a short time limit.
void pointAt(TCDDBInfo &client, const QString &server, int timeoutSeconds = 5)
{
    GeneralSettings settings;
    settings.cddbServer = server;
    settings.cddbEmail = QStringLiteral("tester@example.org");
    settings.cddbTimeoutSeconds = timeoutSeconds;
    client.applySettings(settings);
}

// Runs one lookup; the wait's bound is only the failure signal of a hang.
CddbLookupResult lookup(TCDDBInfo &client, const DiscToc &toc = threeTracks())
{
    QSignalSpy spy(&client, &TCDDBInfo::finished);
    client.LookupDisc(toc);
    if (!spy.wait(20000))
        return CddbLookupResult{-99, {}, {}, {}, false, {}, QStringLiteral("hung")};
    return spy.takeFirst().at(0).value<CddbLookupResult>();
}
} // namespace

class TestCddbClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void requestForm();
    void charsets_data();
    void charsets();
    void failedRequests_data();
    void failedRequests();
    void recordNeverOutlivesLookup();
    void waitingLookup();
};

void TestCddbClient::roundTrip_data()
{
    QTest::addColumn<QByteArray>("queryReply");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("readReply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("readCategory"); // empty: no read was made
    QTest::addColumn<bool>("hasRecord");

    QTest::newRow("200 exact") << QByteArray("200 rock 0c025803 Artist / Album\r\n") << 200
                               << Record << 200 << "rock" << true;
    QTest::newRow("210 several, first read")
        << QByteArray("210 Found exact matches, list follows (until terminating `.')\r\n"
                      "misc 0c025803 Artist / Album\r\nrock 0c025803 Other / Album\r\n.\r\n")
        << 200 << Record << 210 << "misc" << true;
    QTest::newRow("211 inexact")
        << QByteArray("211 Found inexact matches, list follows (until terminating `.')\r\n"
                      "jazz 0c025804 Artist / Album\r\n.\r\n")
        << 200 << Record << 211 << "jazz" << true;
    QTest::newRow("202 no match") << QByteArray("202 No match for disc ID 0c025803.\r\n") << 200
                                  << Record << 202 << "" << false;
    QTest::newRow("500 syntax error") << QByteArray("500 Command syntax error\r\n") << 200
                                      << Record << 500 << "" << false;
    QTest::newRow("210 with an empty list") << QByteArray("210 Found\r\n.\r\n") << 200 << Record
                                            << 210 << "" << false;
    QTest::newRow("empty reply") << QByteArray() << 200 << Record << -2 << "" << false;
    QTest::newRow("HTTP 500") << QByteArray("oops") << 500 << Record << -1 << "" << false;
    QTest::newRow("HTTP 404") << QByteArray() << 404 << Record << -1 << "" << false;
    QTest::newRow("read not found")
        << QByteArray("200 rock 0c025803 Artist / Album\r\n") << 200
        << QByteArray("401 rock 0c025803 No such CD entry in database.\r\n") << 200 << "rock"
        << false;
    QTest::newRow("read without titles")
        << QByteArray("200 rock 0c025803 Artist / Album\r\n") << 200
        << QByteArray("210 rock 0c025803 CD database entry follows\r\nDTITLE=A / B\r\n.\r\n")
        << 200 << "rock" << false;
    QTest::newRow("read is garbage") << QByteArray("200 rock 0c025803 Artist / Album\r\n") << 200
                                     << QByteArray("\x00\xff\x10garbage", 10) << 200 << "rock"
                                     << false;
}

void TestCddbClient::roundTrip()
{
    QFETCH(QByteArray, queryReply);
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, readReply);
    QFETCH(int, code);
    QFETCH(QString, readCategory);
    QFETCH(bool, hasRecord);

    LocalHttpServer server([&](const QByteArray &target) {
        Reply reply;
        if (isQuery(target)) {
            reply.status = httpStatus;
            reply.body = queryReply;
        } else {
            reply.body = readReply;
        }
        return reply;
    });
    TCDDBInfo client;
    pointAt(client, server.url());
    const CddbLookupResult result = lookup(client);

    QCOMPARE(result.code, code);
    QCOMPARE(result.hasRecord, hasRecord);
    QCOMPARE(server.targets.size(), readCategory.isEmpty() ? 1 : 2);
    if (!readCategory.isEmpty()) {
        QVERIFY2(server.targets.at(1).contains(QByteArray("cmd=cddb+read+" + readCategory.toLatin1() + "+0c025")),
                 server.targets.at(1).constData());
    }
    if (hasRecord) {
        QCOMPARE(result.album.DiscArtist, QStringLiteral("Artist"));
        QCOMPARE(result.album.AlbumTitle, QStringLiteral("Album"));
        QCOMPARE(result.album.Year, QStringLiteral("1999"));
        QCOMPARE(result.album.Genre, QStringLiteral("Rock"));
        QCOMPARE(result.album.TrackTitles, (QStringList{"One", "Two", "Three"}));
        QCOMPARE(result.album.TrackArtists, (QStringList{"Artist", "Guest", "Artist"}));
        QCOMPARE(result.album.DiscLength, QStringLiteral("602 seconds"));
    } else {
        QCOMPARE(result.album.TrackCount, 0);
    }
    QCOMPARE(client.lastResult().hasRecord, hasRecord);
    QVERIFY(!result.logText.isEmpty());
}

// The query carries the disc ID, the arguments (frame offsets and the disc's
// length in seconds), the four-word hello and level 6, the CDDB protocol's
// form.
void TestCddbClient::requestForm()
{
    LocalHttpServer server([](const QByteArray &) {
        Reply reply;
        reply.body = "202 No match\r\n";
        return reply;
    });
    TCDDBInfo client;
    pointAt(client, server.url() + QLatin1Char('/'));
    QCOMPARE(lookup(client).code, 202);
    QCOMPARE(server.targets.size(), 1);
    QCOMPARE(server.targets.at(0),
             QByteArray("/~cddb/cddb.cgi?cmd=cddb+query+0c025803+3+150+15150+30150+602"
                        "&hello=tester+example.org+SonicMill+" SONICMILL_VERSION "&proto=6"));
    QVERIFY(server.heads.at(0).contains("User-Agent: SonicMill/" SONICMILL_VERSION));
}

void TestCddbClient::charsets_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("title"); // TTITLE0 as sent
    QTest::addColumn<QString>("expected");

    QTest::newRow("latin-1 named") << QByteArray("text/plain; charset=ISO-8859-1")
                                   << QStringLiteral("Café Ærø").toLatin1()
                                   << QStringLiteral("Café Ærø");
    QTest::newRow("utf-8 named") << QByteArray("text/plain; charset=UTF-8")
                                 << QStringLiteral("Дорога – 道").toUtf8()
                                 << QStringLiteral("Дорога – 道");
    QTest::newRow("utf-8 unnamed") << QByteArray("text/plain")
                                   << QStringLiteral("Sigur Rós – Ágætis byrjun").toUtf8()
                                   << QStringLiteral("Sigur Rós – Ágætis byrjun");
    QTest::newRow("windows-1252 unnamed") << QByteArray("text/plain")
                                          << QByteArray("Caf\xe9 \x93live\x94")
                                          << QStringLiteral("Café “live”");
}

void TestCddbClient::charsets()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, title);
    QFETCH(QString, expected);
    LocalHttpServer server([&](const QByteArray &target) {
        Reply reply;
        reply.contentType = contentType;
        reply.body = isQuery(target) ? QByteArray("200 misc 0c025803 x / y\r\n")
                                     : "210 misc 0c025803\r\nDTITLE=A / B\r\nTTITLE0=" + title +
                                           "\r\n.\r\n";
        return reply;
    });
    TCDDBInfo client;
    pointAt(client, server.url());
    const CddbLookupResult result = lookup(client);
    QVERIFY(result.hasRecord);
    QCOMPARE(result.album.TrackTitles.value(0), expected);
}

// Every failure ends the lookup with -1 and no record, and in bounded time.
void TestCddbClient::failedRequests_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("bodyBytes");
    QTest::newRow("reply never comes") << int(Reply::Silent) << 0;
    QTest::newRow("connection closed at once") << int(Reply::Close) << 0;
    QTest::newRow("endless reply") << int(Reply::Endless) << 0;
    QTest::newRow("10 MB reply") << int(Reply::Normal) << 10 * 1024 * 1024;
    QTest::newRow("closed port") << -1 << 0;
    QTest::newRow("bad address") << -2 << 0;
}

void TestCddbClient::failedRequests()
{
    QFETCH(int, mode);
    QFETCH(int, bodyBytes);
    LocalHttpServer server([&](const QByteArray &) {
        Reply reply;
        reply.mode = Reply::Mode(qMax(0, mode));
        reply.body = QByteArray(bodyBytes, '2');
        return reply;
    });
    TCDDBInfo client;
    const QString address = mode == -1   ? LocalHttpServer::closedPortUrl()
                            : mode == -2 ? QStringLiteral("ftp://127.0.0.1")
                                         : server.url();
    pointAt(client, address, 1);
    const CddbLookupResult result = lookup(client);
    QCOMPARE(result.code, -1);
    QVERIFY(!result.hasRecord);
    QVERIFY(!client.isBusy());
    QVERIFY2(result.logText.contains(QLatin1String("failed")), qPrintable(result.logText));
}

void TestCddbClient::recordNeverOutlivesLookup()
{
    bool known = true;
    LocalHttpServer server([&](const QByteArray &target) {
        Reply reply;
        if (!known)
            reply.body = "202 No match\r\n";
        else
            reply.body = isQuery(target) ? QByteArray("200 rock 0c025803 Artist / Album\r\n") : Record;
        return reply;
    });
    TCDDBInfo client;
    pointAt(client, server.url());
    QVERIFY(lookup(client).hasRecord);
    QVERIFY(client.lastResult().hasRecord);

    known = false;
    DiscToc other = threeTracks();
    other.leadOut += 750;
    client.LookupDisc(other);
    QVERIFY(!client.lastResult().hasRecord); // cleared before any reply
    QCOMPARE(client.lastResult().album.TrackCount, 0);
    QSignalSpy spy(&client, &TCDDBInfo::finished);
    QVERIFY(spy.wait(20000));
    QCOMPARE(client.lastResult().code, 202);
    QVERIFY(!client.lastResult().hasRecord);
    QVERIFY(client.lastResult().album.TrackTitles.isEmpty());
}

// The waiting form keeps the event loop turning and returns the same result.
void TestCddbClient::waitingLookup()
{
    LocalHttpServer server([](const QByteArray &target) {
        Reply reply;
        reply.body = isQuery(target) ? QByteArray("200 rock 0c025803 Artist / Album\r\n") : Record;
        return reply;
    });
    TCDDBInfo client;
    pointAt(client, server.url());
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(0);
    const CddbLookupResult result = client.LookupDiscAndWait(threeTracks());
    QVERIFY(result.hasRecord);
    QCOMPARE(result.album.TrackCount, 3);
    QVERIFY(ticks > 0);

    pointAt(client, LocalHttpServer::closedPortUrl(), 1);
    QCOMPARE(client.LookupDiscAndWait(threeTracks()).code, -1);
}

QTEST_GUILESS_MAIN(TestCddbClient)
#include "tst_cddbclient.moc"
