#include "common/UnitTagTypes.h"
#include "fixtures/IntakeMedia.h"
#include "fixtures/TestMedia.h"
#include "intake/UnitTagReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

// Every field of a record as "Name=value" lines (empty fields left out), so
// that a table row names only what it expects.
static QMap<QString, QString> fieldsOf(const TTagInfo &t)
{
    // A field missing from this list is never checked by either table test, so a field added to
    // TTagInfo needs a line here. The names on the left are the keys used in the expected lists
    // and must match them exactly. The picture bytes are not part of the record's map; madeFiles
    // checks them through PictureData.
    const QList<QPair<const char *, QString>> all = {{"Title", t.Title},
                                                     {"Artist", t.Artist},
                                                     {"Genre", t.Genre},
                                                     {"TrackNumber", t.TrackNumber},
                                                     {"Performer", t.Performer},
                                                     {"Date", t.Date},
                                                     {"Composer", t.Composer},
                                                     {"Album", t.Album},
                                                     {"Comment", t.Comment},
                                                     {"ArtistSort", t.ArtistSort},
                                                     {"AlbumSort", t.AlbumSort},
                                                     {"ComposerSort", t.ComposerSort},
                                                     {"AlbumArtistSort", t.AlbumArtistSort},
                                                     {"TitleSort", t.TitleSort},
                                                     {"TotalTracks", t.TotalTracks},
                                                     {"AlbumArtist", t.AlbumArtist},
                                                     {"DiscNumber", t.DiscNumber},
                                                     {"TotalDiscs", t.TotalDiscs},
                                                     {"AlbumComposer", t.AlbumComposer},
                                                     {"ImageType", t.ImageType},
                                                     {"AlbumGain", t.Gains.AlbumGain},
                                                     {"AlbumPeak", t.Gains.AlbumPeak},
                                                     {"TrackGain", t.Gains.TrackGain},
                                                     {"TrackPeak", t.Gains.TrackPeak}};
    QMap<QString, QString> map;
    for (const auto &f : all) {
        if (!f.second.isEmpty())
            map.insert(QString::fromLatin1(f.first), f.second);
    }
    return map;
}

// Turns a row's "Name=value" strings into the same kind of map as fieldsOf. Unlike fieldsOf it
// keeps empty values, so "ImageType=" becomes a key with an empty string, which madeFiles has to
// take out again.
static QMap<QString, QString> expectedFields(const QStringList &pairs)
{
    QMap<QString, QString> map;
    for (const QString &pair : pairs) {
        // The split is at the first '=', so a value may hold more of them: "Title=a=b" gives the
        // key "Title" and the value "a=b". Each pair needs an '=', since without one the whole
        // string would become both key and value.
        const int eq = pair.indexOf(QLatin1Char('='));
        map.insert(pair.left(eq), pair.mid(eq + 1));
    }
    return map;
}

// ffprobe's format tags, then the first audio stream's, keys lower-cased;
// the first value of a key wins.
static QMap<QString, QString> probedTags(const QString &path)
{
    // The selection a:0 limits the stream list to the first audio stream, so tags of an attached
    // cover picture, which ffprobe lists as a video stream, do not mix in.
    const TestMedia::ToolResult r = TestMedia::Run(
        QStringLiteral("ffprobe"), {"-v", "error", "-print_format", "json", "-show_format",
                                    "-show_streams", "-select_streams", "a:0", path});
    // Output that is not valid JSON gives an empty object and so an empty map. In sharedFiles that
    // shows up as a mismatch for each of the three compared fields that the reader did fill.
    const QJsonObject root = QJsonDocument::fromJson(r.output.toUtf8()).object();
    QMap<QString, QString> tags;
    // The container's tags go in first and so take precedence. The stream's tags are still needed
    // because ffprobe reports the comments of Ogg files on the stream and not on the format.
    QList<QJsonObject> holders = {root.value(QStringLiteral("format")).toObject()};
    for (const QJsonValue &stream : root.value(QStringLiteral("streams")).toArray())
        holders.append(stream.toObject());
    for (const QJsonObject &holder : holders) {
        const QJsonObject t = holder.value(QStringLiteral("tags")).toObject();
        for (auto it = t.begin(); it != t.end(); ++it) {
            // Without this test insert would replace the earlier value, and the stream's tags
            // would win over the container's.
            if (!tags.contains(it.key().toLower()))
                tags.insert(it.key().toLower(), it.value().toString());
        }
    }
    return tags;
}

class TestTagReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void madeFiles_data();
    void madeFiles();
    void id3v2BeforeApe();
    void flacWithLeadingId3v2();
    void fileWithoutTagKeepsTheRecord();
    void brokenFilesReadAsFarAsTheyGo();
    void sharedFiles_data();
    void sharedFiles();

private:
    QString run(const QString &program, const QStringList &args);
    QString makeFile(const QString &kind);

    // Holds each file the tests make and is deleted with its contents when the test object goes.
    // File names are shared between tests: madeFiles and brokenFilesReadAsFarAsTheyGo both write
    // lame-id3v23.mp3, so a new test should pick its own name unless it wants the same content.
    QTemporaryDir m_dir;
    // Source for all the encoders and also the untagged file in fileWithoutTagKeepsTheRecord, so
    // no test may write tags into it.
    QString m_wav;
    QString m_png;
    QString m_webp;
};

