// The rip queue over a disc image: states, WAV files and log lines of a
// data track, a stop in the middle, and the AccurateRip report against a
// database served on 127.0.0.1.

#include "cd/AccurateRip.h"
#include "cd/CdRipSession.h"
#include "cd/LocalHttpServer.h"
#include "fixtures/CdImages.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

class TestCdRipSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void dataTrackEndsInErrorAndTheNextFollows();
    void stopDuringTheSecondTrack();
    void unticked();
    void accurateRip_data();
    void accurateRip();
    void realDatabaseResponse_data();
    void realDatabaseResponse();

private:
    bool setUp(CdRipSession &session, const QString &cue);
    QTemporaryDir m_dir;
    QVector<std::shared_ptr<QTemporaryDir>> m_temps;
    QVector<CdImages::Track> m_tracks;
    QString m_cue;
};

void TestCdRipSession::initTestCase()
{
    m_tracks = CdImages::ThreeTracks(m_dir.path());
    for (const CdImages::Track &t : std::as_const(m_tracks))
        QVERIFY(!t.pcm.isEmpty());
    m_cue = CdImages::WriteCueImage(m_dir.path(), QStringLiteral("disc"), m_tracks);
}

bool TestCdRipSession::setUp(CdRipSession &session, const QString &cue)
{
    const CdTocResult toc = ReadCdToc(cue);
    if (!toc.ok)
        return false;
    session.setDisc(toc.toc);
    // A temporary folder of the test's own: no WAV of another test is in it.
    m_temps.append(std::make_shared<QTemporaryDir>());
    session.setTracks(TrackRecordsWithoutLookup(toc.toc, m_temps.last()->path()));
    return true;
}

void TestCdRipSession::dataTrackEndsInErrorAndTheNextFollows()
{
    QVector<CdImages::Track> tracks = m_tracks;
    tracks[1].data = true;
    QTemporaryDir dir;
    const QString cue = CdImages::WriteCueImage(dir.path(), QStringLiteral("mixed"), tracks);
    RecordingLog log;
    CdRipSession session(&log);
    QVERIFY(setUp(session, cue));
    QSignalSpy finished(&session, &CdRipSession::ripFinished);
    CdRipOptions options;
    options.source = cue;
    options.mode = CdReadMode::Full;
    QVERIFY(session.StartRip({true, true, true}, options));
    QVERIFY(finished.wait(60000));
    const auto &t = session.tracks();
    QCOMPARE(t.at(0).RipState, quint8(rsRipped));
    QCOMPARE(t.at(1).RipState, quint8(rsRippingError));
    QCOMPARE(t.at(2).RipState, quint8(rsRipped));
    QVERIFY(!QFile::exists(t.at(1).WavPath));
    QCOMPARE(CdImages::WavPcm(t.at(2).WavPath), tracks.at(2).pcm);
    QCOMPARE(session.rippedCount(), 2);
    const QStringList errors = log.main.filter(QStringLiteral("CD ripper error"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\[\\d+\\] CD ripper error: Trying to rip a data "
                                               "track$"))
                 .match(errors.first())
                 .hasMatch(),
             qPrintable(errors.first()));
}

void TestCdRipSession::stopDuringTheSecondTrack()
{
    RecordingLog log;
    CdRipSession session(&log);
    QVERIFY(setUp(session, m_cue));
    QSignalSpy finished(&session, &CdRipSession::ripFinished);
    bool stopped = false;
    connect(&session, &CdRipSession::ripProgress, this, [&] {
        if (session.queuePosition() == 1 && !stopped) {
            stopped = true;
            session.StopRip();
        }
    });
    CdRipOptions options;
    options.source = m_cue;
    options.mode = CdReadMode::Full;
    QVERIFY(session.StartRip({true, true, true}, options));
    QTRY_VERIFY_WITH_TIMEOUT(stopped, 60000);
    QTest::qWait(300);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!session.isRipping());
    const auto &t = session.tracks();
    QCOMPARE(t.at(0).RipState, quint8(rsRipped));
    QCOMPARE(t.at(1).RipState, quint8(rsRipping));
    QCOMPARE(t.at(2).RipState, quint8(rsWaiting));
    QCOMPARE(CdImages::WavPcm(t.at(0).WavPath), m_tracks.at(0).pcm);
    QVERIFY(QFile::exists(t.at(1).WavPath)); // what the writer had written stays
    QVERIFY(!QFile::exists(t.at(2).WavPath));
}

void TestCdRipSession::unticked()
{
    CdRipSession session(nullptr);
    QVERIFY(setUp(session, m_cue));
    CdRipOptions options;
    options.source = m_cue;
    QVERIFY(!session.StartRip({false, false, false}, options));
    QVERIFY(!session.isRipping());
    QCOMPARE(session.tickedCount(), 0);
}

void TestCdRipSession::accurateRip_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("corruptTrack2");
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QStringList>("texts");
    const QString ok = QStringLiteral("Accurately ripped (confidence 7, v2)");
    QTest::newRow("matched") << 200 << false << true << QStringList{ok, ok, ok};
    QTest::newRow("mismatch on track 2")
        << 200 << true << true
        << QStringList{ok, QStringLiteral("Not accurate: the checksum does not match the database"),
                       ok};
    const QString absent = QStringLiteral("Not in the AccurateRip database");
    QTest::newRow("absent") << 404 << false << true << QStringList{absent, absent, absent};
    const QString unchecked = QStringLiteral("AccurateRip could not be checked");
    QTest::newRow("server down") << 200 << false << false
                                 << QStringList{unchecked, unchecked, unchecked};
}

