/*
 * Checks how ReadSourceTags fills a tag record, and whether it takes the data from the tag reader
 * or from libmediainfo with helper tools. The sources are encoded on demand by make from one short
 * WAV file, then read, and the record is compared field by field with "Field=value" strings. For
 * video sources, toolsThatRecord supplies scripts that give fixed answers and leave a file behind
 * when they are called, so a test can tell which helpers ran. initTestCase has to come first, as
 * it loads the library and sets the paths the others use.
 */
#include "common/UnitTagTypes.h"
#include "fixtures/IntakeMedia.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"
#include "intake/MediaInfoLibrary.h"
#include "intake/SourceTags.h"
#include "intake/UnitTagReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSourceTags : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void audioFiles_data();
    void audioFiles();
    void readerOrLibrary_data();
    void readerOrLibrary();
    void lossyVideoAsksNoGains();
    void libraryDiscFields();
    void missingFileLeavesTheRecord();

private:
    // Returns the path of the named sample, or an empty string if its encoder failed, so callers
    // check the result before reading.
    QString make(const QString &name);
    SourceTagOptions toolsThatRecord();

    QTemporaryDir m_dir;
    // One second of sound, made once and used as the input for the encoders.
    QString m_wav;
    // This file and the probe's counterpart exist only after the matching script has run, so their
    // presence is the evidence of a call.
    QString m_pictureArgs;
    QString m_probeArgs;
};

void TestSourceTags::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // An empty return counts as success. Any other text ends the run here and appears in the
    // failure message.
    QCOMPARE(LoadMediaInfoLibrary(), QString());
    m_wav = m_dir.filePath(QStringLiteral("src.wav"));
    QVERIFY(TestMedia::MakeWav(m_wav, 1.0));
    m_pictureArgs = m_dir.filePath(QStringLiteral("picture.args"));
    m_probeArgs = m_dir.filePath(QStringLiteral("probe.args"));
}

// Stand-ins for the picture tool (answers "jpg") and the probe tool (answers
// with ReplayGain lines of its JSON output) that record being called.
SourceTagOptions TestSourceTags::toolsThatRecord()
{
    // Recordings from an earlier row would otherwise look like calls made in this one. Call this
    // function before ReadSourceTags, not between the read and the checks.
    QFile::remove(m_pictureArgs);
    QFile::remove(m_probeArgs);
    SourceTagOptions options;
    // readerOrLibrary replaces this with the value of its row; lossyVideoAsksNoGains relies on it.
    options.useMediaInfoForVideo = true;
    // The two scripts get different names because they are written to the same directory.
    options.pictureToolPath = IntakeMedia::MakeArgumentRecorder(m_dir.path(), m_pictureArgs,
                                                                {"jpg"}, QStringLiteral("picture"));
    // The lines copy the indentation, quotes and comma of ffprobe's JSON, so they pass through the
    // same parser as real output. The expected results are -4.20 without its unit and 0.5.
    options.probeToolPath =
        IntakeMedia::MakeArgumentRecorder(m_dir.path(), m_probeArgs,
                                          {"        \"REPLAYGAIN_TRACK_GAIN\": \"-4.20 dB\",",
                                           "        \"REPLAYGAIN_TRACK_PEAK\": \"0.5\""},
                                          QStringLiteral("probe"));
    return options;
}

