/*
 * Checks the rules that clean up tag texts and the ones that recognise embedded pictures by their
 * first bytes. Nearly all checks are Qt Test pairs: a method ending in _data fills a table of
 * named rows, and the slot of the same name runs once per row and fetches its columns by name. The
 * rules that work on a whole TTagInfo change it in place, so those slots fill a struct, call the
 * rule and read the fields back. The slots share no members, so a single row can be run alone.
 */
#include "common/UnitTagTypes.h"
#include "intake/PictureSignatures.h"
#include "intake/TagTextRules.h"

#include <QTest>

// Qt Test finds the slots by name through the meta-object. A table must be called exactly like its
// slot plus _data, or the slot runs without rows and QFETCH aborts.
class TestTagRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stripQuotes_data();
    void stripQuotes();
    void padTwoDigits_data();
    void padTwoDigits();
    void mimeToImageType_data();
    void mimeToImageType();
    void trackAndTotal_data();
    void trackAndTotal();
    void artistFallbacks_data();
    void artistFallbacks();
    void normalize();
    void mp4Cover_data();
    void mp4Cover();
    void apePicture_data();
    void apePicture();
};

void TestTagRules::stripQuotes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("surrounding") << "\"Title\""
                                 << "Title";
    // Quotes go wherever they stand, not just at the ends, and nothing takes their place: a "b" c
    // becomes a b c.
    QTest::newRow("inside") << "a \"b\" c"
                            << "a b c";
    // Stripping would leave nothing here, so the text is returned as it came: three quotes in,
    // three quotes out.
    QTest::newRow("only quotes stay") << "\"\"\""
                                      << "\"\"\"";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("none") << "plain"
                          << "plain";
}

void TestTagRules::stripQuotes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(StripQuotes(text), expected);
}

void TestTagRules::padTwoDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one digit") << "7"
                               << "07";
    QTest::newRow("two digits") << "12"
                                << "12";
    QTest::newRow("three digits") << "123"
                                  << "123";
    // An empty text means there is no number, and padding must not turn that into a zero.
    QTest::newRow("empty stays empty") << ""
                                       << "";
    // The rule counts characters and does not ask whether they are digits, so x becomes 0x.
    // Callers that need a number have to check for one themselves.
    QTest::newRow("one character of any kind") << "x"
                                               << "0x";
}

void TestTagRules::padTwoDigits()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(PadTwoDigits(text), expected);
}

void TestTagRules::mimeToImageType_data()
{
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("type");
    QTest::newRow("jpeg") << "image/jpeg"
                          << "jpg";
    // The registered name is image/jpeg; this widespread variant must lead to the same short type.
    QTest::newRow("jpg") << "image/jpg"
                         << "jpg";
    QTest::newRow("png") << "image/png"
                         << "png";
    QTest::newRow("bmp") << "image/bmp"
                         << "bmp";
    QTest::newRow("gif") << "image/gif"
                         << "gif";
    // An empty type is the answer for a picture format that is not supported, so callers can test
    // for that instead of an error.
    QTest::newRow("webp unknown") << "image/webp"
                                  << "";
    // The comparison is case-sensitive and, as the next row shows, does not trim: the text has to
    // match to the letter.
    QTest::newRow("exact case") << "image/PNG"
                                << "";
    QTest::newRow("exact, no blanks") << " image/png"
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTagRules::mimeToImageType()
{
    QFETCH(QString, mime);
    QFETCH(QString, type);
    QCOMPARE(MimeToImageType(mime), type);
}

void TestTagRules::trackAndTotal_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("expectedNumber");
    QTest::addColumn<QString>("expectedTotal");
    // Both fields may arrive with the same combined text. The number keeps what stands before the
    // slash and the total what stands after it, so 3/12 twice gives 3 and 12.
    QTest::newRow("one frame holds both") << "3/12"
                                          << "3/12"
                                          << "3"
                                          << "12";
    QTest::newRow("number alone") << "7"
                                  << ""
                                  << "7"
                                  << "";
    // A total that was given separately is stronger than the one behind the slash: 10 is dropped
    // and 12 stays, while the number is still cut down to 2.
    QTest::newRow("own total wins") << "2/10"
                                    << "12"
                                    << "2"
                                    << "12";
    QTest::newRow("empty total takes the number's") << "2/10"
                                                    << ""
                                                    << "2"
                                                    << "10";
    // The text is cut once, at the first slash; whatever follows goes to the total unchecked, here
    // 2/3.
    QTest::newRow("only the first slash") << "1/2/3"
                                          << ""
                                          << "1"
                                          << "2/3";
    // The slash is removed even when nothing follows it, so the number does not keep a stray 4/.
    QTest::newRow("slash without total") << "4/"
                                         << ""
                                         << "4"
                                         << "";
}

