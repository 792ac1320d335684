// The CDDB reply side without a network: request URLs, charset decoding, the
// "query" scan and xmcd records (real ones from other projects' test data,
// continuation lines, escapes, hostile values).

#include "cd/CddbReply.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace
{
QString testdata(const QString &name)
{
    return QStringLiteral(SONICMILL_TESTDATA_DIR "/xmcd/") + name;
}

QString readLatin1(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}
} // namespace

class TestCddbReply : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void requestUrl_data();
    void requestUrl();
    void decode_data();
    void decode();
    void queryScan_data();
    void queryScan();
    void readArguments();
    void record_data();
    void record();
    void realRecords();
    void tooManyTitles();
    void garbage();
};

void TestCddbReply::requestUrl_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("url"); // empty: no request can be made

    const QString hello = QStringLiteral("&hello=me+example.org+SonicMill+1.0.0&proto=6");
    QTest::newRow("query") << "http://127.0.0.1:8080" << "query" << "0c025803 3 0 15000 30000 600"
                           << "http://127.0.0.1:8080/~cddb/cddb.cgi?cmd=cddb+query+0c025803+3+0+"
                              "15000+30000+600" + hello;
    QTest::newRow("read") << "http://127.0.0.1:8080" << "read" << "rock 7a0b9a09"
                          << "http://127.0.0.1:8080/~cddb/cddb.cgi?cmd=cddb+read+rock+7a0b9a09" +
                                 hello;
    QTest::newRow("bare host, trailing slashes")
        << "gnudb.gnudb.org//" << "read" << "rock 7a0b9a09"
        << "http://gnudb.gnudb.org/~cddb/cddb.cgi?cmd=cddb+read+rock+7a0b9a09" + hello;
    QTest::newRow("https kept") << "https://cddb.example" << "read" << "rock 1"
                                << "https://cddb.example/~cddb/cddb.cgi?cmd=cddb+read+rock+1" + hello;
    // A category from the network cannot add a parameter or a word.
    QTest::newRow("hostile category")
        << "http://h" << "read" << "rock&proto=1+x 7a0b9a09"
        << "http://h/~cddb/cddb.cgi?cmd=cddb+read+rock%26proto%3D1%2Bx+7a0b9a09" + hello;
    QTest::newRow("empty server") << "" << "query" << "1" << "";
    QTest::newRow("other scheme") << "ftp://h" << "query" << "1" << "";
    QTest::newRow("no host") << "http://" << "query" << "1" << "";
}

void TestCddbReply::requestUrl()
{
    QFETCH(QString, server);
    QFETCH(QString, command);
    QFETCH(QString, arguments);
    QFETCH(QString, url);
    const QUrl built = CddbRequestUrl(
        {server, QStringLiteral("me@example.org"), QStringLiteral("SonicMill"), QStringLiteral("1.0.0")},
        command, arguments);
    if (url.isEmpty()) {
        QVERIFY(!built.isValid() || built.isEmpty());
        return;
    }
    QCOMPARE(built.toString(QUrl::FullyEncoded), url);
}

void TestCddbReply::decode_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");

    const QByteArray utf8 = QStringLiteral("Björk – Ærø").toUtf8();
    const QByteArray latin1 = QStringLiteral("Björk Ærø").toLatin1();
    QTest::newRow("utf-8 named") << utf8 << QByteArray("text/plain; charset=UTF-8")
                                 << QStringLiteral("Björk – Ærø");
    QTest::newRow("quoted charset") << utf8 << QByteArray("text/plain;charset=\"utf-8\"")
                                    << QStringLiteral("Björk – Ærø");
    QTest::newRow("latin-1 named") << latin1 << QByteArray("text/plain; charset=ISO-8859-1")
                                   << QStringLiteral("Björk Ærø");
    QTest::newRow("no charset, valid utf-8") << utf8 << QByteArray("text/plain")
                                             << QStringLiteral("Björk – Ærø");
    QTest::newRow("no header, latin-1 bytes") << latin1 << QByteArray()
                                              << QStringLiteral("Björk Ærø");
    QTest::newRow("no charset, windows-1252 quotes")
        << QByteArray("\x93Hi\x94 \x80 5") << QByteArray("text/plain")
        << QStringLiteral("“Hi” € 5");
    QTest::newRow("unknown charset") << utf8 << QByteArray("text/plain; charset=x-klingon")
                                     << QStringLiteral("Björk – Ærø");
}

void TestCddbReply::decode()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QCOMPARE(DecodeCddbReply(body, contentType), text);
}