QString TestSourceTags::make(const QString &name)
{
    const QString out = m_dir.filePath(name);
    // Samples are reused between rows and tests. The name alone decides what is in the file, so a
    // variant with other tags needs a name of its own.
    if (QFile::exists(out))
        return out;
    const QStringList in = {"-y", "-loglevel", "error", "-i", m_wav};
    TestMedia::ToolResult r;
    // The first two samples carry no artist tag, just an album artist (TPE2) or a performer, so
    // that the filling of the empty fields can be seen. The quotes reach the encoder as they are,
    // because the arguments are passed as a list and not through a shell.
    if (name == QLatin1String("albumartist.mp3"))
        r = TestMedia::Run(QStringLiteral("lame"),
                           {"--quiet", "--id3v2-only", "--tt", "\"Live\" at \"Home\"", "--tn", "4",
                            "--tv", "TPE2=X", "--tv", "TPOS=2", m_wav, out});
    else if (name == QLatin1String("performer.flac"))
        r = TestMedia::Run(QStringLiteral("flac"),
                           {"-s", "-f", "--tag=PERFORMER=Y", "--tag=TITLE=AC/DC: Live?",
                            "--tag=DISCTOTAL=3", m_wav, "-o", out});
    else if (name == QLatin1String("quotes.ogg"))
        r = TestMedia::Run(QStringLiteral("oggenc"), {"--quiet", "-t", "\"\"", "-a", "A", "-c",
                                                      "ALBUMCOMPOSER=AC", m_wav, "-o", out});
    else if (name == QLatin1String("picture.mp3")) {
        const QString png = m_dir.filePath(QStringLiteral("c.png"));
        TestMedia::Run(QStringLiteral("ffmpeg"), {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                                  "color=c=red:size=8x8", "-frames:v", "1", png});
        // The image is embedded in the tag, so the tag reader can find it without the picture
        // tool.
        r = TestMedia::Run(QStringLiteral("lame"),
                           {"--quiet", "--tt", "Pic", "--ti", png, m_wav, out});
    } else if (name == QLatin1String("video.mp4") || name == QLatin1String("alac-video.mp4")) {
        // The audio codec is the one difference between the two videos. It makes one lossless and
        // the other lossy, which decides whether the probe tool is asked for gains.
        const bool alac = name.startsWith(QLatin1String("alac"));
        // The picture comes from a generated test pattern and the sound from the WAV file, mapped
        // in that order. Track 3/12 and disc 1/2 each put a number and a total into one tag, which
        // the reading side has to split.
        r = TestMedia::Run(QStringLiteral("ffmpeg"), {"-y",
                                                      "-loglevel",
                                                      "error",
                                                      "-f",
                                                      "lavfi",
                                                      "-i",
                                                      "testsrc=size=64x48:rate=10:duration=1",
                                                      "-i",
                                                      m_wav,
                                                      "-map",
                                                      "0",
                                                      "-map",
                                                      "1",
                                                      "-c:v",
                                                      "mpeg4",
                                                      "-c:a",
                                                      alac ? "alac" : "aac",
                                                      "-metadata",
                                                      "title=VT",
                                                      "-metadata",
                                                      "artist=VA",
                                                      "-metadata",
                                                      "album=VAl",
                                                      "-metadata",
                                                      "track=3/12",
                                                      "-metadata",
                                                      "disc=1/2",
                                                      "-metadata",
                                                      "album_artist=VAA",
                                                      "-metadata",
                                                      "composer=VC",
                                                      "-metadata",
                                                      "date=2011",
                                                      "-metadata",
                                                      "genre=Pop",
                                                      "-metadata",
                                                      "comment=VCm",
                                                      out});
    }
    return r.exitCode == 0 ? out : QString();
}

void TestSourceTags::audioFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected"); // Field=value
    QTest::addColumn<bool>("lossless");

    // The album artist fills the missing artist and the sort name. Track 4 and disc 2 are expected
    // as "04" and "02", padded to two digits.
    QTest::newRow("album artist gives the artist")
        << "albumartist.mp3"
        << QStringList{"Artist=X", "AlbumArtist=X", "AlbumArtistSort=X",
                       // Quotes stay in the tag, the file-name form drops them.
                       "Title=\"Live\" at \"Home\"", "SafeTitle=Live at Home", "TrackNumber=04",
                       "DiscNumber=02"}
        << false;
    // The file-name form drops the slash, colon and question mark, so "AC/DC: Live?" becomes "ACDC
    // Live". The total of 3 is padded to "03" like the other numbers.
    QTest::newRow("performer gives artist and album artist")
        << "performer.flac"
        << QStringList{"Artist=Y",           "AlbumArtist=Y",       "Performer=Y",
                       "Title=AC/DC: Live?", "SafeTitle=ACDC Live", "TotalDiscs=03",
                       "SafeArtist=Y"}
        << true;
    // A title made of nothing but two quote marks is kept, not treated as empty. The artist A
    // fills the album artist, while the album composer AC stays in its own field.
    QTest::newRow("title of quotes only stays, album composer as album artist")
        << "quotes.ogg"
        << QStringList{"Title=\"\"", "Artist=A", "AlbumArtist=A", "AlbumArtistSort=A",
                       "AlbumComposer=AC"}
        << false;
}

