// The track records a read disc gets: every track kept whatever the lookup
// record holds, "Track NN" and empty fields for what nothing names, data
// tracks listed but not ticked, and the disc-level edits.

#include "cd/CdTracks.h"

#include <QtTest>

// Builds small tables of contents by hand, turns them into track records with and without a lookup
// record, and compares the fields that come out. The helper disc() supplies each table, and the
// tests share no state, so their order does not matter. Two tests go a step further: one hands the
// records to DefaultTicks, the other changes them through ApplyDiscTagEdit and reads them back.
class TestCdTracks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recordWithFewerTitlesKeepsEveryTrack();
    void unknownDiscHasNoMadeUpText();
    void dataTracksAreNotTicked();
    void discEditsEveryTrack();

private:
    // Kept outside the slots section because Qt Test runs private slots as tests. With the default
    // of -1 no index matches, so every track is audio.
    static DiscToc disc(int tracks, int dataIndex = -1);
};

DiscToc TestCdTracks::disc(int tracks, int dataIndex)
{
    DiscToc toc;
    for (int i = 0; i < tracks; ++i) {
        toc.trackStarts.append(i * 1000);
        toc.dataTracks.append(i == dataIndex);
    }
    // Each track is 1000 sectors long: disc(3) has starts 0, 1000 and 2000 and a lead-out of 3000,
    // so the last track has a length too.
    toc.leadOut = tracks * 1000;
    return toc;
}

void TestCdTracks::recordWithFewerTitlesKeepsEveryTrack()
{
    TCDDBAlbum album;
    album.TrackTitles = {QStringLiteral("One"), QStringLiteral("Two")};
    album.TrackArtists = {QStringLiteral("Band"), QStringLiteral("Guest")};
    album.TrackCount = 2;
    album.AlbumTitle = QStringLiteral("Album");
    album.DiscArtist = QStringLiteral("Band");
    album.Year = QStringLiteral("1999");
    const QVector<TTrackInfo> tracks = TrackRecordsFromAlbum(disc(3), album, QStringLiteral("/tmp"));
    QCOMPARE(tracks.size(), 3);
    QCOMPARE(tracks.at(1).Artist, QStringLiteral("Guest"));
    // The record names two tracks and the disc has three, so index 2 gets a title made from its
    // number and the disc artist in place of a track artist.
    QCOMPARE(tracks.at(2).Title, QStringLiteral("Track 03"));
    QCOMPARE(tracks.at(2).Artist, QStringLiteral("Band"));
    QCOMPARE(tracks.at(2).Album, QStringLiteral("Album"));
    QCOMPARE(tracks.at(2).Date, QStringLiteral("1999"));
    QCOMPARE(tracks.at(2).TrackNumber, 3);
    QCOMPARE(tracks.at(2).TrackNo, QStringLiteral("3"));
}

void TestCdTracks::unknownDiscHasNoMadeUpText()
{
    const QVector<TTrackInfo> tracks = TrackRecordsWithoutLookup(disc(12), QStringLiteral("/tmp"));
    QCOMPARE(tracks.size(), 12);
    QCOMPARE(tracks.at(0).Title, QStringLiteral("Track 01"));
    QCOMPARE(tracks.at(11).Title, QStringLiteral("Track 12"));
    for (const TTrackInfo &t : tracks) {
        for (const QString &field : {t.Artist, t.Album, t.AlbumArtist, t.Date, t.Genre, t.Comment})
            QVERIFY2(field.isEmpty(), qPrintable(field));
    }
}

void TestCdTracks::dataTracksAreNotTicked()
{
    // An enhanced CD's closing data track and a mixed-mode CD's first.
    QCOMPARE(DefaultTicks(TrackRecordsWithoutLookup(disc(3, 2), QStringLiteral("/tmp"))),
             (QVector<bool>{true, true, false}));
    QCOMPARE(DefaultTicks(TrackRecordsWithoutLookup(disc(3, 0), QStringLiteral("/tmp"))),
             (QVector<bool>{false, true, true}));
}

void TestCdTracks::discEditsEveryTrack()
{
    QVector<TTrackInfo> tracks = TrackRecordsWithoutLookup(disc(3), QStringLiteral("/tmp"));
    // A differing artist on one track shows that the disc edit replaces existing text and does not
    // just fill gaps.
    tracks[1].Artist = QStringLiteral("Guest");
    ApplyDiscTagEdit(tracks, DiscTagField::Artist, QStringLiteral("Band"));
    ApplyDiscTagEdit(tracks, DiscTagField::Album, QStringLiteral("Album"));
    ApplyDiscTagEdit(tracks, DiscTagField::Date, QStringLiteral("2001"));
    ApplyDiscTagEdit(tracks, DiscTagField::Genre, QStringLiteral("Rock"));
    for (const TTrackInfo &t : tracks) {
        QCOMPARE(t.Artist, QStringLiteral("Band"));
        // No edit names AlbumArtist: the Artist edit has to set it along with Artist.
        QCOMPARE(t.AlbumArtist, QStringLiteral("Band"));
        QCOMPARE(t.Album, QStringLiteral("Album"));
        QCOMPARE(t.Date, QStringLiteral("2001"));
        QCOMPARE(t.Genre, QStringLiteral("Rock"));
    }
    QCOMPARE(tracks.at(1).Title, QStringLiteral("Track 02")); // titles stay the tracks' own
}

QTEST_GUILESS_MAIN(TestCdTracks)
#include "tst_cdtracks.moc"
