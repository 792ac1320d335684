// The pure side of the MusicBrainz lookup: disc IDs of real discs (audio,
// enhanced and mixed-mode CDs) against their published IDs and libdiscid,
// the request addresses and User-Agent, reading the service's JSON into
// releases and disc records, and the spacing of requests.

#include "MusicBrainzFixtures.h"

#include "cd/MusicBrainzReply.h"

#include <QtTest>

Q_DECLARE_METATYPE(DiscToc)

namespace
{
namespace F = MusicBrainzFixtures;

// A table from logical sector addresses as a drive reports them; the tracks
// listed in dataTracks (0-based) are data tracks.
DiscToc fromSectors(const QVector<int> &starts, int leadOut, const QVector<int> &dataTracks = {})
{
    DiscToc toc;
    toc.trackStarts = starts;
    toc.leadOut = leadOut;
    if (!dataTracks.isEmpty()) {
        toc.dataTracks = QVector<bool>(starts.size(), false);
        for (int i : dataTracks)
            toc.dataTracks[i] = true;
        // A drive reports a closing data track in a second session.
        toc.multiSession = dataTracks.contains(int(starts.size()) - 1);
    }
    return toc;
}

const QByteArray SublimeId = "m.wjLfLe7XrMz1c_iAL6qo06Q4w-";
} // namespace

class TestMusicBrainzReply : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void discIds_data();
    void discIds();
    void requestAddresses();
    void userAgent();
    void exactMatch();
    void mediumAndCredits();
    void fuzzyAndEmptyShapes();
    void badReplies_data();
    void badReplies();
    void releaseLimit();
    void requestGate();
};

void TestMusicBrainzReply::discIds_data()
{
    QTest::addColumn<DiscToc>("toc");
    QTest::addColumn<QString>("freedbId");      // of the whole disc
    QTest::addColumn<QString>("musicBrainzId"); // of its first session
    QTest::addColumn<QString>("tocParameter");  // empty: not checked

    // Published MusicBrainz and freedb IDs of real discs (the mbdiscid and
    // ARver projects' reference tables, libdiscid's own test disc).
    QTest::newRow("Sublime - Sublime (17 tracks)")
        << fromSectors({0, 19595, 32425, 42655, 54395, 71897, 85637, 95405, 117395, 144860,
                        150507, 160367, 178022, 193460, 215267, 231147, 244780},
                       263705)
        << "e00dbc11" << QString::fromLatin1(SublimeId)
        << "1 17 263855 150 19745 32575 42805 54545 72047 85787 95555 117545 145010 150657 "
           "160517 178172 193610 215417 231297 244930";
    QTest::newRow("Goo Goo Dolls - Dizzy up the Girl (first track at 32)")
        << fromSectors({32, 12112, 28067, 45957, 58302, 77017, 97830, 112502, 130332, 143212,
                        151955, 173670, 183470},
                       203270)
        << "a60a960d" << "eafSQC0kDG0EPmE15c7vmMp6PNs-"
        << "1 13 203420 182 12262 28217 46107 58452 77167 97980 112652 130482 143362 152105 "
           "173820 183620";
    QTest::newRow("The Cranberries - Bury the Hatchet")
        << fromSectors({0, 15830, 28207, 52775, 68940, 85537, 102202, 119035, 133140, 146172,
                        160620, 176540, 198075},
                       213902)
        << "ac0b240d" << "ED06vnWi7Emm8fFP1Cm7R0hBHvc-" << "";
    QTest::newRow("Rush - Exit... Stage Left")
        << fromSectors({0, 23452, 54127, 89010, 106022, 120142, 131835, 171350, 178612, 200327,
                        255100, 280052, 302610},
                       345910)
        << "b112040d" << "4PtT2zz5BmntI7XfmT2dTpEsZ0E-" << "";
    QTest::newRow("libdiscid's 22-track disc")
        << DiscToc::fromFrameOffsets({150, 9700, 25887, 39297, 53795, 63735, 77517, 94877,
                                      107270, 123552, 135522, 148422, 161197, 174790, 192022,
                                      205545, 218010, 228700, 239590, 255470, 266932, 288750},
                                     303602)
        << "370fce16" << "xUp1F2NkfP8s8jaeFn_Av3jNEI4-" << "";
    // Enhanced CDs: the data track at the end is not part of the ID, and the
    // audio session ends 11400 sectors before it.
    QTest::newRow("Metallica - St. Anger (enhanced)")
        << fromSectors({0, 26277, 59362, 97277, 121645, 159902, 185817, 218075, 242610, 274815,
                        298360, 349352},
                       357656, {11})
        << "bb12a00c" << "eoknU.IyXXaywKSXdaNZgbqkGZw-"
        << "1 11 338102 150 26427 59512 97427 121795 160052 185967 218225 242760 274965 298510";
    QTest::newRow("Blue October - Foiled (enhanced)")
        << fromSectors({0, 7384, 33484, 51546, 71168, 95759, 116691, 136543, 158598, 180954,
                        200153, 222750, 247221, 280826, 321555},
                       332528, {14})
        << "e211510f" << "hO3GT18x_9qBZL3vZhhpDexHnv8-" << "";
    // Mixed mode: the data track comes first and stays in the ID.
    QTest::newRow("Sarah McLachlan - The Freedom Sessions (mixed mode)")
        << fromSectors({0, 148584, 169332, 184647, 202455, 217583, 248108, 259838, 277928},
                       320378, {0})
        << "7b10af09" << "xYH60C0oTAOYn7y3CWYvrD7RMH4-"
        << "1 9 320528 150 148734 169482 184797 202605 217733 248258 259988 278078";
}