// Looks a field up by the name used in the rows. A misspelt name returns the marker text instead
// of an empty string; otherwise a row expecting an empty field, such as "Performer=", could pass
// by mistake.
static QString fieldValue(const TTagInfo &t, const QString &name)
{
    const QMap<QString, QString> all = {{"Title", t.Title},
                                        {"Artist", t.Artist},
                                        {"AlbumArtist", t.AlbumArtist},
                                        {"AlbumArtistSort", t.AlbumArtistSort},
                                        {"Performer", t.Performer},
                                        {"TrackNumber", t.TrackNumber},
                                        {"TotalTracks", t.TotalTracks},
                                        {"DiscNumber", t.DiscNumber},
                                        {"TotalDiscs", t.TotalDiscs},
                                        {"SafeTitle", t.SafeTitle},
                                        {"SafeArtist", t.SafeArtist},
                                        {"SafeAlbum", t.SafeAlbum},
                                        {"AlbumComposer", t.AlbumComposer},
                                        {"Album", t.Album},
                                        {"Composer", t.Composer},
                                        {"Date", t.Date},
                                        {"Genre", t.Genre},
                                        {"Comment", t.Comment},
                                        {"ImageType", t.ImageType},
                                        {"TrackGain", t.Gains.TrackGain},
                                        {"TrackPeak", t.Gains.TrackPeak}};
    return all.value(name, QStringLiteral("<unknown field>"));
}

void TestSourceTags::audioFiles()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    QFETCH(bool, lossless);
    const QString path = make(name);
    QVERIFY(!path.isEmpty());

    TTagReader reader;
    TTagInfo info;
    // Default options are enough here, since the audio-only flag sends the file to the tag reader
    // and no helper tool is needed.
    ReadSourceTags(reader, path, true, SourceTagOptions(), info);
    for (const QString &pair : expected) {
        // The split is at the first equals sign, so a value may contain further ones, and
        // "Performer=" yields an empty expected value.
        const int eq = pair.indexOf(QLatin1Char('='));
        // A mismatch leaves the test function at once, so the remaining fields of that row are not
        // reported.
        QCOMPARE(fieldValue(info, pair.left(eq)), pair.mid(eq + 1));
    }
    QCOMPARE(info.Lossless, lossless);
    QCOMPARE(info.SourceKind, QStringLiteral("audio"));
}

// The setting sends sources with a video stream to libmediainfo (with the
// picture tool for the picture and the probe tool for the gains of a lossless
// source); audio-only sources, and every source while it is off, go to the
// tag reader.
void TestSourceTags::readerOrLibrary_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<bool>("setting");
    QTest::addColumn<bool>("pictureToolRuns");
    QTest::addColumn<bool>("probeToolRuns");
    QTest::addColumn<QStringList>("expected");

    // The album artist VAA is expected as performer too. "3/12" becomes track 03 of 12 and "1/2"
    // becomes disc 01 of 02. The picture type and the gains are the fixed answers of the scripts,
    // which proves that they came from there.
    QTest::newRow("lossless video through the library")
        << "alac-video.mp4" << false << true << true << true
        << QStringList{"Title=VT",      "Artist=VA",      "Performer=VAA",   "AlbumArtist=VAA",
                       "Album=VAl",     "TrackNumber=03", "TotalTracks=12",  "DiscNumber=01",
                       "TotalDiscs=02", "Composer=VC",    "Date=2011",       "Genre=Pop",
                       "Comment=VCm",   "ImageType=jpg",  "TrackGain=-4.20", "TrackPeak=0.5"};
    // The same file as above, now without the scripts. The empty performer and gain and the "fff"
    // picture show that nothing from the library route gets in.
    QTest::newRow("video with the setting off: the tag reader")
        << "alac-video.mp4" << false << false << false << false
        << QStringList{"Title=VT", "Artist=VA", "Performer=", "ImageType=fff", "TrackGain="};
    // The type is png, as embedded in the file, and not the jpg that the script would have
    // answered.
    QTest::newRow("audio with the setting on: still the tag reader")
        << "picture.mp3" << true << true << false << false
        << QStringList{"Title=Pic", "ImageType=png"};
}