void TestCddbReply::queryScan_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("matches");

    QTest::newRow("200 exact") << "200 rock 7a0b9a09 Artist / Title\r\n" << 200
                               << QStringList{"rock 7a0b9a09 Artist / Title"};
    QTest::newRow("210 several")
        << "210 Found exact matches, list follows (until terminating `.')\r\n"
           "rock 7a0b9a09 Artist / Title\r\nmisc 7a0b9a09 Artist / Title (live)\r\n.\r\n"
           "200 data 00000000 after the list\r\n"
        << 210 << QStringList{"rock 7a0b9a09 Artist / Title", "misc 7a0b9a09 Artist / Title (live)"};
    QTest::newRow("211 inexact, no closing dot")
        << "211 Found inexact matches\nsoundtrack 01020304 Some / One\n" << 211
        << QStringList{"soundtrack 01020304 Some / One"};
    QTest::newRow("210 empty list") << "210 Found exact matches\r\n.\r\n" << 210 << QStringList{};
    QTest::newRow("202 no match") << "202 No match for disc ID 0c025803.\r\n" << 202
                                  << QStringList{};
    QTest::newRow("server error") << "500 Command syntax error\r\n" << 500 << QStringList{};
    QTest::newRow("403 database corrupt") << "403 Database entry is corrupt.\r\n" << 403
                                          << QStringList{};
    QTest::newRow("no lines") << "" << -2 << QStringList{};
    QTest::newRow("only line ends") << "\r\n\r\n" << -2 << QStringList{};
    QTest::newRow("not a number") << "<html>Gateway</html>" << 500 << QStringList{};
    QTest::newRow("no line ends, long") << QString(100000, QLatin1Char('9')) << 999
                                        << QStringList{};
}

void TestCddbReply::queryScan()
{
    QFETCH(QString, reply);
    QFETCH(int, code);
    QFETCH(QStringList, matches);
    const CddbQueryReply scanned = ScanCddbQueryReply(reply);
    QCOMPARE(scanned.code, code);
    QCOMPARE(scanned.matches, matches);
}

void TestCddbReply::readArguments()
{
    QString category;
    QString discId;
    QVERIFY(CddbReadArguments(QStringLiteral("rock 7a0b9a09 Artist / Title"), &category, &discId));
    QCOMPARE(category, QStringLiteral("rock"));
    QCOMPARE(discId, QStringLiteral("7a0b9a09"));
    QVERIFY(!CddbReadArguments(QStringLiteral("rock"), &category, &discId));
    QVERIFY(!CddbReadArguments(QString(), &category, &discId));
}

void TestCddbReply::record_data()
{
    QTest::addColumn<QString>("xmcd");
    QTest::addColumn<QString>("discArtist");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QStringList>("artists");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("artist / album, track artists")
        << "DTITLE=Artist / Album\nTTITLE0=One\nTTITLE1=Two\nTTITLE2=Three\n"
           "TTITLE3=Song\nTTITLE4=Guest / Song\n"
        << "Artist" << "Album" << QStringList{"Artist", "Artist", "Artist", "Artist", "Guest"}
        << QStringList{"One", "Two", "Three", "Song", "Song"};
    QTest::newRow("no separator") << "DTITLE=Just A Title\nTTITLE0=Alone\n" << ""
                                  << "Just A Title" << QStringList{""} << QStringList{"Alone"};
    QTest::newRow("slash inside a name")
        << "DTITLE=AC/DC / Back in Black\nTTITLE0=Shoot to Thrill\nTTITLE1=AC/DC / Hells Bells\n"
        << "AC/DC" << "Back in Black" << QStringList{"AC/DC", "AC/DC"}
        << QStringList{"Shoot to Thrill", "Hells Bells"};
    // A continued title stays one title; later titles keep their numbers.
    QTest::newRow("continuation lines")
        << "DTITLE=Various / A very long com\nDTITLE=pilation title\n"
           "TTITLE0=First\nTTITLE1=Second part one, \nTTITLE1=part two\nTTITLE2=Third\n"
        << "Various" << "A very long compilation title" << QStringList{"Various", "Various", "Various"}
        << QStringList{"First", "Second part one, part two", "Third"};
    QTest::newRow("escapes") << "DTITLE=A\\\\B / C\\tD\nTTITLE0=Line\\nTwo\nTTITLE1=Keep \\\\n\n"
                             << "A\\B" << "C\tD" << QStringList{"A\\B", "A\\B"}
                             << QStringList{"Line\nTwo", "Keep \\n"};
    QTest::newRow("hostile titles stay text")
        << "DTITLE=../.. / ../../x\nTTITLE0=/\nTTITLE1=../../x\nTTITLE2= / \n"
        << "../.." << "../../x" << QStringList{"../..", "../..", "../.."}
        << QStringList{"/", "../../x", "/"};
    QTest::newRow("gap in numbers")
        << "DTITLE=A / B\nTTITLE0=One\nTTITLE2=Three\n" << "A" << "B"
        << QStringList{"A", "A", "A"} << QStringList{"One", "", "Three"};
    QTest::newRow("CR LF, status line and closing dot")
        << "210 rock 7a0b9a09 CD database entry follows\r\nDTITLE=A / B\r\nTTITLE0=One\r\n.\r\n"
        << "A" << "B" << QStringList{"A"} << QStringList{"One"};
    QTest::newRow("keys that are not track keys")
        << "DTITLE=A / B\nTTITLE0=One\nTTITLEX=x\nTTITLE=y\nTTITLE100=z\nttitle1=w\n"
        << "A" << "B" << QStringList{"A"} << QStringList{"One"};
    QTest::newRow("no titles") << "DTITLE=A / B\n" << "A" << "B" << QStringList{} << QStringList{};
}