void TestTagReader::initTestCase()
{
    // A failed check in initTestCase makes Qt Test leave out the remaining tests, which could not
    // work without these files.
    QVERIFY(m_dir.isValid());
    m_wav = m_dir.filePath(QStringLiteral("src.wav"));
    QVERIFY(TestMedia::MakeWav(m_wav, 1.0));
    m_png = m_dir.filePath(QStringLiteral("cover.png"));
    m_webp = m_dir.filePath(QStringLiteral("cover.webp"));
    for (const QString &image : {m_png, m_webp}) {
        // The lavfi colour source never ends by itself; "-frames:v 1" stops it after one picture.
        // ffmpeg picks the image format from the file extension, so the same call gives a PNG and
        // a WebP.
        QCOMPARE(TestMedia::Run(QStringLiteral("ffmpeg"),
                                {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                 "color=c=red:size=8x8", "-frames:v", "1", image})
                     .exitCode,
                 0);
    }
}

// Runs a tool; the output path is the last argument and is returned.
QString TestTagReader::run(const QString &program, const QStringList &args)
{
    // On failure the tool's output goes to the test log and the caller gets a null string, which
    // the callers test with isEmpty. Argument lists must therefore end with the output file, as in
    // "-o", out, or a wrong path would be returned.
    const TestMedia::ToolResult r = TestMedia::Run(program, args);
    if (r.exitCode != 0)
        qWarning("%s failed: %s", qPrintable(program), qPrintable(r.output));
    return r.exitCode == 0 ? args.constLast() : QString();
}

