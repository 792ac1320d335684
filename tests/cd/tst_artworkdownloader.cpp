// The cover download against a local metadata service and image host: the
// outcome codes of every path, the resize, hostile addresses and sizes, and
// that without an API key nothing is requested.

#include "LocalHttpServer.h"

#include "cd/UnitArtworkDownloader.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

namespace
{
using Reply = LocalHttpServer::Reply;
const QString Key = QStringLiteral("0123456789abcdef0123456789abcdef");

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray metadataWith(const QString &imageLine)
{
    return ("<?xml version=\"utf-8\"?>\n<lfm status=\"ok\">\n<album>\n"
            "    <image size=\"small\">http://x/small.png</image>\n    " +
            imageLine + "\n</album>\n</lfm>\n")
        .toUtf8();
}
} // namespace

class TestArtworkDownloader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void outcomes_data();
    void outcomes();
    void noApiKey_data();
    void noApiKey();
    void imageLine();
};

void TestArtworkDownloader::outcomes_data()
{
    QTest::addColumn<int>("metaStatus");     // 0: the metadata request gets no answer
    QTest::addColumn<QString>("imageLine");  // "{IMG}" stands for the image's address
    QTest::addColumn<int>("imageStatus");
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("code");
    QTest::addColumn<QSize>("written");      // empty: no file

    const QString line = QStringLiteral("<image size=\"extralarge\">{IMG}</image>");
    const QByteArray png = pngBytes(40, 20);
    QTest::newRow("resized to 300 x 300") << 200 << line << 200 << png << 2 << 0 << QSize(300, 300);
    QTest::newRow("empty metadata reply") << 200 << QString("") << 200 << png << 3 << 1 << QSize();
    QTest::newRow("metadata HTTP error") << 500 << line << 200 << png << 3 << 1 << QSize();
    QTest::newRow("metadata never answers") << 0 << line << 200 << png << 3 << 1 << QSize();
    QTest::newRow("no image line") << 200 << QString("<name>x</name>") << 200 << png << 3 << 2
                                   << QSize();
    QTest::newRow("empty image address") << 200 << QString("<image size=\"extralarge\"></image>")
                                         << 200 << png << 3 << 2 << QSize();
    QTest::newRow("local file address")
        << 200 << QString("<image size=\"extralarge\">file:///etc/passwd</image>") << 200 << png
        << 3 << 2 << QSize();
    QTest::newRow("empty image") << 200 << line << 200 << QByteArray() << 3 << 3 << QSize();
    QTest::newRow("not a picture") << 200 << line << 200 << QByteArray("<html>nope</html>") << 3
                                   << 3 << QSize();
    QTest::newRow("image HTTP 404") << 200 << line << 404 << png << 3 << 1 << QSize();
    QTest::newRow("image of 25 MB") << 200 << line << 200 << QByteArray(25 << 20, 'x') << 3 << 3
                                    << QSize();
}