void TestTagRules::trackAndTotal()
{
    QFETCH(QString, number);
    QFETCH(QString, total);
    TTagInfo info;
    info.TrackNumber = number;
    info.TotalTracks = total;
    SplitTrackAndTotal(info);
    // QTEST compares with the named column of the current row, which is why the expected columns
    // need no QFETCH.
    QTEST(info.TrackNumber, "expectedNumber");
    QTEST(info.TotalTracks, "expectedTotal");
}

void TestTagRules::artistFallbacks_data()
{
    // artist|albumArtist|performer|composer|albumComposer|albumArtistSort
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all there") << "A|AA|P|C|AC|S"
                               << "A|AA|P|C|AC|S";
    // The artist is looked for in the album artist before the performer, so X wins over P and C.
    // The artist and album artist are then the same, and X also becomes the sort name.
    QTest::newRow("album artist gives the artist") << "|X|P|C||"
                                                   << "X|X|P|C||X";
    QTest::newRow("performer gives artist and album artist") << "||Y|C||"
                                                             << "Y|Y|Y|C||Y";
    // The composer is the last source for the artist. C then passes on to the album artist and its
    // sort name, while the performer stays empty.
    QTest::newRow("composer last") << "|||C||"
                                   << "C|C||C||C";
    QTest::newRow("artist gives album artist and its sort") << "A|||||"
                                                            << "A|A||||A";
    // The album composer serves the album artist and its sort name, but must not flow back into
    // the artist, which stays empty. Filling the artist after this step would break the row.
    QTest::newRow("album composer when nothing else") << "||||AC|"
                                                      << "|AC|||AC|AC";
    QTest::newRow("nothing") << "|||||"
                             << "|||||";
    QTest::newRow("an album artist of its own gets no other person's sort name") << "A|AA||||"
                                                                                 << "A|AA||||";
    QTest::newRow("nor the album composer's when it is not the album artist") << "A|AA|||AC|"
                                                                              << "A|AA|||AC|";
}

void TestTagRules::artistFallbacks()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    // split keeps empty parts, so five bars give six entries even when nothing stands between
    // them. A row with fewer bars would make at(5) go out of range.
    const QStringList g = given.split(QLatin1Char('|'));
    TTagInfo info;
    info.Artist = g.at(0);
    info.AlbumArtist = g.at(1);
    info.Performer = g.at(2);
    info.Composer = g.at(3);
    info.AlbumComposer = g.at(4);
    info.AlbumArtistSort = g.at(5);
    ApplyArtistFallbacks(info);
    // Joining the six fields again gives one comparison, and a failure shows all of them side by
    // side.
    const QString got = QStringList{info.Artist,   info.AlbumArtist,   info.Performer,
                                    info.Composer, info.AlbumComposer, info.AlbumArtistSort}
                            .join(QLatin1Char('|'));
    QCOMPARE(got, expected);

    // The artist's sort name serves the album artist only when they are one.
    TTagInfo same;
    same.Artist = QStringLiteral("The Band");
    same.ArtistSort = QStringLiteral("Band, The");
    // The copy has to be taken before the rule changes same in place; other then differs from it
    // in nothing but its own album artist.
    TTagInfo other = same;
    other.AlbumArtist = QStringLiteral("Various Artists");
    ApplyArtistFallbacks(same);
    ApplyArtistFallbacks(other);
    QCOMPARE(same.AlbumArtistSort, QStringLiteral("Band, The"));
    QCOMPARE(other.AlbumArtistSort, QString());
}

