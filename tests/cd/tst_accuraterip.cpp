// AccurateRip: the track checksums (closed forms over samples whose sums are
// known), the disc IDs and file name, real database responses, the verdicts
// and the fetch from a database host on 127.0.0.1.

#include "cd/AccurateRip.h"
#include "cd/AccurateRipFetch.h"
#include "cd/LocalHttpServer.h"
#include "fixtures/TestMedia.h"

#include <QFile>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray samples(quint32 value, int count)
{
    QByteArray bytes(count * 4, '\0');
    for (int i = 0; i < count; ++i)
        qToLittleEndian<quint32>(value, bytes.data() + i * 4);
    return bytes;
}

QByteArray submission(const AccurateRipDiscId &id, const QVector<QPair<int, quint32>> &tracks)
{
    QByteArray b(13, '\0');
    b[0] = char(tracks.size());
    qToLittleEndian<quint32>(id.id1, b.data() + 1);
    qToLittleEndian<quint32>(id.id2, b.data() + 5);
    qToLittleEndian<quint32>(id.cddbId, b.data() + 9);
    for (const auto &[confidence, crc] : tracks) {
        QByteArray t(9, '\0');
        t[0] = char(confidence);
        qToLittleEndian<quint32>(crc, t.data() + 1);
        b += t;
    }
    return b;
}

DiscToc twoTrackDisc()
{
    // The table behind the shared sample dBAR-002-0000f21c-00027ef8-05021002.
    DiscToc toc;
    toc.trackStarts = {0, 22365};
    toc.leadOut = 39615;
    return toc;
}

} // namespace

class TestAccurateRip : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checksumWindows_data();
    void checksumWindows();
    void checksumInPieces();
    void discIdAndUrl();
    void publishedDiscIds_data();
    void publishedDiscIds();
    void realResponses();
    void malformedResponses();
    void verdicts();
    void fetch_data();
    void fetch();
};

void TestAccurateRip::checksumWindows_data()
{
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("last");
    QTest::addColumn<qint64>("from"); // first counted 1-based position
    QTest::addColumn<qint64>("to");   // last counted position
    const qint64 n = 10 * 588;
    QTest::newRow("middle track") << false << false << qint64(1) << n;
    QTest::newRow("first track skips 2939") << true << false << qint64(2940) << n;
    QTest::newRow("last track skips 2940") << false << true << qint64(1) << n - 2940;
    QTest::newRow("only track") << true << true << qint64(2940) << n - 2940;
}

void TestAccurateRip::checksumWindows()
{
    QFETCH(bool, first);
    QFETCH(bool, last);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    const int n = 10 * 588;
    // A sample of 1: both checksums are the sum of the counted positions.
    AccurateRipChecksum one(n, first, last);
    one.add(samples(1, n).constData(), n * 4);
    const quint32 positions = quint32((to * (to + 1) - (from - 1) * from) / 2);
    QCOMPARE(one.v1(), positions);
    QCOMPARE(one.v2(), positions);
    // A sample of 0xffffffff: each product is i * 2^32 - i, so v1 adds -i and
    // v2 adds (-i) + (i - 1) = -1 per counted sample.
    AccurateRipChecksum full(n, first, last);
    full.add(samples(0xffffffffu, n).constData(), n * 4);
    QCOMPARE(full.v1(), quint32(0) - positions);
    QCOMPARE(full.v2(), quint32(0) - quint32(to - from + 1));
}

void TestAccurateRip::checksumInPieces()
{
    QByteArray pcm;
    for (int i = 0; i < 3000; ++i)
        pcm += char(i * 7 + 3);
    AccurateRipChecksum whole(750, true, true);
    whole.add(pcm.constData(), pcm.size());
    AccurateRipChecksum pieces(750, true, true);
    for (int at = 0; at < pcm.size();) {
        const int n = qMin(int(pcm.size()) - at, 1 + at % 7);
        pieces.add(pcm.constData() + at, n);
        at += n;
    }
    QCOMPARE(pieces.v1(), whole.v1());
    QCOMPARE(pieces.v2(), whole.v2());
}