// Makes the file for one table row. The kind is both the selector and the file name, so its
// extension also tells ffmpeg which container to write. A kind that matches no branch, or an
// encoder that fails, gives a null string, and madeFiles reports that the file could not be made.
QString TestTagReader::makeFile(const QString &kind)
{
    const QString out = m_dir.filePath(kind);
    const QString ffmpeg = QStringLiteral("ffmpeg");
    const QStringList ffIn = {"-y", "-loglevel", "error", "-i", m_wav};
    // Covers ID3v2.3 frames that lame has no option of its own for, through "--tv". The expected
    // row shows the mapping: "3/12" is split into TrackNumber 3 and TotalTracks 12, the "dB" is
    // dropped from the gain, the lower-case replaygain name is recognised too, and the user frames
    // ARTIST and COMPOSER land in Performer and AlbumComposer, not in Artist and Composer.
    if (kind == QLatin1String("lame-id3v23.mp3"))
        return run(QStringLiteral("lame"), {"--quiet", "--id3v2-only",
                                            "--tt",    "\"Quoted\"",
                                            "--tl",    "Alb",
                                            "--ty",    "1999",
                                            "--tc",    "Live",
                                            "--tn",    "3/12",
                                            "--tg",    "Rock",
                                            "--ti",    m_png,
                                            "--tv",    "TPE2=Band",
                                            "--tv",    "TPOS=1/2",
                                            "--tv",    "TSOP=Sorted",
                                            "--tv",    "TXXX=REPLAYGAIN_TRACK_GAIN=-7.03 dB",
                                            "--tv",    "TXXX=replaygain_album_peak=0.9",
                                            "--tv",    "TXXX=ARTIST=Perf",
                                            "--tv",    "TXXX=COMPOSER=AlbComp",
                                            m_wav,     out});
    // The genre is given as the number 17, and the row expects the name "Rock", so the reader has
    // to translate ID3 genre numbers. The single quote mark in the artist must survive as it is.
    if (kind == QLatin1String("ffmpeg-id3v24.mp3"))
        return run(ffmpeg, ffIn + QStringList{"-id3v2_version", "4", "-metadata", "title=Four",
                                              "-metadata", "date=2005", "-metadata", "genre=17",
                                              "-metadata", "artist=A\"rt", out});
    // Together with the next branch this pins down a difference between tag versions: the same
    // date, 2005-03-04, is expected in full from ID3v2.4 and as 2005 from ID3v2.3, where the year
    // has a frame to itself.
    if (kind == QLatin1String("ffmpeg-id3v24-day.mp3"))
        return run(ffmpeg, ffIn + QStringList{"-id3v2_version", "4", "-metadata", "title=Day",
                                              "-metadata", "date=2005-03-04", out});
    if (kind == QLatin1String("ffmpeg-id3v23.mp3"))
        return run(ffmpeg, ffIn + QStringList{"-id3v2_version", "3", "-metadata", "date=2005-03-04",
                                              "-metadata", "track=9", out});
    // The title consists of three quote marks, to show that quotes are not stripped from a value.
    // The picture specification has the form type|MIME|description|size|file; stating the MIME
    // type and the size 8x8x24 spares flac from working them out of the WebP, and the size must
    // match the image made in initTestCase.
    if (kind == QLatin1String("seven.flac"))
        return run(QStringLiteral("flac"),
                   {"-s", "-f", "--tag=TRACKNUMBER=7", "--tag=TITLE=\"\"\"", "--tag=ALBUMARTIST=X",
                    "--tag=comment=lower-case name", "--tag=REPLAYGAIN_TRACK_GAIN=+1.50 dB",
                    "--picture=3|image/webp||8x8x24|" + m_webp, m_wav, "-o", out});
    if (kind == QLatin1String("cover.flac"))
        return run(QStringLiteral("flac"),
                   {"-s", "-f", "--tag=PERFORMER=Y", "--picture=" + m_png, m_wav, "-o", out});
    if (kind == QLatin1String("comment-less.flac")) {
        // PICTURE blocks and no VORBIS_COMMENT block at all.
        if (run(QStringLiteral("flac"), {"-s", "-f", "--picture=" + m_png, m_wav, "-o", out})
                .isEmpty())
            return QString();
        // metaflac edits the file in place, so the path stands last here as well and run returns
        // it like an encoder's output.
        return run(QStringLiteral("metaflac"), {"--remove", "--block-type=VORBIS_COMMENT", out});
    }
    if (kind == QLatin1String("coverart.ogg") || kind == QLatin1String("coverart-mime.ogg")) {
        // The older Ogg cover form: the image in base64 in a COVERART field.
        QFile png(m_png);
        // A cover that cannot be read gives the same null string as a failed encoder, so the row
        // fails in madeFiles and does not go on with an empty COVERART.
        if (!png.open(QIODevice::ReadOnly))
            return QString();
        QStringList args = {"--quiet", "-t", "Legacy", "-c",
                            "COVERART=" + QString::fromLatin1(png.readAll().toBase64())};
        // The bytes are still PNG while the field says GIF, so the expected "gif" can come only
        // from the field. The row without the field expects "png", which has to be found in the
        // decoded image.
        if (kind == QLatin1String("coverart-mime.ogg"))
            args += QStringList{"-c", "COVERARTMIME=image/gif"}; // the field wins over the bytes
        return run(QStringLiteral("oggenc"), args + QStringList{m_wav, "-o", out});
    }
    // This branch and the next use different names for the same data: TRACKTOTAL and DISC here,
    // TOTALTRACKS and DISCNUMBER there. Between them they show that the reader accepts both
    // spellings.
    if (kind == QLatin1String("tags.opus"))
        return run(QStringLiteral("opusenc"),
                   {"--quiet", "--title", "Op", "--artist", "OA", "--album", "OAl", "--date",
                    "2020", "--tracknumber", "4", "--comment", "TRACKTOTAL=9", "--comment",
                    "DISC=3", "--picture", m_png, m_wav, out});
    if (kind == QLatin1String("tags.ogg"))
        return run(QStringLiteral("oggenc"),
                   {"--quiet", "-t", "Vo", "-a", "VA", "-l", "VAl", "-d", "2021", "-N", "5", "-c",
                    "TOTALTRACKS=8", "-c", "DISCNUMBER=2", m_wav, "-o", out});
    // The two "-map" options take the audio from the WAV and the picture from the PNG, and
    // "attached_pic" marks that picture as a cover instead of a video track. Copying the video
    // stream keeps the PNG as it is, which is why the row expects "png".
    if (kind == QLatin1String("tags.m4a"))
        return run(ffmpeg, {"-y",
                            "-loglevel",
                            "error",
                            "-i",
                            m_wav,
                            "-i",
                            m_png,
                            "-map",
                            "0",
                            "-map",
                            "1",
                            "-c:a",
                            "aac",
                            "-c:v",
                            "copy",
                            "-disposition:v",
                            "attached_pic",
                            "-metadata",
                            "title=Mp",
                            "-metadata",
                            "artist=MA",
                            "-metadata",
                            "album=MAl",
                            "-metadata",
                            "date=2019",
                            "-metadata",
                            "track=4/9",
                            "-metadata",
                            "disc=1/2",
                            "-metadata",
                            "album_artist=MAA",
                            "-metadata",
                            "comment=MC",
                            out});
    if (kind == QLatin1String("notrack.m4a"))
        return run(ffmpeg, ffIn + QStringList{"-c:a", "alac", "-metadata", "title=NoTrack", out});
    // APEv2 has no separate total, so "2/5" must be split into TrackNumber and TotalTracks. The
    // item "Year" fills Date, and "Album Artist" is written with a space.
    if (kind == QLatin1String("tags.wv"))
        return run(QStringLiteral("wavpack"),
                   {"-q", "-y", "-w", "Title=Wv", "-w", "Artist=WA", "-w", "Track=2/5", "-w",
                    "Year=2018", "-w", "REPLAYGAIN_TRACK_GAIN=-3.50 dB", "-w", "Album Artist=WAA",
                    m_wav, "-o", out});
    if (kind == QLatin1String("info.wav"))
        return run(ffmpeg,
                   ffIn + QStringList{"-metadata", "title=Riff", "-metadata", "artist=RA",
                                      "-metadata", "album=RAl", "-metadata", "genre=Jazz",
                                      "-metadata", "date=2017", "-metadata", "comment=RC", out});
    // Native WM/ names are passed through as metadata keys. WM/Writer is the one value here that
    // fills two fields: the row expects "WmW" in both Composer and AlbumComposer.
    if (kind == QLatin1String("tags.wma"))
        return run(ffmpeg,
                   ffIn + QStringList{"-c:a",          "wmav2",        "-metadata",
                                      "title=Wm",      "-metadata",    "artist=WmA",
                                      "-metadata",     "album=WmAl",   "-metadata",
                                      "genre=Pop",     "-metadata",    "track=6",
                                      "-metadata",     "WM/Year=2016", "-metadata",
                                      "WM/Writer=WmW", "-metadata",    "WM/AlbumArtist=WmAA",
                                      "-metadata",     "comment=WmC",  out});
    return QString();
}