void TestTagRules::normalize()
{
    TTagInfo info;
    info.Title = QStringLiteral("\"AC/DC: Live?\"");
    info.Artist = QStringLiteral("\"\"");
    info.Album = QStringLiteral("<Best>");
    info.TrackNumber = QStringLiteral("3");
    info.TotalTracks = QStringLiteral("12");
    info.DiscNumber = QStringLiteral("1");
    info.TotalDiscs = QStringLiteral("2");
    info.Comment = QStringLiteral("say \"hi\"");
    NormalizeTagTexts(info);
    QCOMPARE(info.Title, QStringLiteral("\"AC/DC: Live?\"")); // quotes are kept
    // The quotes, the slash, the colon and the question mark are dropped without a replacement, so
    // AC/DC closes up to ACDC and the blank after the colon remains.
    QCOMPARE(info.SafeTitle, QStringLiteral("ACDC Live"));
    QCOMPARE(info.Artist, QStringLiteral("\"\""));
    QCOMPARE(info.SafeArtist, QStringLiteral("\"\"")); // nothing left: unchanged
    QCOMPARE(info.SafeAlbum, QStringLiteral("Best"));
    // Track and disc numbers and both totals are padded to two digits in the same pass; 12 already
    // has them and stays.
    QCOMPARE(info.TrackNumber, QStringLiteral("03"));
    QCOMPARE(info.TotalTracks, QStringLiteral("12"));
    QCOMPARE(info.DiscNumber, QStringLiteral("01"));
    QCOMPARE(info.TotalDiscs, QStringLiteral("02"));
    QCOMPARE(info.Comment, QStringLiteral("say \"hi\""));
    // The blanks and the unit go, the sign stays. A peak has no unit and comes through unchanged.
    QCOMPARE(GainText(QStringLiteral(" -7.03 dB ")), QStringLiteral("-7.03"));
    QCOMPARE(GainText(QStringLiteral("0.988525")), QStringLiteral("0.988525"));
}

void TestTagRules::mp4Cover_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("type");
    QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0", 4) << "jpg";
    QTest::newRow("png") << QByteArray("\x89PNG\r\n") << "png";
    // The length is needed because the last byte is zero: without it QByteArray would stop there
    // and hold three bytes.
    QTest::newRow("bmp") << QByteArray("BM\x10\x00", 4) << "bmp";
    QTest::newRow("gif") << QByteArray("GIF89a") << "gif";
    QTest::newRow("webp") << QByteArray("RIFF....WEBP") << "";
    // The first byte of a JPEG start is not enough for a match.
    QTest::newRow("one byte") << QByteArray("\xFF", 1) << "";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestTagRules::mp4Cover()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, type);
    QCOMPARE(Mp4CoverImageType(data), type);
}

void TestTagRules::apePicture_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("picture");
    // The value is a description, a zero byte and the picture: 9 characters, the zero, then 8
    // bytes of picture make the 18 given here. The picture is returned without the description.
    QTest::newRow("jpeg after its description") << QByteArray("cover.jpg\0\xFF\xD8\xFF\xE0rest", 18)
                                                << "jpg" << QByteArray("\xFF\xD8\xFF\xE0rest", 8);
    QTest::newRow("png") << QByteArray("c.png\0\x89PNG..", 12) << "png" << QByteArray("\x89PNG..");
    // BM and GIF8 stand before the zero byte and must be passed over. The search starts behind it
    // and also skips the junk in front of the real signature.
    QTest::newRow("signature in the description does not count")
        << QByteArray("BM GIF8 name\0junk GIF89a", 24) << "gif" << QByteArray("GIF89a");
    // BM stands before the JPEG bytes, so the type is bmp and the picture runs from there to the
    // end of the value, 6 of the 10 bytes.
    QTest::newRow("earliest signature wins")
        << QByteArray("x\0..BM..\xFF\xD8", 10) << "bmp" << QByteArray("BM..\xFF\xD8", 6);
    // Without a zero byte there is no end of a description, so the text is not searched although
    // it begins with BM.
    QTest::newRow("no zero byte") << QByteArray("BMP text item") << "" << QByteArray();
    QTest::newRow("no signature") << QByteArray("x\0abcdef", 8) << "" << QByteArray();
}

void TestTagRules::apePicture()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, type);
    QFETCH(QByteArray, picture);
    // Starts empty, so the rows without a match also prove that nothing was handed out.
    QByteArray found;
    QCOMPARE(FindApePicture(value, &found), type);
    QCOMPARE(found, picture);
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTagRules)
#include "tst_tagrules.moc"