void TestCddbReply::record()
{
    QFETCH(QString, xmcd);
    QFETCH(QString, discArtist);
    QFETCH(QString, album);
    QFETCH(QStringList, artists);
    QFETCH(QStringList, titles);
    const TCDDBAlbum record = ParseXmcdRecord(xmcd);
    QCOMPARE(record.DiscArtist, discArtist);
    QCOMPARE(record.AlbumTitle, album);
    QCOMPARE(record.TrackArtists, artists);
    QCOMPARE(record.TrackTitles, titles);
    QCOMPARE(record.TrackCount, titles.size());
    QCOMPARE(record.TrackExtData.size(), titles.size());
}

// Two real records of one disc: the second writes DTITLE and EXTD as two
// lines each, and means exactly what the first says in one.
void TestCddbReply::realRecords()
{
    const QString one = readLatin1(testdata(QStringLiteral("libcddb-misc-12345674")));
    const QString two = readLatin1(testdata(QStringLiteral("libcddb-misc-12345675")));
    if (one.isEmpty() || two.isEmpty())
        QSKIP("the shared xmcd test data is not here");

    const TCDDBAlbum record = ParseXmcdRecord(one);
    QCOMPARE(record.DiscArtist, QString());
    QCOMPARE(record.AlbumTitle, QStringLiteral("DiscTitle"));
    QCOMPARE(record.Year, QStringLiteral("2003"));
    QCOMPARE(record.Genre, QStringLiteral("Test data"));
    QCOMPARE(record.DiscExtData, QStringLiteral("DiscExt"));
    QCOMPARE(record.DiscLength, QStringLiteral("10 seconds"));
    QCOMPARE(record.TrackTitles, QStringList{QStringLiteral("TrackTitle1")});
    QCOMPARE(record.TrackArtists, QStringList{QString()});
    QCOMPARE(record.TrackCount, 1);
    QCOMPARE(record.Reserved, QString());

    QCOMPARE(ParseXmcdRecord(two), record);
}

void TestCddbReply::tooManyTitles()
{
    QString xmcd = QStringLiteral("DTITLE=A / B\nEXTD=x\n");
    for (int i = 0; i < 200; ++i)
        xmcd += QStringLiteral("TTITLE%1=T%1\nEXTT%1=E%1\n").arg(i);
    const TCDDBAlbum record = ParseXmcdRecord(xmcd);
    QCOMPARE(record.TrackCount, CddbMaxTracks);
    QCOMPARE(record.TrackTitles.size(), CddbMaxTracks);
    QCOMPARE(record.TrackArtists.size(), CddbMaxTracks);
    QCOMPARE(record.TrackExtData.size(), CddbMaxTracks);
    QCOMPARE(record.TrackTitles.at(2), QStringLiteral("T2"));
    QCOMPARE(record.TrackExtData.at(98), QStringLiteral("E98"));
}

void TestCddbReply::garbage()
{
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &b : bytes)
        b = char(generator.bounded(256));
    const QString text = DecodeCddbReply(bytes, QByteArray());
    const TCDDBAlbum record = ParseXmcdRecord(text);
    QVERIFY(record.TrackCount >= 0 && record.TrackCount <= CddbMaxTracks);
    QCOMPARE(record.TrackTitles.size(), record.TrackCount);
    const CddbQueryReply reply = ScanCddbQueryReply(text);
    QVERIFY(reply.matches.size() < 1 << 20);
}

QTEST_GUILESS_MAIN(TestCddbReply)
#include "tst_cddbreply.moc"