// The values streamed into a row must follow the order and types of these columns. The list in
// "expected" has to be complete, since madeFiles also fails on a filled field that the row does
// not name.
void TestTagReader::madeFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("container");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("lame ID3v2.3 with picture and user frames")
        << "lame-id3v23.mp3" << int(TagContainer::ID3v2)
        << QStringList{
               "Title=\"Quoted\"",      "Album=Alb",       "Date=1999",         "Comment=Live",
               "TrackNumber=3",         "TotalTracks=12",  "Genre=Rock",        "AlbumArtist=Band",
               "DiscNumber=1",          "TotalDiscs=2",    "ArtistSort=Sorted", "Performer=Perf",
               "AlbumComposer=AlbComp", "TrackGain=-7.03", "AlbumPeak=0.9",     "ImageType=png"};
    // ImageType "fff" is the reader's value for a file without a picture. It is not empty, so
    // fieldsOf reports it and each row without a cover has to list it.
    QTest::newRow("ID3v2.4 date in the recording time")
        << "ffmpeg-id3v24.mp3" << int(TagContainer::ID3v2)
        << QStringList{"Title=Four", "Date=2005", "Genre=Rock", "Artist=A\"rt", "ImageType=fff"};
    QTest::newRow("ID3v2.4 full recording time as stored")
        << "ffmpeg-id3v24-day.mp3" << int(TagContainer::ID3v2)
        << QStringList{"Title=Day", "Date=2005-03-04", "ImageType=fff"};
    QTest::newRow("ID3v2.3 year with day and month")
        << "ffmpeg-id3v23.mp3" << int(TagContainer::ID3v2)
        << QStringList{"Date=2005", "TrackNumber=9", "ImageType=fff"};
    // The empty ImageType means that a WebP cover gets no type name. That differs from "fff": the
    // picture is still there, and madeFiles expects its data.
    QTest::newRow("flac with a webp picture")
        << "seven.flac" << int(TagContainer::FLAC)
        << QStringList{"TrackNumber=7",           "Title=\"\"\"",    "AlbumArtist=X",
                       "Comment=lower-case name", "TrackGain=+1.50", "ImageType="};
    QTest::newRow("flac with a png picture")
        << "cover.flac" << int(TagContainer::FLAC) << QStringList{"Performer=Y", "ImageType=png"};
    QTest::newRow("flac with pictures and no comment block")
        << "comment-less.flac" << int(TagContainer::FLAC) << QStringList{"ImageType=png"};
    QTest::newRow("ogg COVERART") << "coverart.ogg" << int(TagContainer::OggVorbisOpus)
                                  << QStringList{"Title=Legacy", "ImageType=png"};
    QTest::newRow("ogg COVERART with COVERARTMIME")
        << "coverart-mime.ogg" << int(TagContainer::OggVorbisOpus)
        << QStringList{"Title=Legacy", "ImageType=gif"};
    QTest::newRow("opus") << "tags.opus" << int(TagContainer::OggVorbisOpus)
                          << QStringList{"Title=Op",     "Artist=OA",     "Album=OAl",
                                         "Date=2020",    "TrackNumber=4", "TotalTracks=9",
                                         "DiscNumber=3", "ImageType=png"};
    QTest::newRow("ogg vorbis") << "tags.ogg" << int(TagContainer::OggVorbisOpus)
                                << QStringList{"Title=Vo",     "Artist=VA",     "Album=VAl",
                                               "Date=2021",    "TrackNumber=5", "TotalTracks=8",
                                               "DiscNumber=2", "ImageType=fff"};
    QTest::newRow("m4a with cover")
        << "tags.m4a" << int(TagContainer::MP4)
        << QStringList{"Title=Mp",        "Artist=MA",     "Album=MAl",    "Date=2019",
                       "TrackNumber=4",   "TotalTracks=9", "DiscNumber=1", "TotalDiscs=2",
                       "AlbumArtist=MAA", "Comment=MC",    "ImageType=png"};
    QTest::newRow("m4a without trkn")
        << "notrack.m4a"
        << int(TagContainer::MP4)
        // No number is made up (the record's fields stay empty): the outputs get none.
        << QStringList{"Title=NoTrack", "ImageType=fff"};
    QTest::newRow("wavpack APEv2")
        << "tags.wv" << int(TagContainer::APEv2)
        << QStringList{"Title=Wv",  "Artist=WA",       "TrackNumber=2",   "TotalTracks=5",
                       "Date=2018", "TrackGain=-3.50", "AlbumArtist=WAA", "ImageType=fff"};
    QTest::newRow("wav RIFF INFO")
        << "info.wav" << int(TagContainer::WAV)
        << QStringList{"Title=Riff", "Artist=RA",  "Album=RAl",    "Genre=Jazz",
                       "Date=2017",  "Comment=RC", "ImageType=fff"};
    QTest::newRow("wma") << "tags.wma" << int(TagContainer::WMA)
                         << QStringList{"Title=Wm",         "Artist=WmA",    "Album=WmAl",
                                        "Genre=Pop",        "TrackNumber=6", "Date=2016",
                                        "Comment=WmC",      "Composer=WmW",  "AlbumComposer=WmW",
                                        "AlbumArtist=WmAA", "ImageType=fff"};
}