void TestAccurateRip::discIdAndUrl()
{
    const AccurateRipDiscId id = ComputeAccurateRipDiscId(twoTrackDisc());
    QCOMPARE(id.fileName(), QStringLiteral("dBAR-002-0000f21c-00027ef8-05021002.bin"));
    QCOMPARE(id.url(QStringLiteral("http://host:8080/")),
             QStringLiteral("http://host:8080/accuraterip/c/1/2/"
                            "dBAR-002-0000f21c-00027ef8-05021002.bin"));
    QCOMPARE(id.url(QStringLiteral("db.example")),
             QStringLiteral("http://db.example/accuraterip/c/1/2/"
                            "dBAR-002-0000f21c-00027ef8-05021002.bin"));
}

Q_DECLARE_METATYPE(DiscToc)

// The IDs of real discs as the database knows them (ARver's and whipper's
// test suites, the enhanced CDs as EAC and dBpoweramp compute them): track
// lengths, the first track's pre-gap and the length of a data track in a
// second session 11400 sectors after the audio.
void TestAccurateRip::publishedDiscIds_data()
{
    QTest::addColumn<DiscToc>("toc");
    QTest::addColumn<QString>("id");
    auto disc = [](const QVector<int> &lengths, int pregap, int dataLength) {
        DiscToc toc;
        int at = pregap;
        for (int n : lengths) {
            toc.trackStarts.append(at);
            toc.dataTracks.append(false);
            at += n;
        }
        toc.leadOut = at;
        if (dataLength > 0) {
            toc.trackStarts.append(at + SessionGapSectors);
            toc.dataTracks.append(true);
            toc.leadOut = at + SessionGapSectors + dataLength;
            toc.multiSession = true;
        }
        return toc;
    };
    QTest::newRow("3 tracks") << disc({75258, 54815, 205880}, 0, 0)
                              << "dBAR-003-00084264-001cc184-19117f03.bin";
    QTest::newRow("1 track") << disc({279037}, 0, 0) << "dBAR-001-000441fd-000883fb-020e8801.bin";
    QTest::newRow("pre-gap") << disc({107450, 71470, 105737, 71600}, 33, 0)
                             << "dBAR-004-000e26d9-00380804-3e128e04.bin";
    QTest::newRow("1 track, pre-gap") << disc({143963}, 32, 0)
                                      << "dBAR-001-0002329b-00046516-02077f01.bin";
    QTest::newRow("hidden track one audio")
        << disc({14765, 14932, 12508, 525, 20937, 6025, 19753, 35570, 17777, 15258, 23515, 18512,
                 26168, 13440},
                12375, 0)
        << "dBAR-014-001ba337-01281b14-cf0c7b0e.bin";
    QTest::newRow("enhanced CD (Recoil, Liquid)")
        << disc({12617, 27720, 22738, 30185, 24705, 33750, 32475, 30920, 32195, 22880}, 0, 52066)
        << "dBAR-010-00164419-00b9f6e2-9e11600b.bin";
    QTest::newRow("enhanced CD, 1 audio track") << disc({90778}, 0, 164721)
                                                << "dBAR-001-00041293-00082527-100de602.bin";
    // whipper's Ladyhawke table as the drive reported it.
    DiscToc ladyhawke;
    ladyhawke.trackStarts = {0,      15537,  31691,  50866,  66466,  81202, 99409,
                             115920, 133093, 149847, 161560, 177682, 207106};
    ladyhawke.dataTracks = QVector<bool>(13, false);
    ladyhawke.dataTracks[12] = true;
    ladyhawke.leadOut = 210385;
    ladyhawke.multiSession = true;
    QTest::newRow("enhanced CD (Ladyhawke)") << ladyhawke
                                             << "dBAR-012-0013bd5a-00b8d489-c60af50d.bin";
    // A mixed-mode CD (Mortal Kombat Trilogy): data track 1, then 28 audio
    // tracks, in one session (CDDB frame offsets).
    const QVector<int> offsets = {150,    66728,  76502,  85963,  93760,  104048, 116066, 124743,
                                  134206, 142916, 151852, 160720, 169425, 178731, 188459, 196711,
                                  206354, 214845, 223686, 225746, 226384, 232668, 239447, 239931,
                                  244989, 254264, 260066, 261222, 261674};
    DiscToc mixed = DiscToc::fromFrameOffsets(offsets, 261976);
    mixed.dataTracks = QVector<bool>(offsets.size(), false);
    mixed.dataTracks[0] = true;
    QTest::newRow("mixed-mode CD") << mixed << "dBAR-028-00517a54-05a845d2-af0da31d.bin";
}