void TestMusicBrainzReply::discIds()
{
    QFETCH(DiscToc, toc);
    QFETCH(QString, freedbId);
    QFETCH(QString, musicBrainzId);
    QFETCH(QString, tocParameter);

    QVERIFY(toc.isValid());
    QCOMPARE(CddbDiscId(toc), freedbId);
    QCOMPARE(MusicBrainzDiscId(toc), musicBrainzId);
    // libdiscid agrees on the whole table of an all-audio disc.
    if (toc.dataTracks.isEmpty())
        QCOMPARE(ComputeLibdiscidIds(toc).musicBrainzId, musicBrainzId);
    if (!tocParameter.isEmpty())
        QCOMPARE(MusicBrainzTocParameter(toc), tocParameter);
}

void TestMusicBrainzReply::requestAddresses()
{
    DiscToc three;
    three.trackStarts = {0, 15000, 30000};
    three.leadOut = 45000;
    const QString id = MusicBrainzDiscId(three);
    QCOMPARE(id.size(), 28);
    const QString expected = QStringLiteral("https://musicbrainz.org/ws/2/discid/") + id +
                             QStringLiteral("?inc=artist-credits+recordings&fmt=json&cdstubs=no"
                                            "&toc=1+3+45150+150+15150+30150");
    for (const QString &host : {QStringLiteral("https://musicbrainz.org"),
                                QStringLiteral("https://musicbrainz.org//"),
                                QStringLiteral(" musicbrainz.org ")})
        QCOMPARE(MusicBrainzDiscIdUrl(host, id, three).toString(QUrl::FullyEncoded), expected);
    QCOMPARE(MusicBrainzDiscIdUrl(QStringLiteral("http://127.0.0.1:8080/"), id, three)
                 .toString(QUrl::FullyEncoded)
                 .left(44),
             QStringLiteral("http://127.0.0.1:8080/ws/2/discid/") + id.left(10));
    // Only web hosts, only what a disc ID is made of.
    QVERIFY(!MusicBrainzDiscIdUrl(QStringLiteral("ftp://musicbrainz.org"), id, three).isValid());
    QVERIFY(!MusicBrainzDiscIdUrl(QString(), id, three).isValid());
    QVERIFY(!MusicBrainzDiscIdUrl(QStringLiteral("https://musicbrainz.org"),
                                  QStringLiteral("../../../../etc/passwd?x=1&y=2222222"), three)
                 .isValid());
    QVERIFY(!MusicBrainzDiscIdUrl(QStringLiteral("https://musicbrainz.org"), QString(), three)
                 .isValid());

    const QString release = QStringLiteral("76df3287-6cda-33eb-8e9a-044b5e15ffdd");
    QCOMPARE(CoverArtFrontUrl(QStringLiteral("https://coverartarchive.org/"), release).toString(),
             QStringLiteral("https://coverartarchive.org/release/") + release +
                 QStringLiteral("/front-500"));
    QVERIFY(!CoverArtFrontUrl(QStringLiteral("https://coverartarchive.org"),
                              QStringLiteral("../../x"))
                 .isValid());
    QVERIFY(!CoverArtFrontUrl(QStringLiteral("file:///tmp"), release).isValid());
}