// Compares the whole record and not just the listed fields, which works because the tests control
// what goes into each file.
void TestTagReader::madeFiles()
{
    QFETCH(QString, kind);
    QFETCH(int, container);
    QFETCH(QStringList, expected);
    const QString path = makeFile(kind);
    QVERIFY2(!path.isEmpty(), "the test file could not be made");

    TTagReader reader;
    TTagInfo info;
    QCOMPARE(int(reader.ReadTags(path, info)), container);
    QMap<QString, QString> want = expectedFields(expected);
    // fieldsOf leaves out empty fields, so an expected empty ImageType must leave the map too. For
    // the WebP row this removes the key, and the comparison then fails if the reader does set a
    // type.
    if (want.value(QStringLiteral("ImageType")).isEmpty())
        want.remove(QStringLiteral("ImageType"));
    // Encoders add fields of their own (encoder names and the like) that the
    // reader has no place for; every expected field must match and no other
    // field may be filled.
    QCOMPARE(fieldsOf(info), want);
    const QString type = info.ImageType;
    // Picture data must be missing exactly when the type is "fff". For "png" and for the empty
    // type of the WebP row, both sides are false, so the data has to be present.
    QCOMPARE(reader.PictureData().isEmpty(), type == QLatin1String("fff"));
}

// An MP3 with both an ID3v2 and an APEv2 tag: the ID3v2 values come first,
// the APEv2 tag fills what the ID3v2 tag lacks.
void TestTagReader::id3v2BeforeApe()
{
    const QString path = m_dir.filePath(QStringLiteral("both.mp3"));
    QVERIFY(
        !run(QStringLiteral("lame"), {"--quiet", "--id3v2-only", "--tt", "From ID3v2", m_wav, path})
             .isEmpty());
    {
        TagLib::MPEG::File file(QFile::encodeName(path).constData());
        TagLib::APE::Tag *ape = file.APETag(true);
        ape->setTitle("From APE");
        ape->setArtist("APE artist");
        QVERIFY(file.save(TagLib::MPEG::File::APE, TagLib::File::StripNone, TagLib::ID3v2::v4,
                          TagLib::File::DoNotDuplicate));
    }
    TTagReader reader;
    TTagInfo info;
    QCOMPARE(reader.ReadTags(path, info), TagContainer::ID3v2);
    QCOMPARE(info.Title, QStringLiteral("From ID3v2"));
    QCOMPARE(info.Artist, QStringLiteral("APE artist"));

    // Without the ID3v2 tag the APEv2 tag is found at the end.
    const QString apeOnly = m_dir.filePath(QStringLiteral("ape-only.mp3"));
    QVERIFY(!run(QStringLiteral("lame"), {"--quiet", m_wav, apeOnly}).isEmpty());
    {
        TagLib::MPEG::File file(QFile::encodeName(apeOnly).constData());
        file.APETag(true)->setTitle("From APE");
        file.ID3v1Tag(true)->setTitle("From ID3v1");
        QVERIFY(file.save(TagLib::MPEG::File::APE | TagLib::MPEG::File::ID3v1,
                          TagLib::File::StripOthers, TagLib::ID3v2::v4,
                          TagLib::File::DoNotDuplicate));
    }
    TTagInfo apeInfo;
    QCOMPARE(reader.ReadTags(apeOnly, apeInfo), TagContainer::APEv2);
    QCOMPARE(apeInfo.Title, QStringLiteral("From APE"));
}