void TestAccurateRip::publishedDiscIds()
{
    QFETCH(DiscToc, toc);
    QFETCH(QString, id);
    QVERIFY(toc.isValid());
    QCOMPARE(ComputeAccurateRipDiscId(toc).fileName(), id);
    // On a multi-session disc the last audio track ends 11400 sectors before
    // the data session; the same table as a one-session image does not.
    const int last = toc.lastAudioIndex();
    if (toc.multiSession) {
        QCOMPARE(AccurateRipTrackEnd(toc, last), toc.trackStarts.at(last + 1) - SessionGapSectors);
        DiscToc image = toc;
        image.multiSession = false;
        QCOMPARE(AccurateRipTrackEnd(image, last), toc.trackStarts.at(last + 1));
        QCOMPARE(ComputeAccurateRipDiscId(image).fileName(), id);
    }
}

void TestAccurateRip::realResponses()
{
    const QString dir = TestMedia::SharedTestDataDir();
    if (dir.isEmpty())
        QSKIP("the shared test data is absent");
    QFile two(dir + QStringLiteral("/accuraterip/dBAR-002-0000f21c-00027ef8-05021002.bin"));
    QVERIFY(two.open(QIODevice::ReadOnly));
    const auto parsed = ParseAccurateRipResponse(two.readAll());
    QVERIFY(parsed);
    QCOMPARE(parsed->size(), 2);
    const QVector<QVector<QPair<int, quint32>>> expected = {
        {{12, 0x284fc705u}, {20, 0x9cc1f32eu}}, {{7, 0xdc77f9abu}, {7, 0xdd97d2c3u}}};
    for (int s = 0; s < 2; ++s) {
        const AccurateRipSubmission &sub = parsed->at(s);
        QCOMPARE(sub.trackCount, 2);
        QCOMPARE(sub.id1, 0x0000f21cu);
        QCOMPARE(sub.id2, 0x00027ef8u);
        QCOMPARE(sub.cddbId, 0x05021002u);
        for (int t = 0; t < 2; ++t) {
            QCOMPARE(sub.tracks.at(t).confidence, expected.at(s).at(t).first);
            QCOMPARE(sub.tracks.at(t).crc, expected.at(s).at(t).second);
        }
    }
    const AccurateRipVerdict verdict = VerifyAccurateRipTrack(parsed, 1, 0x9cc1f32eu, 0x12345678u);
    QCOMPARE(verdict.kind, AccurateRipVerdict::Accurate);
    QCOMPARE(verdict.confidence, 20);
    QCOMPARE(verdict.version, 1);

    QFile eleven(dir + QStringLiteral("/accuraterip/dBAR-011-0010e284-009228a3-9809ff0b.bin"));
    QVERIFY(eleven.open(QIODevice::ReadOnly));
    const auto big = ParseAccurateRipResponse(eleven.readAll());
    QVERIFY(big);
    QVERIFY(!big->isEmpty());
    for (const AccurateRipSubmission &sub : *big) {
        QCOMPARE(sub.trackCount, 11);
        QCOMPARE(sub.id1, 0x0010e284u);
        QCOMPARE(sub.id2, 0x009228a3u);
        QCOMPARE(sub.cddbId, 0x9809ff0bu);
    }
}

void TestAccurateRip::malformedResponses()
{
    AccurateRipDiscId id;
    id.trackCount = 2;
    const QByteArray good = submission(id, {{1, 1}, {2, 2}});
    QVERIFY(ParseAccurateRipResponse(good));
    QVERIFY(!ParseAccurateRipResponse(QByteArray()));
    QVERIFY(!ParseAccurateRipResponse(good.left(good.size() - 1)));
    QVERIFY(!ParseAccurateRipResponse(good + good.left(5)));
    QVERIFY(!ParseAccurateRipResponse("<html>not found</html>"));
}