void TestMusicBrainzReply::userAgent()
{
    QCOMPARE(MusicBrainzUserAgent(QStringLiteral("https://sonicmill.example.org/")),
             QStringLiteral("SonicMill/" SONICMILL_VERSION " ( https://sonicmill.example.org/ )"));
    QCOMPARE(MusicBrainzUserAgent(QStringLiteral("me@example.org\r\nX-Injected: 1")),
             QStringLiteral("SonicMill/" SONICMILL_VERSION " ( me@example.orgX-Injected: 1 )"));
    QCOMPARE(MusicBrainzUserAgent(QString()), QStringLiteral("SonicMill/" SONICMILL_VERSION));
}

void TestMusicBrainzReply::exactMatch()
{
    F::Release r{"76df3287-6cda-33eb-8e9a-044b5e15ffdd", "Sublime", F::credit("Sublime"),
                 "1996-07-30", "US", F::tracks({"Garden Grove", "What I Got", "Wrong Way"}),
                 SublimeId};
    const MusicBrainzDiscReply reply =
        ParseMusicBrainzDiscReply(F::discReply(SublimeId, {r}), QString::fromLatin1(SublimeId), 3);
    QVERIFY(reply.valid);
    QCOMPARE(reply.releases.size(), 1);
    const MusicBrainzRelease &release = reply.releases.first();
    QCOMPARE(release.id, QStringLiteral("76df3287-6cda-33eb-8e9a-044b5e15ffdd"));
    QCOMPARE(release.summary(), QStringLiteral("Sublime - Sublime (1996-07-30, US, 3 tracks)"));
    QVERIFY(release.mayHaveFrontCover);

    const TCDDBAlbum album = MusicBrainzAlbum(release);
    QCOMPARE(album.AlbumTitle, QStringLiteral("Sublime"));
    QCOMPARE(album.DiscArtist, QStringLiteral("Sublime"));
    QCOMPARE(album.Year, QStringLiteral("1996"));
    QCOMPARE(album.TrackTitles,
             QStringList({"Garden Grove", "What I Got", "Wrong Way"}));
    QCOMPARE(album.TrackArtists, QStringList({"Sublime", "Sublime", "Sublime"}));
    QCOMPARE(album.TrackExtData.size(), 3);
    QCOMPARE(album.TrackCount, 3);
    QVERIFY(album.Genre.isEmpty());
}

void TestMusicBrainzReply::mediumAndCredits()
{
    // A two-disc set whose second medium holds the disc; joined credits on
    // the release and on a track; UTF-8 and escaped text; a date that is only
    // a year; no front cover in the archive.
    F::Release r{"0f9b5c3e-1111-4222-8333-944455556666",
                 "Caf\\u00e9 \\\"Live\\\"",
                 F::credit("Ana", " & ", "B\xc3\xa9la"),
                 "2001",
                 "XE",
                 {{"Intro", ""}, {"Duet", F::credit("Ana", " feat. ", "Guest")}},
                 "discTwoId0000000000000000000-"};
    r.front = "false";
    r.extraMediumBefore =
        "{\"position\":1,\"format\":\"CD\",\"track-count\":2,\"discs\":[{\"id\":\"other\"}],"
        "\"tracks\":[{\"position\":1,\"title\":\"Wrong 1\"},{\"position\":2,\"title\":\"Wrong 2\"}]}";
    const MusicBrainzDiscReply reply = ParseMusicBrainzDiscReply(
        F::discReply("discTwoId0000000000000000000-", {r}),
        QStringLiteral("discTwoId0000000000000000000-"), 2);
    QCOMPARE(reply.releases.size(), 1);
    const MusicBrainzRelease &release = reply.releases.first();
    QCOMPARE(release.mediumPosition, 2);
    QCOMPARE(release.mediumCount, 2);
    QVERIFY(!release.mayHaveFrontCover);
    const TCDDBAlbum album = MusicBrainzAlbum(release);
    QCOMPARE(album.AlbumTitle, QString::fromUtf8("Café \"Live\""));
    QCOMPARE(album.DiscArtist, QString::fromUtf8("Ana & Béla"));
    QCOMPARE(album.Year, QStringLiteral("2001"));
    QCOMPARE(album.TrackTitles, QStringList({"Intro", "Duet"}));
    QCOMPARE(album.TrackArtists,
             QStringList({QString::fromUtf8("Ana & Béla"), QStringLiteral("Ana feat. Guest")}));

    // Without the disc ID on any medium, the medium with the disc's track
    // count is taken.
    const MusicBrainzDiscReply byCount = ParseMusicBrainzDiscReply(
        F::tocReply({r}), QStringLiteral("notOnAnyMedium00000000000000"), 2);
    QCOMPARE(byCount.releases.value(0).tracks.value(0).title, QStringLiteral("Wrong 1"));
}