// A FLAC with an ID3v2 tag put in front of it (as some taggers do): its own
// Vorbis comments come first, the ID3v2 tag fills what they lack, and the
// FLAC's picture is kept before the tag's.
void TestTagReader::flacWithLeadingId3v2()
{
    // The ID3v2 tag of an MP3 with a JPEG cover, cut off by its own header's
    // size.
    const QString jpeg = m_dir.filePath(QStringLiteral("cover.jpg"));
    QCOMPARE(
        TestMedia::Run(QStringLiteral("ffmpeg"), {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                                  "color=c=blue:size=8x8", "-frames:v", "1", jpeg})
            .exitCode,
        0);
    const QString mp3 = m_dir.filePath(QStringLiteral("id3-source.mp3"));
    QVERIFY(!run(QStringLiteral("lame"), {"--quiet", "--id3v2-only", "--tt", "From ID3v2", "--ta",
                                          "ID3 artist", "--ty", "1999", "--ti", jpeg, m_wav, mp3})
                 .isEmpty());
    QFile mp3File(mp3);
    QVERIFY(mp3File.open(QIODevice::ReadOnly));
    const QByteArray mp3Bytes = mp3File.readAll();
    QVERIFY(mp3Bytes.startsWith("ID3"));
    int size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (quint8(mp3Bytes.at(i)) & 0x7f);
    const QByteArray id3 = mp3Bytes.left(10 + size);

    const QString flac = m_dir.filePath(QStringLiteral("vorbis.flac"));
    QCOMPARE(TestMedia::Run(QStringLiteral("flac"),
                            {"--silent", "-f", "--tag=TITLE=From Vorbis",
                             "--tag=ALBUM=Vorbis album", "--picture=" + m_png, "-o", flac, m_wav})
                 .exitCode,
             0);
    QFile flacFile(flac);
    QVERIFY(flacFile.open(QIODevice::ReadOnly));
    const QByteArray flacBytes = flacFile.readAll();
    flacFile.close();
    const QString both = m_dir.filePath(QStringLiteral("id3-then-vorbis.flac"));
    QFile out(both);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(id3 + flacBytes);
    out.close();

    TTagReader reader;
    TTagInfo info;
    QCOMPARE(reader.ReadTags(both, info), TagContainer::FLAC);
    QCOMPARE(info.Title, QStringLiteral("From Vorbis"));
    QCOMPARE(info.Album, QStringLiteral("Vorbis album"));
    QCOMPARE(info.Artist, QStringLiteral("ID3 artist"));
    QCOMPARE(info.Date, QStringLiteral("1999"));
    QCOMPARE(info.ImageType, QStringLiteral("png")); // the FLAC's own picture
    QVERIFY(reader.PictureData().startsWith("\x89PNG"));

    // Without a picture of its own the FLAC gets the ID3v2 tag's.
    QCOMPARE(TestMedia::Run(QStringLiteral("metaflac"), {"--remove", "--block-type=PICTURE", flac})
                 .exitCode,
             0);
    QVERIFY(flacFile.open(QIODevice::ReadOnly));
    const QByteArray plainFlac = flacFile.readAll();
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(id3 + plainFlac);
    out.close();
    TTagInfo plain;
    QCOMPARE(reader.ReadTags(both, plain), TagContainer::FLAC);
    QCOMPARE(plain.Title, QStringLiteral("From Vorbis"));
    QCOMPARE(plain.ImageType, QStringLiteral("jpg"));
    QVERIFY(reader.PictureData().startsWith("\xff\xd8"));
}

// Finding no tag must leave the record's text fields alone but still reset the picture type: the
// preset title "kept" stays, while the preset "png" becomes "fff".
void TestTagReader::fileWithoutTagKeepsTheRecord()
{
    TTagReader reader;
    TTagInfo info;
    info.Title = QStringLiteral("kept");
    info.ImageType = QStringLiteral("png");
    QCOMPARE(reader.ReadTags(m_wav, info), TagContainer::None);
    QCOMPARE(info.Title, QStringLiteral("kept"));
    QCOMPARE(info.ImageType, QStringLiteral("fff"));
    QVERIFY(reader.PictureData().isEmpty());

    // A path that does not exist and a path that is a directory both have to end in None, like a
    // file without tags.
    TTagInfo missing;
    QCOMPARE(reader.ReadTags(m_dir.filePath(QStringLiteral("none.mp3")), missing),
             TagContainer::None);
    QCOMPARE(reader.ReadTags(m_dir.path(), missing), TagContainer::None);
}