void TestCdRipSession::accurateRip()
{
    QFETCH(int, status);
    QFETCH(bool, corruptTrack2);
    QFETCH(bool, serverUp);
    QFETCH(QStringList, texts);
    RecordingLog log;
    CdRipSession session(&log);
    QVERIFY(setUp(session, m_cue));
    // The database's record for this disc, from the tracks' own samples.
    const AccurateRipDiscId id = ComputeAccurateRipDiscId(session.disc());
    QByteArray body(13, '\0');
    body[0] = 3;
    qToLittleEndian<quint32>(id.id1, body.data() + 1);
    qToLittleEndian<quint32>(id.id2, body.data() + 5);
    qToLittleEndian<quint32>(id.cddbId, body.data() + 9);
    for (int i = 0; i < 3; ++i) {
        QByteArray pcm = m_tracks.at(i).pcm;
        if (corruptTrack2 && i == 1)
            pcm[5000] = char(pcm.at(5000) ^ 1);
        AccurateRipChecksum sum(pcm.size() / 4, i == 0, i == 2);
        sum.add(pcm.constData(), pcm.size());
        QByteArray entry(9, '\0');
        entry[0] = 7;
        qToLittleEndian<quint32>(sum.v2(), entry.data() + 1);
        body += entry;
    }
    LocalHttpServer server([&](const QByteArray &) {
        LocalHttpServer::Reply reply;
        reply.status = status;
        reply.body = status == 200 ? body : QByteArray();
        return reply;
    });
    QSignalSpy finished(&session, &CdRipSession::ripFinished);
    CdRipOptions options;
    options.source = m_cue;
    options.accurateRipHost = serverUp ? server.url() : LocalHttpServer::closedPortUrl();
    options.networkTimeoutSeconds = 5;
    QVERIFY(session.StartRip({true, true, true}, options));
    QVERIFY(finished.wait(60000));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(session.tracks().at(i).RipState, quint8(rsRipped));
        QCOMPARE(session.tracks().at(i).accurateRipText, texts.at(i));
    }
    QCOMPARE(log.main.filter(QStringLiteral("AccurateRip: track")).size(), 3);
    if (serverUp)
        QCOMPARE(server.targets.first(), QByteArray("/accuraterip/") + id.url(QString()).section(
                                             QStringLiteral("/accuraterip/"), 1).toLatin1());
}

void TestCdRipSession::realDatabaseResponse_data()
{
    QTest::addColumn<quint32>("checksum");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("mismatch");
    QTest::newRow("the first submission's")
        << 0x9cc1f32eu << "Accurately ripped (confidence 20, v1)" << false;
    QTest::newRow("the second submission's")
        << 0xdd97d2c3u << "Accurately ripped (confidence 7, v1)" << false;
    QTest::newRow("neither")
        << 0x12345678u << "Not accurate: the checksum does not match the database" << true;
}

// The real response of a two-track disc, served on 127.0.0.1, against track
// 2 ripped from an image of that disc's table whose samples are silence but
// one, crafted to give the checksum wanted.
void TestCdRipSession::realDatabaseResponse()
{
    QFETCH(quint32, checksum);
    QFETCH(QString, text);
    QFETCH(bool, mismatch);
    const QString shared = TestMedia::SharedTestDataDir();
    if (shared.isEmpty())
        QSKIP("the shared test data is absent");
    QFile response(shared + QStringLiteral("/accuraterip/dBAR-002-0000f21c-00027ef8-05021002.bin"));
    QVERIFY(response.open(QIODevice::ReadOnly));
    const QByteArray body = response.readAll();

    // Tracks at sectors 0 and 22365, lead-out 39615: the disc of the response.
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("disc.bin"));
    const QString cue = dir.filePath(QStringLiteral("disc.cue"));
    {
        QFile f(cue);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                "  TRACK 02 AUDIO\n    INDEX 01 04:58:15\n");
    }
    // v1 sums sample value x position: one sample v at odd position p gives
    // v * p, so v = checksum * p^-1 (mod 2^32).
    const quint32 p = 1001;
    quint32 inverse = p;
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - p * inverse;
    const quint32 value = checksum * inverse;
    {
        QFile f(bin);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(qint64(39615) * 2352)); // sparse: silence
        QVERIFY(f.seek(qint64(22365) * 2352 + (p - 1) * 4));
        char sample[4];
        qToLittleEndian<quint32>(value, sample);
        f.write(sample, 4);
    }
    LocalHttpServer server([&](const QByteArray &) {
        LocalHttpServer::Reply reply;
        reply.body = body;
        return reply;
    });
    RecordingLog log;
    CdRipSession session(&log);
    QVERIFY(setUp(session, cue));
    QCOMPARE(ComputeAccurateRipDiscId(session.disc()).fileName(),
             QStringLiteral("dBAR-002-0000f21c-00027ef8-05021002.bin"));
    QSignalSpy finished(&session, &CdRipSession::ripFinished);
    CdRipOptions options;
    options.source = cue;
    options.accurateRipHost = server.url();
    QVERIFY(session.StartRip({false, true}, options));
    QVERIFY(finished.wait(60000));
    const TTrackInfo &t = session.tracks().at(1);
    QCOMPARE(t.RipState, quint8(rsRipped));
    QCOMPARE(t.accurateRipV1, checksum);
    QCOMPARE(t.accurateRipText, text);
    QCOMPARE(t.accurateRipMismatch, mismatch);
    QFile::remove(t.WavPath);
}

QTEST_GUILESS_MAIN(TestCdRipSession)
#include "tst_cdripsession.moc"
