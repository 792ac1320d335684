// Disc IDs from tables of contents: the CDDB ID and query arguments, checked
// against published IDs of real discs and against libdiscid's own answer.

#include "cd/DiscToc.h"

#include <QtTest>

Q_DECLARE_METATYPE(DiscToc)

class TestDiscId : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ids_data();
    void ids();
    void queryArguments_data();
    void queryArguments();
    void invalidTables();
};

void TestDiscId::ids_data()
{
    QTest::addColumn<DiscToc>("toc");
    QTest::addColumn<QString>("freedbId");
    QTest::addColumn<QString>("musicBrainzId"); // empty where none is published

    DiscToc three;
    three.trackStarts = {0, 15000, 30000};
    three.leadOut = 45000;
    QTest::newRow("three tracks of 200 s") << three << "0c025803" << "";

    // Published with libdiscid's and python-libdiscid's tests and libcddb's.
    QTest::newRow("22 tracks")
        << DiscToc::fromFrameOffsets({150, 9700, 25887, 39297, 53795, 63735, 77517, 94877,
                                      107270, 123552, 135522, 148422, 161197, 174790, 192022,
                                      205545, 218010, 228700, 239590, 255470, 266932, 288750},
                                     303602)
        << "370fce16" << "xUp1F2NkfP8s8jaeFn_Av3jNEI4-";
    QTest::newRow("15 tracks")
        << DiscToc::fromFrameOffsets({150, 17510, 33275, 45910, 57805, 78310, 94650, 109580,
                                      132010, 149160, 165115, 177710, 203325, 215555, 235590},
                                     258725)
        << "b60d770f" << "TqvKjMu7dMliSfmVEBtrL7sBSno-";
    QTest::newRow("11 tracks, 3826 s")
        << DiscToc::fromFrameOffsets({150, 28615, 51027, 75835, 102620, 121460, 148977, 175697,
                                      204322, 231082, 268002},
                                     3826 * 75)
        << "920ef00b" << "";
    DiscToc one;
    one.trackStarts = {0};
    one.leadOut = 75 * 60 * 80; // a single 80-minute track
    QTest::newRow("one long track") << one << "" << "";
}

void TestDiscId::ids()
{
    QFETCH(DiscToc, toc);
    QFETCH(QString, freedbId);
    QFETCH(QString, musicBrainzId);

    QVERIFY(toc.isValid());
    const LibdiscidIds reference = ComputeLibdiscidIds(toc);
    QVERIFY(!reference.freedbId.isEmpty());
    QCOMPARE(CddbDiscId(toc), reference.freedbId);
    if (!freedbId.isEmpty())
        QCOMPARE(CddbDiscId(toc), freedbId);
    if (!musicBrainzId.isEmpty())
        QCOMPARE(reference.musicBrainzId, musicBrainzId);
    QCOMPARE(reference.musicBrainzId.size(), 28);
}

void TestDiscId::queryArguments_data()
{
    QTest::addColumn<DiscToc>("toc");
    QTest::addColumn<QString>("arguments");

    DiscToc three;
    three.trackStarts = {0, 15000, 30000};
    three.leadOut = 45000;
    QTest::newRow("frame offsets and the disc's seconds") << three << "3 150 15150 30150 602";
    DiscToc late;
    late.trackStarts = {182, 5000};
    late.leadOut = 182 + 75 * 100 + 74; // 100.98 s after the first track
    QTest::newRow("first track not at 0") << late << "2 332 5150 105";
    // whipper's Ladyhawke disc (12 audio tracks and a data track): the query
    // cd-discid prints for it, after the published CDDB ID c60af50d.
    DiscToc ladyhawke;
    ladyhawke.trackStarts = {0,      15537,  31691,  50866,  66466,  81202, 99409,
                             115920, 133093, 149847, 161560, 177682, 207106};
    ladyhawke.leadOut = 210385;
    QTest::newRow("Ladyhawke")
        << ladyhawke
        << "13 150 15687 31841 51016 66616 81352 99559 116070 133243 149997 161710 177832 207256 "
           "2807";
}

void TestDiscId::queryArguments()
{
    QFETCH(DiscToc, toc);
    QFETCH(QString, arguments);
    QCOMPARE(CddbQueryArguments(toc), arguments);
    if (toc.trackCount() == 13)
        QCOMPARE(CddbDiscId(toc), QStringLiteral("c60af50d"));
}

void TestDiscId::invalidTables()
{
    DiscToc empty;
    QVERIFY(!empty.isValid());
    QVERIFY(ComputeLibdiscidIds(empty).freedbId.isEmpty());
    QCOMPARE(CddbDiscId(empty), QStringLiteral("00000000"));

    DiscToc descending;
    descending.trackStarts = {0, 30000, 15000};
    descending.leadOut = 45000;
    QVERIFY(!descending.isValid());

    DiscToc leadOutInside;
    leadOutInside.trackStarts = {0, 15000};
    leadOutInside.leadOut = 15000;
    QVERIFY(!leadOutInside.isValid());

    DiscToc tooMany;
    for (int i = 0; i < 100; ++i)
        tooMany.trackStarts.append(i * 1000);
    tooMany.leadOut = 200000;
    QVERIFY(!tooMany.isValid());
    QVERIFY(ComputeLibdiscidIds(tooMany).musicBrainzId.isEmpty());
}

QTEST_GUILESS_MAIN(TestDiscId)
#include "tst_discid.moc"