// Truncated, empty and foreign files are read as far as they go.
void TestTagReader::brokenFilesReadAsFarAsTheyGo()
{
    // If the file cannot be made the path is empty, open fails and the test stops at the next
    // check.
    const QString source = makeFile(QStringLiteral("lame-id3v23.mp3"));
    QFile whole(source);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    TTagReader reader;
    // The cuts leave an empty file, the three letters "ID3" alone, the complete 10-byte ID3v2
    // header with nothing after it, the first 200 bytes, and half of the file.
    for (int cut : {0, 3, 10, 200, int(bytes.size() / 2)}) {
        const QString path = m_dir.filePath(QStringLiteral("cut%1.mp3").arg(cut));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(cut));
        f.close();
        TTagInfo info;
        // The container is not compared, because a cut file may or may not still count as tagged.
        // What is required is that the call returns and that ImageType is set; the check is for
        // null, so an empty but set type would pass.
        reader.ReadTags(path, info);
        QVERIFY(!info.ImageType.isNull());
    }
    // An ID3v2 header that claims a huge tag, followed by garbage.
    const QString hostile = m_dir.filePath(QStringLiteral("hostile.mp3"));
    QFile h(hostile);
    QVERIFY(h.open(QIODevice::WriteOnly));
    // The length 10 is given because the header contains zero bytes, at which a plain string would
    // end. The four size bytes carry 7 bits each, so 7f 7f 7f 7f claims 268,435,455 bytes while
    // only 5000 follow. The header alone is enough for the file to be reported as ID3v2.
    h.write(QByteArray("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10));
    h.write(QByteArray(5000, '\xff'));
    h.close();
    TTagInfo info;
    QCOMPARE(reader.ReadTags(hostile, info), TagContainer::ID3v2);

    // Enormous values and values with line breaks, quotes and control
    // characters come back as they are.
    const QString big = m_dir.filePath(QStringLiteral("big.mp3"));
    QVERIFY(!run(QStringLiteral("lame"), {"--quiet", m_wav, big}).isEmpty());
    // The title comes to 300,018 characters: 18 with a line break, quotes and two control
    // characters, then 300,000 times "x". The full comparison at the end would show any shortening
    // or clean-up of the value.
    QString title = QStringLiteral("line\nbreak \"q\" \x01\x7f ");
    title += QString(300000, QLatin1Char('x'));
    {
        TagLib::MPEG::File file(QFile::encodeName(big).constData());
        file.ID3v2Tag(true)->setTitle(TagLib::String(title.toStdWString()));
        // The length 3 keeps the zero character inside the comment; from the bare literal the
        // string would end after "a". The comment read back is not compared, so this only asks
        // that such a value does not disturb the reading of the title.
        file.ID3v2Tag(true)->setComment(TagLib::String(std::wstring(L"a\0b", 3)));
        QVERIFY(file.save());
    }
    TTagInfo bigInfo;
    QCOMPARE(reader.ReadTags(big, bigInfo), TagContainer::ID3v2);
    QCOMPARE(bigInfo.Title, title);
}

// Files other projects' test suites wrote, read in place. Where ffprobe reads
// the file too, its title, artist and album must agree.
void TestTagReader::sharedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("container");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("ffprobeReadsIt");

    // These four values are common to the mediafile-full files and the backup WAV; each row adds
    // what its own format holds.
    const QStringList full = {"Title=full", "Artist=the artist", "Album=the album",
                              "Genre=the genre"};
    QTest::newRow("wav RIFF INFO") << "mediafile-backup.wav" << int(TagContainer::WAV)
                                   << full + QStringList{"Date=2001", "ImageType=fff"} << true;
    QTest::newRow("ape") << "mediafile-full.ape" << int(TagContainer::APEv2)
                         << full + QStringList{"TrackNumber=2", "TotalTracks=3",
                                               "DiscNumber=4",  "TotalDiscs=5",
                                               "Date=2001",     "Comment=the comments",
                                               "ImageType=fff"}
                         << true;
    QTest::newRow("flac") << "mediafile-full.flac" << int(TagContainer::FLAC)
                          << full + QStringList{"TrackNumber=2", "TotalTracks=3",
                                                "DiscNumber=4",  "TotalDiscs=5",
                                                "Date=2001",     "Comment=the comments",
                                                "ImageType=fff"}
                          << true;
    QTest::newRow("m4a")
        << "mediafile-full.m4a" << int(TagContainer::MP4)
        << full +
               QStringList{"TrackNumber=2",        "TotalTracks=3", "DiscNumber=4",
                           "TotalDiscs=5",         "Date=2001",     "AlbumArtist=the album artist",
                           "Comment=the comments", "ImageType=fff"}
        << true;
    QTest::newRow("mp3 ID3v2.4") << "mediafile-full.mp3" << int(TagContainer::ID3v2)
                                 << full + QStringList{"TrackNumber=2",
                                                       "TotalTracks=3",
                                                       "DiscNumber=4",
                                                       "TotalDiscs=5",
                                                       "AlbumArtist=the album artist",
                                                       "Comment=the comments",
                                                       "Date=2001",
                                                       "ImageType=fff"}
                                 << true;
    QTest::newRow("ogg") << "mediafile-full.ogg" << int(TagContainer::OggVorbisOpus)
                         << full + QStringList{"TrackNumber=2", "TotalTracks=3", "DiscNumber=4",
                                               "TotalDiscs=5"}
                         << true;
    QTest::newRow("opus") << "mediafile-full.opus" << int(TagContainer::OggVorbisOpus)
                          << full + QStringList{"TrackNumber=2", "TotalTracks=3", "DiscNumber=4",
                                                "TotalDiscs=5"}
                          << true;
    QTest::newRow("wma") << "mediafile-full.wma" << int(TagContainer::WMA)
                         << full + QStringList{"TrackNumber=2", "Date=2001"} << false;
    // The number is expected as "02", with its zero, while the other rows of this set expect "2".
    // Track numbers are thus passed on as text and not normalised; the last FLAC row shows the
    // same.
    QTest::newRow("wavpack") << "mediafile-full.wv" << int(TagContainer::APEv2)
                             << full + QStringList{"TrackNumber=02", "TotalTracks=3",
                                                   "DiscNumber=4", "TotalDiscs=5"}
                             << true;
    // This row and the next have more than one picture in the file, and a single type is expected
    // in the record.
    QTest::newRow("two covr atoms") << "mediafile-image.m4a" << int(TagContainer::MP4)
                                    << QStringList{"Comment=comment", "ImageType=png"} << true;
    QTest::newRow("two APIC frames") << "mediafile-image.mp3" << int(TagContainer::ID3v2)
                                     << QStringList{"ImageType=png"} << true;
    QTest::newRow("ID3v2.2") << "mutagen-id3v22-test.mp3" << int(TagContainer::ID3v2)
                             << QStringList{"Title=cosmic american",
                                            "Artist=Anais Mitchell",
                                            "Album=Hymns for the Exiled",
                                            "TrackNumber=3",
                                            "TotalTracks=11",
                                            "Date=2004",
                                            "Comment=Waterbug Records, www.anaismitchell.com"}
                             << true;
    // ID3v1 stores the genre as a number, so "Darkwave" has to come from the genre list. It is
    // also the only row in either table that expects the ID3v1 container.
    QTest::newRow("ID3v1 only")
        << "mutagen-silence-44-s-v1.mp3" << int(TagContainer::ID3v1)
        << QStringList{"Title=Silence",  "Artist=piman",  "Album=Quod Libet Test Data",
                       "Genre=Darkwave", "TrackNumber=2", "Date=2004"}
        << true;
    // The file is damaged, but the title and artist are still expected from it, so the reader must
    // keep what it has found when it meets the broken part.
    QTest::newRow("damaged m4a") << "taglib-infloop.m4a" << int(TagContainer::MP4)
                                 << QStringList{"Title=Udo", "Artist=POCKET BISCUITS"} << false;
    QTest::newRow("iTunes ID3v2.2 with sort names and picture")
        << "taglib-itunes10.mp3" << int(TagContainer::ID3v2)
        << QStringList{"Title=iTunes10MP3",
                       "Artist=Artist",
                       "AlbumArtist=Album Artist",
                       "Composer=Composer",
                       "Genre=Heavy Metal",
                       "TrackNumber=1",
                       "TotalTracks=10",
                       "DiscNumber=1",
                       "TotalDiscs=2",
                       "Date=2011",
                       "ArtistSort=Sort Artist",
                       "AlbumSort=Sort Album",
                       "ComposerSort=Sort Composer",
                       "AlbumArtistSort=Sort Album Artist",
                       "TitleSort=Sort Name",
                       "Comment=Comments",
                       "ImageType=png"}
        << true;
    QTest::newRow("lower-case field names")
        << "taglib-lowercase-fields.ogg" << int(TagContainer::OggVorbisOpus)
        << QStringList{"Title=TEST TITLE", "Artist=TEST ARTIST", "ImageType=jpg"} << false;
    // Two artist fields in one file are expected as one value joined with "; ".
    QTest::newRow("flac picture and two artists")
        << "taglib-silence-44-s.flac" << int(TagContainer::FLAC)
        << QStringList{"Title=Silence", "Artist=piman; jzig", "Album=Quod Libet Test Data",
                       "Genre=Silence", "TrackNumber=02",     "TotalTracks=10",
                       "Date=2004",     "ImageType=png"}
        << false;
}