void TestMusicBrainzReply::fuzzyAndEmptyShapes()
{
    F::Release a{"aaaaaaaa-1111-4222-8333-944455556666", "First", F::credit("A"), "1999-01",
                 "GB", F::tracks({"1", "2", "3"}), "x"};
    F::Release b{"bbbbbbbb-1111-4222-8333-944455556666", "Second", F::credit("B"), "",
                 "", F::tracks({"1", "2", "3"}), "y"};
    const MusicBrainzDiscReply fuzzy =
        ParseMusicBrainzDiscReply(F::tocReply({a, b}), QString::fromLatin1(SublimeId), 3);
    QVERIFY(fuzzy.valid);
    QCOMPARE(fuzzy.releases.size(), 2);
    QCOMPARE(fuzzy.releases.at(1).summary(), QStringLiteral("Second - B (3 tracks)"));

    // Known shapes without a release: valid, nothing found.
    for (const QByteArray &json : {QByteArray("{\"release-count\":0,\"release-offset\":0,\"releases\":[]}"),
                                   QByteArray("{\"id\":\"x\",\"sectors\":1,\"offsets\":[]}")}) {
        const MusicBrainzDiscReply none = ParseMusicBrainzDiscReply(json, QString(), 3);
        QVERIFY(none.valid);
        QVERIFY(none.releases.isEmpty());
    }
    // A release without any track and one with a bad ID: the first is
    // dropped, the second kept without an ID (so no cover is asked for it).
    F::Release empty{"cccccccc-1111-4222-8333-944455556666", "Empty", F::credit("C"), "", "", {}, "z"};
    F::Release badId{"../../etc", "Bad", F::credit("D"), "", "", F::tracks({"t"}), "z"};
    const MusicBrainzDiscReply mixed =
        ParseMusicBrainzDiscReply(F::tocReply({empty, badId}), QString(), 1);
    QCOMPARE(mixed.releases.size(), 1);
    QCOMPARE(mixed.releases.first().title, QStringLiteral("Bad"));
    QVERIFY(mixed.releases.first().id.isEmpty());
}

void TestMusicBrainzReply::badReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("html error page") << QByteArray("<html><body>503 Service Unavailable</body></html>");
    QTest::newRow("service error") << QByteArray("{\"error\":\"Not Found\",\"help\":\"For usage...\"}");
    QTest::newRow("array") << QByteArray("[1,2,3]");
    QTest::newRow("truncated") << F::discReply("x", {}).left(40);
    QByteArray garbage(65536, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) & 0xff);
    QTest::newRow("binary garbage") << garbage;
    QTest::newRow("releases not a list") << QByteArray("{\"releases\":{\"id\":1}}");
}

void TestMusicBrainzReply::badReplies()
{
    QFETCH(QByteArray, body);
    const MusicBrainzDiscReply reply = ParseMusicBrainzDiscReply(body, QString(), 3);
    QVERIFY(!reply.valid);
    QVERIFY(reply.releases.isEmpty());
    QVERIFY(!reply.errorText.isEmpty());
}

void TestMusicBrainzReply::releaseLimit()
{
    QList<F::Release> many;
    for (int i = 0; i < 60; ++i)
        many.append({"dddddddd-1111-4222-8333-9444555566" + QByteArray::number(10 + i), "R",
                     F::credit("A"), "", "", F::tracks({"t"}), "x"});
    // A medium of 150 tracks keeps the 99 a disc can hold.
    QList<F::Track> long_;
    for (int i = 0; i < 150; ++i)
        long_.append(F::Track{"t", ""});
    many.first().tracks = long_;
    const MusicBrainzDiscReply reply = ParseMusicBrainzDiscReply(F::tocReply(many), QString(), 1);
    QCOMPARE(reply.releases.size(), MusicBrainzMaxReleases);
    QCOMPARE(reply.releases.first().trackCount(), CddbMaxTracks);
}

void TestMusicBrainzReply::requestGate()
{
    RequestGate gate(1000);
    QCOMPARE(gate.delayBefore(5), qint64(0)); // the first request goes at once
    gate.markSent(5);
    QCOMPARE(gate.delayBefore(5), qint64(1000));
    QCOMPARE(gate.delayBefore(605), qint64(400));
    QCOMPARE(gate.delayBefore(1005), qint64(0));
    QCOMPARE(gate.delayBefore(99999), qint64(0));
    gate.markSent(1200);
    QCOMPARE(gate.delayBefore(1300), qint64(900));
}

QTEST_GUILESS_MAIN(TestMusicBrainzReply)
#include "tst_musicbrainzreply.moc"