void TestArtworkDownloader::outcomes()
{
    QFETCH(int, metaStatus);
    QFETCH(QString, imageLine);
    QFETCH(int, imageStatus);
    QFETCH(QByteArray, image);
    QFETCH(int, state);
    QFETCH(int, code);
    QFETCH(QSize, written);

    QString base;
    LocalHttpServer server([&](const QByteArray &target) {
        Reply reply;
        if (target.startsWith("/2.0/")) {
            reply.mode = metaStatus == 0 ? Reply::Silent : Reply::Normal;
            reply.status = metaStatus;
            QString lineHere = imageLine;
            lineHere.replace(QStringLiteral("{IMG}"), base + QStringLiteral("/cover.png"));
            reply.body = imageLine.isEmpty() ? QByteArray() : metadataWith(lineHere);
        } else {
            reply.status = imageStatus;
            reply.contentType = "image/png";
            reply.body = image;
        }
        return reply;
    });
    base = server.url();
    QTemporaryDir dir;
    TDownloadParams params;
    params.Artist = QStringLiteral("AC/DC & Friends");
    params.Album = QStringLiteral("Ærø = ?");
    params.Resize = true;
    TArtworkDownloader downloader(params);
    downloader.Host = server.url() + QLatin1Char('/');
    downloader.ApiKey = Key;
    downloader.TimeoutSeconds = 1;
    downloader.OutputFile = dir.filePath(QStringLiteral("cdcover.jpg"));
    QSignalSpy spy(&downloader, &TArtworkDownloader::finished);
    downloader.Start();
    QCOMPARE(downloader.State, quint8(1));
    QVERIFY(spy.wait(20000)); // bounded: a hang fails here
    QCOMPARE(int(downloader.State), state);
    QCOMPARE(int(downloader.ErrorCode), code);
    QVERIFY(!downloader.ErrorMessage().isEmpty());
    QVERIFY(!downloader.LogText.isEmpty());

    const QUrlQuery query(QUrl(QString::fromLatin1(server.targets.value(0))));
    QCOMPARE(query.queryItemValue(QStringLiteral("method")), QStringLiteral("album.getinfo"));
    QCOMPARE(query.queryItemValue(QStringLiteral("api_key")), Key);
    QCOMPARE(query.queryItemValue(QStringLiteral("artist"), QUrl::FullyDecoded), params.Artist);
    QCOMPARE(query.queryItemValue(QStringLiteral("album"), QUrl::FullyDecoded), params.Album);
    for (const QByteArray &target : std::as_const(server.targets))
        QVERIFY(target.startsWith("/2.0/") || target == "/cover.png");

    QCOMPARE(QFile::exists(downloader.OutputFile), written.isValid());
    if (written.isValid())
        QCOMPARE(QImageReader(downloader.OutputFile).size(), written);
    QCOMPARE(dir.isValid() && QDir(dir.path()).entryList(QDir::Files).size(), written.isValid() ? 1 : 0);
}

void TestArtworkDownloader::noApiKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("none") << QString();
    QTest::newRow("upper case") << Key.toUpper();
    QTest::newRow("too short") << Key.left(31);
}

// Without a usable key: no request, no failure state (so no error box), and a
// log line that says why.
void TestArtworkDownloader::noApiKey()
{
    QFETCH(QString, key);
    LocalHttpServer server([](const QByteArray &) { return Reply{}; });
    QTemporaryDir dir;
    TArtworkDownloader downloader(TDownloadParams{});
    downloader.Host = server.url();
    downloader.ApiKey = key;
    downloader.OutputFile = dir.filePath(QStringLiteral("cdcover.jpg"));
    QSignalSpy spy(&downloader, &TArtworkDownloader::finished);
    downloader.Start();
    QVERIFY(spy.wait(20000));
    QCOMPARE(int(downloader.State), 2);
    QCOMPARE(int(downloader.ErrorCode), 0);
    QVERIFY(downloader.Skipped);
    QVERIFY(downloader.LogText.contains(QLatin1String("API key")));
    QVERIFY(server.targets.isEmpty());
    QVERIFY(!QFile::exists(downloader.OutputFile));
}

void TestArtworkDownloader::imageLine()
{
    QCOMPARE(ExtraLargeImageUrl(QStringLiteral(
                 "<image size=\"large\">http://a/l.png</image>\r\n"
                 "   <image size=\"extralarge\"> http://a/xl.png </image>  \r\n"
                 "<image size=\"extralarge\">http://a/second.png</image>\n")),
             QStringLiteral("http://a/xl.png"));
    QCOMPARE(ExtraLargeImageUrl(QStringLiteral("<a><image size=\"extralarge\">x</image></a>")),
             QString());
    QCOMPARE(ExtraLargeImageUrl(QString()), QString());
}

QTEST_GUILESS_MAIN(TestArtworkDownloader)
#include "tst_artworkdownloader.moc"