// Runs one row against a file that is read where it lies and never written to. The checks are
// looser than in madeFiles, since the files come from elsewhere and may hold fields that the row
// does not mention.
void TestTagReader::sharedFiles()
{
    QFETCH(QString, name);
    QFETCH(int, container);
    QFETCH(QStringList, expected);
    QFETCH(bool, ffprobeReadsIt);

    const QString data = TestMedia::SharedTestDataDir();
    // QSKIP leaves the current row and marks it as skipped, so a machine without the shared
    // directory still passes. A run without failures therefore does not prove that these files
    // were read; the skip count tells.
    if (data.isEmpty())
        QSKIP("../shared/testdata is absent: the shared tag files cannot be read");
    const QString path = data + QStringLiteral("/tags/") + name;
    if (!QFile::exists(path))
        QSKIP("this shared tag file is absent");

    TTagReader reader;
    TTagInfo info;
    QCOMPARE(int(reader.ReadTags(path, info)), container);
    const QMap<QString, QString> got = fieldsOf(info);
    const QMap<QString, QString> want = expectedFields(expected);
    // Goes through the expected fields only. A field that the reader left empty is not in the map
    // and comes back as an empty string, so it fails against a non-empty expectation.
    for (auto it = want.begin(); it != want.end(); ++it)
        QCOMPARE(got.value(it.key()), it.value());

    if (!ffprobeReadsIt)
        return;
    // These comparisons cover rows that list no title, artist or album as well. A tag that both
    // sides lack counts as equal, because Qt treats a null and an empty string as the same in a
    // comparison.
    const QMap<QString, QString> probed = probedTags(path);
    QCOMPARE(info.Title, probed.value(QStringLiteral("title")));
    QCOMPARE(info.Artist, probed.value(QStringLiteral("artist")));
    QCOMPARE(info.Album, probed.value(QStringLiteral("album")));
}

QTEST_GUILESS_MAIN(TestTagReader)
#include "tst_tagreader.moc"