void TestAccurateRip::verdicts()
{
    AccurateRipDiscId id;
    const QVector<AccurateRipSubmission> db = *ParseAccurateRipResponse(
        submission(id, {{3, 0xaaaa}, {4, 0xbbbb}}) + submission(id, {{5, 0xaaaa}, {6, 0xcccc}}));
    const auto check = [&](int index, quint32 v1, quint32 v2) {
        return VerifyAccurateRipTrack(db, index, v1, v2);
    };
    QCOMPARE(check(0, 0x1, 0xaaaa).kind, AccurateRipVerdict::Accurate);
    QCOMPARE(check(0, 0x1, 0xaaaa).confidence, 8); // both submissions agree
    QCOMPARE(check(0, 0x1, 0xaaaa).version, 2);
    QCOMPARE(check(1, 0xcccc, 0x2).confidence, 6);
    QCOMPARE(check(1, 0xcccc, 0x2).version, 1);
    QCOMPARE(check(1, 0x1, 0x2).kind, AccurateRipVerdict::Mismatch);
    // A known disc without a slot for the track (a mixed-mode CD's last
    // audio track) and a disc the database does not know are told apart.
    QCOMPARE(check(2, 0xaaaa, 0xaaaa).kind, AccurateRipVerdict::TrackNotInDatabase);
    QCOMPARE(VerifyAccurateRipTrack(std::nullopt, 0, 0xaaaa, 0xaaaa).kind,
             AccurateRipVerdict::NotInDatabase);
    QVERIFY(check(2, 1, 1).text() != VerifyAccurateRipTrack(std::nullopt, 0, 1, 1).text());
    // An empty slot (a data track's, a track too short) says nothing either.
    const QVector<AccurateRipSubmission> withEmpty =
        *ParseAccurateRipResponse(submission(id, {{0, 0}, {4, 0xbbbb}}));
    QCOMPARE(VerifyAccurateRipTrack(withEmpty, 0, 0x1, 0x2).kind,
             AccurateRipVerdict::TrackNotInDatabase);
    QCOMPARE(VerifyAccurateRipTrack(withEmpty, 1, 0x1, 0x2).kind, AccurateRipVerdict::Mismatch);
    QCOMPARE(AccurateRipVerdict{}.text(), QStringLiteral("AccurateRip could not be checked"));
}

void TestAccurateRip::fetch_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<int>("state");
    QTest::newRow("matched") << 200 << true << int(AccurateRipLookup::Found);
    QTest::newRow("absent") << 404 << true << int(AccurateRipLookup::NotFound);
    QTest::newRow("server error") << 500 << true << int(AccurateRipLookup::Failed);
    QTest::newRow("server down") << 200 << false << int(AccurateRipLookup::Failed);
}

void TestAccurateRip::fetch()
{
    QFETCH(int, status);
    QFETCH(bool, serverUp);
    QFETCH(int, state);
    const AccurateRipDiscId id = ComputeAccurateRipDiscId(twoTrackDisc());
    LocalHttpServer server([&](const QByteArray &) {
        LocalHttpServer::Reply reply;
        reply.status = status;
        reply.contentType = "application/octet-stream";
        reply.body = status == 200 ? submission(id, {{9, 0xaaaa}, {9, 0xbbbb}}) : QByteArray();
        return reply;
    });
    const QString host = serverUp ? server.url() : LocalHttpServer::closedPortUrl();
    const AccurateRipLookup lookup = FetchAccurateRip(id, host, 5);
    QCOMPARE(int(lookup.state), state);
    if (serverUp) {
        QCOMPARE(server.targets.size(), 1);
        QCOMPARE(server.targets.first(),
                 QByteArray("/accuraterip/c/1/2/dBAR-002-0000f21c-00027ef8-05021002.bin"));
    }
    if (lookup.state == AccurateRipLookup::Found) {
        QCOMPARE(VerifyAccurateRipTrack(lookup.submissions, 1, 0, 0xbbbb).kind,
                 AccurateRipVerdict::Accurate);
        QCOMPARE(VerifyAccurateRipTrack(lookup.submissions, 1, 0, 0xdddd).kind,
                 AccurateRipVerdict::Mismatch);
    }
    if (lookup.state == AccurateRipLookup::Failed)
        QVERIFY(!lookup.errorText.isEmpty());
}

QTEST_GUILESS_MAIN(TestAccurateRip)
#include "tst_accuraterip.moc"