void TestSourceTags::readerOrLibrary()
{
    QFETCH(QString, name);
    QFETCH(bool, audioOnly);
    QFETCH(bool, setting);
    QFETCH(bool, pictureToolRuns);
    QFETCH(bool, probeToolRuns);
    QFETCH(QStringList, expected);
    const QString path = make(name);
    QVERIFY(!path.isEmpty());

    // Clears the old recordings, so it has to stand before the read below.
    SourceTagOptions options = toolsThatRecord();
    options.useMediaInfoForVideo = setting;
    RecordingLog log;
    options.log = &log;
    TTagReader reader;
    TTagInfo info;
    ReadSourceTags(reader, path, audioOnly, options, info);
    for (const QString &pair : expected) {
        const int eq = pair.indexOf(QLatin1Char('='));
        QCOMPARE(fieldValue(info, pair.left(eq)), pair.mid(eq + 1));
    }
    // Compared for equality, so a tool that runs when it should not fails the row just as a
    // missing call does.
    QCOMPARE(QFile::exists(m_pictureArgs), pictureToolRuns);
    QCOMPARE(QFile::exists(m_probeArgs), probeToolRuns);
    // The arguments are looked at only where a call is expected, since otherwise there is no
    // recording to read.
    if (pictureToolRuns)
        QCOMPARE(IntakeMedia::RecordedArguments(m_pictureArgs), (QStringList{" ", " ", path}));
    if (probeToolRuns)
        QCOMPARE(IntakeMedia::RecordedArguments(m_probeArgs).constLast(), path);
    // A read that goes well writes nothing to the log.
    QVERIFY(log.main.isEmpty());
}

void TestSourceTags::lossyVideoAsksNoGains()
{
    const QString path = make(QStringLiteral("video.mp4"));
    QVERIFY(!path.isEmpty());
    SourceTagOptions options = toolsThatRecord();
    TTagReader reader;
    TTagInfo info;
    // The source has a video stream and the setting is on, so this takes the library route. AAC is
    // lossy, so the picture tool runs and the probe tool does not.
    ReadSourceTags(reader, path, false, options, info);
    QVERIFY(!info.Lossless);
    QCOMPARE(info.ImageType, QStringLiteral("jpg"));
    QVERIFY(QFile::exists(m_pictureArgs));
    QVERIFY(!QFile::exists(m_probeArgs));
    // The gains stay at their defaults although the probe script would have given -4.20, a second
    // sign that it was not asked.
    QCOMPARE(info.Gains, TRGInfo());

    // A picture tool that cannot start leaves no picture.
    options.pictureToolPath = m_dir.filePath(QStringLiteral("no such tool"));
    // A fresh record, so that the "jpg" from the first read cannot be mistaken for a result of the
    // second.
    TTagInfo again;
    ReadSourceTags(reader, path, false, options, again);
    QCOMPARE(again.ImageType, QStringLiteral("fff"));
}

// FLAC keeps its disc number in "Part" and the total in "Part/Position_Total".
void TestSourceTags::libraryDiscFields()
{
    const QString flac = m_dir.filePath(QStringLiteral("disc.flac"));
    QCOMPARE(TestMedia::Run(QStringLiteral("flac"),
                            {"-s", "-f", "--tag=DISCNUMBER=2", "--tag=DISCTOTAL=3",
                             "--tag=TRACKNUMBER=4", m_wav, "-o", flac})
                 .exitCode,
             0);
    TTagInfo info;
    // Calls the library step directly. The numbers come back unpadded, "2" and not "02", while the
    // same fields read through ReadSourceTags have two digits in readerOrLibrary.
    QVERIFY(ReadTagsWithMediaInfo(flac, info));
    QCOMPARE(info.DiscNumber, QStringLiteral("2"));
    QCOMPARE(info.TotalDiscs, QStringLiteral("3"));
    QCOMPARE(info.TrackNumber, QStringLiteral("4"));
}

void TestSourceTags::missingFileLeavesTheRecord()
{
    TTagReader reader;
    TTagInfo info;
    // Set beforehand to show that a failed read does not reset the record. ReadSourceTags returns
    // nothing, so the caller can tell from SourceKind, which stays empty here and is "audio" after
    // a successful read of an audio file.
    info.Title = QStringLiteral("kept");
    ReadSourceTags(reader, m_dir.filePath(QStringLiteral("gone.mp3")), true, SourceTagOptions(),
                   info);
    QCOMPARE(info.Title, QStringLiteral("kept"));
    QCOMPARE(info.SourceKind, QString());
    // Empty and not "fff": the read did not get as far as finding that there is no picture.
    QCOMPARE(info.ImageType, QString());
}

// Runs without a display, on a QCoreApplication. The moc include has to stay after the class, as
// its Q_OBJECT code is compiled as part of this source.
QTEST_GUILESS_MAIN(TestSourceTags)
#include "tst_sourcetags.moc"
