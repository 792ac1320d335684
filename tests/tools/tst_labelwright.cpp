// The tag tool, run as the tag-tool stage runs it, on files made here by the
// real encoders; what it wrote is read back by ffprobe, ffmpeg and mediainfo.

#include "builders/TagFile.h"
#include "builders/TagStage.h"
#include "common/CommandLine.h"
#include "fixtures/CompanionMedia.h"
#include "fixtures/HostileFiles.h"
#include "fixtures/TestMedia.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace CompanionMedia;

// Lets the enum be a column of a test table. The macro has to stand outside all namespaces and
// before the first use of the type in addColumn.
Q_DECLARE_METATYPE(HostileFiles::Kind)

namespace
{

using Expected = QMap<QString, QString>; // reader key -> value

// Values that break naive writers: blanks at both ends, quotes of both
// kinds, backslashes (one before the end), line breaks of both kinds, "=",
// ";" and "[", and text outside ASCII and outside the BMP.
QString hostile(TagField field)
{
    // There is no default branch, so compilers that check enum switches can point out a new
    // TagField that has no test value yet.
    switch (field) {
    case TagField::Title:
        // The blanks at both ends must survive, so neither the tag file's reader nor the tag
        // writer may trim.
        return QStringLiteral("  \"Quoted\" title \\ with\\ backslashes\\  ");
    case TagField::Artist:
        return QStringLiteral("Ärtïst – 日本語 🎵");
    case TagField::Album:
        return QStringLiteral("'single quoted'");
    case TagField::Genre:
        return QStringLiteral("Rock; \"Pop\"");
    case TagField::Date:
        return QStringLiteral("2001-02-03");
    case TagField::TrackNo:
        // Number and total are separate fields in the tag file. Some formats keep them apart,
        // others join them to 3/12, which is why the key tables below differ.
        return QStringLiteral("3");
    case TagField::TrackTotal:
        return QStringLiteral("12");
    case TagField::DiscNo:
        return QStringLiteral("1");
    case TagField::DiscTotal:
        return QStringLiteral("2");
    case TagField::Comment:
        // Mixes both kinds of line break and ends in a backslash, which a careless writer would
        // let escape the closing quote. The bracketed word could be taken for a section heading if
        // the line break were written raw.
        return QStringLiteral("line one\nline two\r\n[three] = \"x\"\\");
    case TagField::AlbumArtist:
        return QStringLiteral("=Album Ärtist [x]");
    case TagField::Composer:
        // Holds backslashes before a letter and before a quote, so both escapes have to be undone
        // in the right order on reading.
        return QStringLiteral("C:\\Music\\\"x\"");
    case TagField::NameSort:
        return QStringLiteral("Title, The");
    case TagField::ArtistSort:
        return QStringLiteral("Artist, The");
    case TagField::AlbumArtistSort:
        return QStringLiteral("Album Artist, The");
    case TagField::AlbumSort:
        return QStringLiteral("Album, The");
    case TagField::AlbumGain:
        return QStringLiteral("-6.50 dB");
    case TagField::AlbumPeak:
        return QStringLiteral("0.988525");
    case TagField::TrackGain:
        return QStringLiteral("-7.03 dB");
    case TagField::TrackPeak:
        return QStringLiteral("1.000000");
    case TagField::Tool:
        return QStringLiteral("Enc \"1.0\"");
    case TagField::WriteTag:
        // Switches on the writing of the Tool value. With it off, the encoder tag has to stay as
        // it was, as two tests further down check.
        return QStringLiteral("1");
    case TagField::Cover:
        break;
    }
    // Reached for the cover alone, which is a path and not a text; writeTagFile sets it itself.
    return {};
}

// Pairs a field of the tag file with the name under which a reading program shows it.
struct ReaderKey {
    TagField field;
    const char *key;
};

// Takes the expected values from hostile(), the same source writeTagFile uses, so the written and
// the expected text cannot drift apart when a value is changed there.
Expected expectFrom(std::initializer_list<ReaderKey> keys)
{
    Expected e;
    for (const ReaderKey &k : keys)
        e.insert(QString::fromLatin1(k.key), hostile(k.field));
    return e;
}

// Where ffprobe shows each value, format by format.
Expected id3v2Keys()
{
    // The two track fields and the two disc fields are missing from this list because ID3v2 keeps
    // each pair in one frame. ffprobe has no name of its own for the album artist's sort name and
    // shows the frame id, tso2.
    Expected e = expectFrom({{TagField::Title, "title"},
                             {TagField::Artist, "artist"},
                             {TagField::Album, "album"},
                             {TagField::Genre, "genre"},
                             {TagField::Date, "date"},
                             {TagField::Comment, "comment"},
                             {TagField::AlbumArtist, "album_artist"},
                             {TagField::Composer, "composer"},
                             {TagField::NameSort, "title-sort"},
                             {TagField::ArtistSort, "artist-sort"},
                             {TagField::AlbumArtistSort, "tso2"},
                             {TagField::AlbumSort, "album-sort"},
                             {TagField::AlbumGain, "replaygain_album_gain"},
                             {TagField::AlbumPeak, "replaygain_album_peak"},
                             {TagField::TrackGain, "replaygain_track_gain"},
                             {TagField::TrackPeak, "replaygain_track_peak"},
                             {TagField::Tool, "encoder"}});
    // TrackNo 3 and TrackTotal 12 come back as one text. These literals have to be changed
    // together with hostile().
    e.insert(QStringLiteral("track"), QStringLiteral("3/12"));
    e.insert(QStringLiteral("disc"), QStringLiteral("1/2"));
    return e;
}

Expected mp4Keys()
{
    // Serves both AAC and ALAC, which share the container and differ in the type named in the tag
    // file.
    Expected e = expectFrom({{TagField::Title, "title"},
                             {TagField::Artist, "artist"},
                             {TagField::Album, "album"},
                             {TagField::Genre, "genre"},
                             {TagField::Date, "date"},
                             {TagField::Comment, "comment"},
                             {TagField::AlbumArtist, "album_artist"},
                             {TagField::Composer, "composer"},
                             {TagField::NameSort, "sort_name"},
                             {TagField::ArtistSort, "sort_artist"},
                             {TagField::AlbumArtistSort, "sort_album_artist"},
                             {TagField::AlbumSort, "sort_album"},
                             {TagField::AlbumGain, "replaygain_album_gain"},
                             {TagField::AlbumPeak, "replaygain_album_peak"},
                             {TagField::TrackGain, "replaygain_track_gain"},
                             {TagField::TrackPeak, "replaygain_track_peak"},
                             {TagField::Tool, "encoder"}});
    // MP4 stores number and total as a pair, and ffprobe joins them with a slash.
    e.insert(QStringLiteral("track"), QStringLiteral("3/12"));
    e.insert(QStringLiteral("disc"), QStringLiteral("1/2"));
    return e;
}

Expected vorbisKeys()
{
    // Serves FLAC, Ogg Vorbis and Opus. Number and total have comments of their own here, so all
    // fields go through the list and nothing is joined: track is 3 and tracktotal is 12.
    return expectFrom({{TagField::Title, "title"},
                       {TagField::Artist, "artist"},
                       {TagField::Album, "album"},
                       {TagField::Genre, "genre"},
                       {TagField::Date, "date"},
                       {TagField::TrackNo, "track"},
                       {TagField::TrackTotal, "tracktotal"},
                       {TagField::DiscNo, "disc"},
                       {TagField::DiscTotal, "disctotal"},
                       {TagField::Comment, "comment"},
                       {TagField::AlbumArtist, "album_artist"},
                       {TagField::Composer, "composer"},
                       {TagField::NameSort, "titlesort"},
                       {TagField::ArtistSort, "artistsort"},
                       {TagField::AlbumArtistSort, "albumartistsort"},
                       {TagField::AlbumSort, "albumsort"},
                       {TagField::AlbumGain, "replaygain_album_gain"},
                       {TagField::AlbumPeak, "replaygain_album_peak"},
                       {TagField::TrackGain, "replaygain_track_gain"},
                       {TagField::TrackPeak, "replaygain_track_peak"},
                       {TagField::Tool, "encoder"}});
}

Expected asfKeys()
{
    // Track number and total stay apart, but the disc number is joined with its total. The disc
    // total is therefore looked for twice, alone under totaldiscs and as the second half of 1/2.
    // DiscNo has no entry of its own for that reason.
    Expected e = expectFrom({{TagField::Title, "title"},
                             {TagField::Artist, "artist"},
                             {TagField::Album, "album"},
                             {TagField::Genre, "genre"},
                             {TagField::Date, "wm/year"},
                             {TagField::TrackNo, "track"},
                             {TagField::TrackTotal, "totaltracks"},
                             {TagField::DiscTotal, "totaldiscs"},
                             {TagField::Comment, "comment"},
                             {TagField::AlbumArtist, "album_artist"},
                             {TagField::Composer, "composer"},
                             {TagField::NameSort, "wm/titlesortorder"},
                             {TagField::ArtistSort, "wm/artistsortorder"},
                             {TagField::AlbumArtistSort, "wm/albumartistsortorder"},
                             {TagField::AlbumSort, "wm/albumsortorder"},
                             {TagField::AlbumGain, "replaygain_album_gain"},
                             {TagField::AlbumPeak, "replaygain_album_peak"},
                             {TagField::TrackGain, "replaygain_track_gain"},
                             {TagField::TrackPeak, "replaygain_track_peak"},
                             {TagField::Tool, "encoder"}});
    e.insert(QStringLiteral("disc"), QStringLiteral("1/2"));
    return e;
}

Expected apeKeys()
{
    // The album artist's key has a blank in it, and the date is shown as year although the value
    // is a full date. Track and disc are joined as in ID3v2.
    Expected e = expectFrom({{TagField::Title, "title"},
                             {TagField::Artist, "artist"},
                             {TagField::Album, "album"},
                             {TagField::Genre, "genre"},
                             {TagField::Date, "year"},
                             {TagField::Comment, "comment"},
                             {TagField::AlbumArtist, "album artist"},
                             {TagField::Composer, "composer"},
                             {TagField::NameSort, "titlesort"},
                             {TagField::ArtistSort, "artistsort"},
                             {TagField::AlbumArtistSort, "albumartistsort"},
                             {TagField::AlbumSort, "albumsort"},
                             {TagField::AlbumGain, "replaygain_album_gain"},
                             {TagField::AlbumPeak, "replaygain_album_peak"},
                             {TagField::TrackGain, "replaygain_track_gain"},
                             {TagField::TrackPeak, "replaygain_track_peak"},
                             {TagField::Tool, "encoder"}});
    e.insert(QStringLiteral("track"), QStringLiteral("3/12"));
    e.insert(QStringLiteral("disc"), QStringLiteral("1/2"));
    return e;
}

// WAV: ffprobe reads the RIFF INFO list; mediainfo (prefix "mi:") also the
// ID3v2 chunk, which holds what INFO has no place for.
Expected wavKeys()
{
    // The plain keys are looked up in ffprobe's answer, those with the prefix in mediainfo's,
    // after the prefix is cut off. Here the track number comes back alone as 3, with no total
    // behind it.
    Expected e = expectFrom({{TagField::Title, "title"},
                             {TagField::Artist, "artist"},
                             {TagField::Album, "album"},
                             {TagField::Genre, "genre"},
                             {TagField::Date, "date"},
                             {TagField::TrackNo, "track"},
                             {TagField::Comment, "comment"},
                             {TagField::Tool, "encoder"},
                             {TagField::AlbumArtist, "mi:Album_Performer"},
                             {TagField::Composer, "mi:Composer"},
                             {TagField::NameSort, "mi:Track_Sort"},
                             {TagField::ArtistSort, "mi:Performer_Sort"},
                             {TagField::AlbumArtistSort, "mi:Album_Performer_Sort"},
                             {TagField::AlbumSort, "mi:Album_Sort"},
                             {TagField::AlbumGain, "mi:REPLAYGAIN_ALBUM_GAIN"},
                             {TagField::AlbumPeak, "mi:REPLAYGAIN_ALBUM_PEAK"},
                             {TagField::TrackGain, "mi:REPLAYGAIN_TRACK_GAIN"},
                             {TagField::TrackPeak, "mi:REPLAYGAIN_TRACK_PEAK"}});
    // mediainfo gives these as plain numbers, one key each. They repeat the values 12, 1 and 2
    // from hostile() and must follow them.
    e.insert(QStringLiteral("mi:Track_Position_Total"), QStringLiteral("12"));
    e.insert(QStringLiteral("mi:Part_Position"), QStringLiteral("1"));
    e.insert(QStringLiteral("mi:Part_Position_Total"), QStringLiteral("2"));
    return e;
}

// Compares files by their bytes. A digest keeps the message of a failed comparison short, where
// the files themselves would flood it.
QString sha(const QString &path)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha256).toHex());
}

} // namespace

// Each slot makes its own audio file, writes a tag file, runs the tool as a separate process and
// reads the result with other programs, so an error shared by the tool's writer and reader cannot
// hide. The source sound and the cover are made once in initTestCase and must not be changed
// afterwards. Slots that check for leftovers use a folder of their own, because m_dir fills up
// with the files of the other tests.
class TestLabelwright : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void writesEveryValueInItsPlace_data();
    void writesEveryValueInItsPlace();
    void emptyValuesAndToolFlagLeaveTheFileAlone();
    void replacesTheFrontCoverOnly();
    void missingCoverStillWritesTheRest();
    void unreadableCoverIsSkipped_data();
    void unreadableCoverIsSkipped();
    void taggingTwiceReplacesTheApeTrailer();
    void failureLeavesTheOriginalBytes_data();
    void failureLeavesTheOriginalBytes();
    void failedSaveLeavesTheOriginalBytes_data();
    void failedSaveLeavesTheOriginalBytes();
    void writesOddValuesOfTheBuildersTagFile_data();
    void writesOddValuesOfTheBuildersTagFile();
    void failuresSayWhyWithTheirExitCode_data();
    void failuresSayWhyWithTheirExitCode();

private:
    // Makes an audio file of the given kind from the test WAV.
    bool makeAudio(const QString &maker, const QString &path);
    // Gives the path of the saved file, or an empty text when saving failed; callers check for
    // that before they run the tool.
    QString writeTagFile(const QString &name, const QString &type, bool withCover);
    TestMedia::ToolResult runLabelwright(const QString &tagFile, const QString &target);

    QTemporaryDir m_dir;
    // One second of sound, the source for the encoders in makeAudio.
    QString m_wav;
    // The picture that is embedded. Its bytes are compared with what is read back, so it must stay
    // as it was made.
    QString m_cover;
};

void TestLabelwright::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_wav = m_dir.filePath(QStringLiteral("source.wav"));
    QVERIFY(TestMedia::MakeWav(m_wav, 1.0));
    m_cover = m_dir.filePath(QStringLiteral("cover.png"));
    QVERIFY(MakePicture(m_cover));
    // Checked here so that a tool that was not built stops the whole test with one clear reason
    // instead of failing each row.
    QVERIFY(QFileInfo(TestMedia::ProgramDir() + QStringLiteral("/labelwright")).isExecutable());
}

// The maker's name picks the encoder. A name that is not in the list is taken as ffmpeg and a
// codec, so a misspelt maker runs ffmpeg with an empty codec and the result is false.
bool TestLabelwright::makeAudio(const QString &maker, const QString &path)
{
    // An encoder counts as successful by its exit code alone; whether its file can be decoded is
    // for the caller to find out.
    auto run = [](const QString &program, const QStringList &args) {
        return TestMedia::Run(program, args).exitCode == 0;
    };
    const QString q = QStringLiteral("--quiet");
    if (maker == QLatin1String("lame"))
        return run(QStringLiteral("lame"), {q, m_wav, path});
    if (maker == QLatin1String("flac"))
        return run(QStringLiteral("flac"),
                   {QStringLiteral("-s"), m_wav, QStringLiteral("-o"), path});
    if (maker == QLatin1String("oggenc"))
        return run(QStringLiteral("oggenc"),
                   {QStringLiteral("-Q"), m_wav, QStringLiteral("-o"), path});
    if (maker == QLatin1String("opusenc"))
        return run(QStringLiteral("opusenc"), {q, m_wav, path});
    if (maker == QLatin1String("wavpack"))
        return run(QStringLiteral("wavpack"),
                   {QStringLiteral("-q"), m_wav, QStringLiteral("-o"), path});
    if (maker == QLatin1String("mpcenc"))
        return run(QStringLiteral("mpcenc"), {QStringLiteral("--silent"), m_wav, path});
    // This kind does not encode the shared source but makes a fresh WAV of the same length.
    if (maker == QLatin1String("sox"))
        return TestMedia::MakeWav(path, 1.0);
    // ffmpeg with the codec named after the colon.
    const QString codec = maker.section(QLatin1Char(':'), 1);
    return run(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                QStringLiteral("-i"), m_wav, QStringLiteral("-c:a"), codec, path});
}

// Fills the tag file with the difficult values for all fields, in the order TagFile itself uses.
QString TestLabelwright::writeTagFile(const QString &name, const QString &type, bool withCover)
{
    TagFile file(m_dir.filePath(name));
    file.setTypeName(type);
    for (TagField field : TagFile::fieldsInWritingOrder()) {
        if (field != TagField::Cover)
            file.setValue(field, hostile(field));
    }
    // The cover is set in both cases, to the path or to an empty value, so a file without a cover
    // still has the entry.
    file.setValue(TagField::Cover, withCover ? m_cover : QString());
    return file.save() ? file.path() : QString();
}

TestMedia::ToolResult TestLabelwright::runLabelwright(const QString &tagFile, const QString &target)
{
    // The command line begins with a quoted blank, as the tool's usage text shows it, followed by
    // the tag file and the file to tag. It is a single string, so both paths must pass through
    // QuoteArg or a blank in them would split them.
    return RunCompanion(QStringLiteral("labelwright"), QStringLiteral("\" \" ") +
                                                           QuoteArg(tagFile) + QLatin1Char(' ') +
                                                           QuoteArg(target));
}

void TestLabelwright::writesEveryValueInItsPlace_data()
{
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("type");
    QTest::addColumn<Expected>("expected");

    // Each row names the encoder, the extension, the type for the tag file and the keys to look
    // for. The type is not the extension: Opus files are tagged as ogg, and WavPack, MusePack and
    // TTA all as apev2.
    QTest::newRow("MP3 (lame)") << "lame"
                                << "mp3"
                                << "id3v2" << id3v2Keys();
    QTest::newRow("M4A AAC (ffmpeg)") << "ffmpeg:aac"
                                      << "m4a"
                                      << "mp4" << mp4Keys();
    QTest::newRow("M4A ALAC (ffmpeg)") << "ffmpeg:alac"
                                       << "m4a"
                                       << "alac" << mp4Keys();
    QTest::newRow("FLAC") << "flac"
                          << "flac"
                          << "flac" << vorbisKeys();
    QTest::newRow("Ogg Vorbis") << "oggenc"
                                << "ogg"
                                << "ogg" << vorbisKeys();
    QTest::newRow("Opus") << "opusenc"
                          << "opus"
                          << "ogg" << vorbisKeys();
    QTest::newRow("WMA (ffmpeg)") << "ffmpeg:wmav2"
                                  << "wma"
                                  << "wma" << asfKeys();
    QTest::newRow("WavPack") << "wavpack"
                             << "wv"
                             << "apev2" << apeKeys();
    QTest::newRow("MusePack") << "mpcenc"
                              << "mpc"
                              << "apev2" << apeKeys();
    QTest::newRow("TTA (ffmpeg)") << "ffmpeg:tta"
                                  << "tta"
                                  << "apev2" << apeKeys();
    QTest::newRow("WAV (sox)") << "sox"
                               << "wav"
                               << "wav" << wavKeys();
}

// Tags a freshly encoded file, then asks three things: whether each value is found under its key,
// whether the one picture is the cover, and whether the sound still decodes to the same samples.
void TestLabelwright::writesEveryValueInItsPlace()
{
    QFETCH(QString, maker);
    QFETCH(QString, extension);
    QFETCH(QString, type);
    QFETCH(Expected, expected);

    // The blank in the name makes the quoting of the command line part of the test. Type and
    // extension together keep the rows from overwriting each other's file: out ogg.ogg and out
    // ogg.opus.
    const QString target =
        m_dir.filePath(QStringLiteral("out ") + type + QLatin1Char('.') + extension);
    QVERIFY(makeAudio(maker, target));
    // The decoded sound is hashed, not the file, because tagging has to change the file's bytes.
    // An empty hash means the file could not be decoded and would make the later comparison
    // worthless.
    const QString audioBefore = DecodedAudioHash(target);
    QVERIFY(!audioBefore.isEmpty());
    const QString tagFile = writeTagFile(type + QStringLiteral("tag.txt"), type, true);
    QVERIFY(!tagFile.isEmpty());

    const TestMedia::ToolResult result = runLabelwright(tagFile, target);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));

    const Probed probed = Probe(target);
    // mediainfo is run for WAV alone, since no other table has keys with the mi: prefix.
    const QMap<QString, QString> mediainfo =
        extension == QLatin1String("wav") ? MediaInfoGeneral(target) : QMap<QString, QString>();
    // Goes through the expected keys, so a further tag that an encoder wrote on its own does not
    // fail the test.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const bool viaMediaInfo = it.key().startsWith(QLatin1String("mi:"));
        // Cuts off the three characters of the prefix: mi:Composer is looked up as Composer in
        // mediainfo's answer.
        const QString key = viaMediaInfo ? it.key().mid(3) : it.key();
        // The marker tells a tag that is absent from one that is there but empty.
        const QString got = viaMediaInfo ? mediainfo.value(key, QStringLiteral("<missing>"))
                                         : probed.tags.value(key, QStringLiteral("<missing>"));
        QVERIFY2(got == it.value(),
                 qPrintable(it.key() + QStringLiteral(": got [") + got +
                            QStringLiteral("] expected [") + it.value() + QLatin1Char(']')));
    }
    QString audioAfter;
    // Fetches the pictures and the sound's hash together, from the streams Probe reported.
    const QList<QByteArray> pictures = ExtractPictures(target, probed.pictureStreams, &audioAfter);
    // Must come before first(), which needs a list that is not empty. It also catches a cover that
    // was embedded twice.
    QCOMPARE(pictures.size(), 1);
    QVERIFY(pictures.first() == ReadAll(m_cover));
    QCOMPARE(audioAfter, audioBefore);
    // The filter looks for the text anywhere in a name, so something the tool left beside the
    // target would show up. This holds over the rows before as well, since they share the folder.
    QCOMPARE(FolderEntries(m_dir.path()).filter(QStringLiteral(".labelwright")), QStringList());
}

void TestLabelwright::emptyValuesAndToolFlagLeaveTheFileAlone()
{
    const QString target = m_dir.filePath(QStringLiteral("keep.mp3"));
    // lame writes a title and a comment first, so there is something the tool could wrongly clear.
    QVERIFY(TestMedia::Run(QStringLiteral("lame"),
                           {QStringLiteral("--quiet"), QStringLiteral("--tt"),
                            QStringLiteral("Encoder Title"), QStringLiteral("--tc"),
                            QStringLiteral("Encoder Comment"), m_wav, target})
                .exitCode == 0);
    TagFile file(m_dir.filePath(QStringLiteral("keep.txt")));
    file.setType(TagFamily::Id3v2);
    // An empty value means "leave the tag as it is", not "remove it": the encoder's title must
    // still be there after the run.
    file.setValue(TagField::Title, QString());
    file.setValue(TagField::Artist, QStringLiteral("New Artist"));
    file.setValue(TagField::Comment, QString());
    // With the flag off, the tool name below must be ignored although it is given.
    file.setWriteTag(false);
    file.setValue(TagField::Tool, QStringLiteral("Lame"));
    file.setValue(TagField::Cover, QString());
    QVERIFY(file.save());

    const TestMedia::ToolResult result = runLabelwright(file.path(), target);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    const QMap<QString, QString> tags = ProbeTags(target);
    QCOMPARE(tags.value(QStringLiteral("title")), QStringLiteral("Encoder Title"));
    QCOMPARE(tags.value(QStringLiteral("comment")), QStringLiteral("Encoder Comment"));
    QCOMPARE(tags.value(QStringLiteral("artist")), QStringLiteral("New Artist"));
    // Asks just that the given name was not written. lame may leave an encoder entry of its own,
    // so the tag need not be empty.
    QVERIFY(tags.value(QStringLiteral("encoder")) != QLatin1String("Lame"));
    QVERIFY(PicturesByFfmpeg(target).isEmpty());
}

void TestLabelwright::replacesTheFrontCoverOnly()
{
    // ffmpeg embeds a front and a back cover; the tag file's cover takes the
    // front cover's place, first in the file, and the back cover stays.
    const QString front = m_dir.filePath(QStringLiteral("old front.jpg"));
    const QString back = m_dir.filePath(QStringLiteral("back.png"));
    // Different colours give the pictures different bytes, so each can be told from the others
    // after tagging.
    QVERIFY(MakePicture(front, QStringLiteral("blue")));
    QVERIFY(MakePicture(back, QStringLiteral("green")));
    const QString target = m_dir.filePath(QStringLiteral("covers.mp3"));
    // The order of the -map options matters: the back cover becomes video stream 0 and the front
    // cover stream 1, and the two comments that name the picture kinds follow that numbering. The
    // back cover thus comes first before tagging. The streams are copied without encoding, so the
    // back cover can be compared byte by byte later.
    QVERIFY(TestMedia::Run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"),
                                                      QStringLiteral("error"),
                                                      QStringLiteral("-i"),
                                                      m_wav,
                                                      QStringLiteral("-i"),
                                                      back,
                                                      QStringLiteral("-i"),
                                                      front,
                                                      QStringLiteral("-map"),
                                                      QStringLiteral("0"),
                                                      QStringLiteral("-map"),
                                                      QStringLiteral("1"),
                                                      QStringLiteral("-map"),
                                                      QStringLiteral("2"),
                                                      QStringLiteral("-c:v"),
                                                      QStringLiteral("copy"),
                                                      QStringLiteral("-disposition:v"),
                                                      QStringLiteral("attached_pic"),
                                                      QStringLiteral("-metadata:s:v:0"),
                                                      QStringLiteral("comment=Cover (back)"),
                                                      QStringLiteral("-metadata:s:v:1"),
                                                      QStringLiteral("comment=Cover (front)"),
                                                      target})
                .exitCode == 0);
    // Makes sure both pictures are in the file before the run; otherwise a tool that simply added
    // one could pass.
    QCOMPARE(PicturesByFfmpeg(target).size(), 2);

    const QString tagFile =
        writeTagFile(QStringLiteral("cover.txt"), QStringLiteral("id3v2"), true);
    const TestMedia::ToolResult result = runLabelwright(tagFile, target);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    const QList<QByteArray> pictures = PicturesByFfmpeg(target);
    // Still two: a third picture would mean that the old front cover was kept beside the new one.
    QCOMPARE(pictures.size(), 2);
    QVERIFY(pictures.at(0) == ReadAll(m_cover));
    // The back cover was first and is now second, with its bytes unchanged.
    QVERIFY(pictures.at(1) == ReadAll(back));
}

void TestLabelwright::missingCoverStillWritesTheRest()
{
    const QString target = m_dir.filePath(QStringLiteral("nocover.flac"));
    QVERIFY(makeAudio(QStringLiteral("flac"), target));
    TagFile file(m_dir.filePath(QStringLiteral("nocover.txt")));
    file.setType(TagFamily::Flac);
    file.setValue(TagField::Title, QStringLiteral("Still written"));
    // This file is never made, as if it had been deleted between writing the tag file and running
    // the tool.
    file.setValue(TagField::Cover, m_dir.filePath(QStringLiteral("vanished.jpg")));
    QVERIFY(file.save());

    const TestMedia::ToolResult result = runLabelwright(file.path(), target);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    // The run counts as a success, so the output is the one place where the user learns which
    // picture was left out.
    QVERIFY(result.output.contains(QStringLiteral("vanished.jpg")));
    QCOMPARE(ProbeTags(target).value(QStringLiteral("title")), QStringLiteral("Still written"));
    QVERIFY(PicturesByFfmpeg(target).isEmpty());
}

// A cover that is a FIFO, a link to a device or larger than the tool's bound
// is neither waited on nor read: the tool says why and writes the other tags.
void TestLabelwright::unreadableCoverIsSkipped_data()
{
    QTest::addColumn<HostileFiles::Kind>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << HostileFiles::Kind::Fifo << QStringLiteral("is not a regular file");
    // Reading /dev/zero never comes to an end, so the tool has to look at what the link leads to
    // before it reads.
    QTest::newRow("link to /dev/zero")
        << HostileFiles::Kind::LinkToDevice << QStringLiteral("is not a regular file");
    // The file is one byte over the bound and has no content to speak of, so it takes hardly any
    // room on the disk.
    QTest::newRow("sparse file over the bound")
        << HostileFiles::Kind::Sparse << QStringLiteral("is larger than 4096 MB");
}

void TestLabelwright::unreadableCoverIsSkipped()
{
    QFETCH(HostileFiles::Kind, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString cover = dir.filePath(QStringLiteral("cover.jpg"));
    // 4096 MB is 4294967296 bytes, and the 1 puts the file just past it. The LL suffix is needed
    // because the product does not fit into a 32-bit int.
    QVERIFY(HostileFiles::Make(cover, kind, 4096LL * 1024 * 1024 + 1));
    // Opening a FIFO to read waits until someone opens it to write, so a tool that tried would
    // hang. The guard must exist before the run and live until rescued() is asked below.
    const HostileFiles::FifoRescue rescue(cover);
    const QString target = dir.filePath(QStringLiteral("hostile.flac"));
    QVERIFY(makeAudio(QStringLiteral("flac"), target));
    TagFile file(dir.filePath(QStringLiteral("hostile.txt")));
    file.setType(TagFamily::Flac);
    file.setValue(TagField::Title, QStringLiteral("Still written"));
    file.setValue(TagField::Cover, cover);
    QVERIFY(file.save());

    const TestMedia::ToolResult result = runLabelwright(file.path(), target);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    // The whole message is checked, with path and reason, because a cover skipped for some other
    // reason would also leave the file without a picture.
    QVERIFY2(result.output.contains(QStringLiteral("Artwork skipped: ") + cover +
                                    QLatin1Char(' ') + reason),
             qPrintable(result.output));
    // Shows that the tool came to its end by itself and did not need the guard.
    QVERIFY(!rescue.rescued());
    QCOMPARE(ProbeTags(target).value(QStringLiteral("title")), QStringLiteral("Still written"));
    QVERIFY(PicturesByFfmpeg(target).isEmpty());
}

void TestLabelwright::taggingTwiceReplacesTheApeTrailer()
{
    // TTA carries its APEv2 tag at the end; a second run must replace it, not
    // stack a second tag behind the first.
    const QString target = m_dir.filePath(QStringLiteral("twice.tta"));
    QVERIFY(makeAudio(QStringLiteral("ffmpeg:tta"), target));
    const QString tagFile =
        writeTagFile(QStringLiteral("twice.txt"), QStringLiteral("apev2"), true);
    QCOMPARE(runLabelwright(tagFile, target).exitCode, 0);
    // The size after the first run is the measure. A second tag behind the first would make the
    // file longer, by the cover's size at least.
    const qint64 once = QFileInfo(target).size();
    QCOMPARE(runLabelwright(tagFile, target).exitCode, 0);
    QCOMPARE(QFileInfo(target).size(), once);

    // Changes one value after two identical runs, to show that a later run really writes and does
    // not just leave an existing tag in place.
    TagFile changed(tagFile);
    changed.setValue(TagField::Title, QStringLiteral("Second"));
    QVERIFY(changed.save());
    QCOMPARE(runLabelwright(tagFile, target).exitCode, 0);
    QCOMPARE(ProbeTags(target).value(QStringLiteral("title")), QStringLiteral("Second"));
    // The other values must still be there after the change, with all their odd characters.
    QCOMPARE(ProbeTags(target).value(QStringLiteral("artist")), hostile(TagField::Artist));
    // The source lasts one second, so a little less is accepted. Sound damaged by replacing the
    // trailer would show here.
    QVERIFY(TestMedia::ProbeDuration(target) > 0.9);
}

void TestLabelwright::failureLeavesTheOriginalBytes_data()
{
    // The underscore is there because case is a keyword of the language.
    QTest::addColumn<QString>("case_");
    QTest::newRow("type names another format") << "mismatch";
    QTest::newRow("target is not audio") << "garbage";
    QTest::newRow("target is a cut-off MP4") << "truncated";
    QTest::newRow("unknown type") << "unknown type";
    QTest::newRow("tag file missing") << "no tag file";
    QTest::newRow("tag file is a FIFO") << "fifo tag file";
    QTest::newRow("target missing") << "no target";
}

// Each row prepares one way to fail, then the same checks follow: an exit code other than 0, one
// line of output, the same bytes in the target and the same entries in its folder.
void TestLabelwright::failureLeavesTheOriginalBytes()
{
    QFETCH(QString, case_);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.m4a"));
    QString type = QStringLiteral("mp4");
    if (case_ == QLatin1String("mismatch")) {
        // The name says M4A but the content is MP3, while the tag file asks for FLAC.
        QVERIFY(makeAudio(QStringLiteral("lame"), target));
        type = QStringLiteral("flac");
    } else if (case_ == QLatin1String("garbage")) {
        // Not audio at all, though it looks like MP4 at first glance.
        QVERIFY(WriteAll(target, QByteArray("\0\0\0\x18"
                                            "ftypM4A ") +
                                     QByteArray(4096, 'x')));
    } else if (case_ == QLatin1String("truncated")) {
        // The whole file is made in the shared folder, and its first 200 bytes become the target,
        // which then ends long before the data its beginning announces.
        const QString whole = m_dir.filePath(QStringLiteral("whole.m4a"));
        QVERIFY(makeAudio(QStringLiteral("ffmpeg:aac"), whole));
        QVERIFY(WriteAll(target, ReadAll(whole).left(200)));
    } else {
        // The remaining cases use a sound file that could be tagged, so the failure can come from
        // nothing but the tag file or the path.
        QVERIFY(makeAudio(QStringLiteral("ffmpeg:aac"), target));
    }
    if (case_ == QLatin1String("unknown type"))
        type = QStringLiteral("mp5");

    // Tag files are kept away from the target's folder, so the listing compared at the end holds
    // the target and what the tool may have added.
    const QString tagDir = m_dir.filePath(QStringLiteral("tagfiles"));
    QDir().mkpath(tagDir);
    QString tagFile = tagDir + QStringLiteral("/fail.txt");
    {
        // A proper tag file is written for all cases. Those about the tag file itself point the
        // tool to another path afterwards.
        TagFile file(tagFile);
        file.setTypeName(type);
        file.setValue(TagField::Title, QStringLiteral("T"));
        file.setValue(TagField::Cover, m_cover);
        QVERIFY(file.save());
    }
    if (case_ == QLatin1String("no tag file"))
        tagFile = tagDir + QStringLiteral("/absent.txt");
    if (case_ == QLatin1String("fifo tag file")) {
        tagFile = tagDir + QStringLiteral("/fifo.txt");
        // Making a FIFO fails when the name is taken, and this folder is shared by all runs of the
        // slot, so one that is already there is used again.
        QVERIFY(QFile::exists(tagFile) ||
                HostileFiles::Make(tagFile, HostileFiles::Kind::Fifo));
    }
    // The tool gets a path that does not exist, while the checks below still watch the real target
    // and the folder. A file created at the absent path would be noticed in the listing.
    const QString runTarget =
        case_ == QLatin1String("no target") ? dir.filePath(QStringLiteral("absent.m4a")) : target;

    // Taken right before the run, so nothing the test did itself is counted as a change.
    const QString before = sha(target);
    const QStringList entriesBefore = FolderEntries(dir.path());
    const TestMedia::ToolResult result = runLabelwright(tagFile, runTarget);
    QVERIFY(result.exitCode != 0);
    // Zero line breaks after trimming means one line at most; the next check rules out that it is
    // empty.
    QCOMPARE(result.output.trimmed().count(QLatin1Char('\n')), 0);
    QVERIFY(!result.output.trimmed().isEmpty());
    QCOMPARE(sha(target), before);
    QCOMPARE(FolderEntries(dir.path()), entriesBefore);
}

void TestLabelwright::failedSaveLeavesTheOriginalBytes_data()
{
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("type");
    QTest::newRow("FLAC") << "flac"
                          << "flac"
                          << "flac";
    QTest::newRow("MP3") << "lame"
                         << "mp3"
                         << "id3v2";
    QTest::newRow("M4A") << "ffmpeg:aac"
                         << "m4a"
                         << "mp4";
}

void TestLabelwright::failedSaveLeavesTheOriginalBytes()
{
    // The save runs out of room half way (a file size limit stands in for a
    // full disk): the original stays as it was and nothing else is left.
    QFETCH(QString, maker);
    QFETCH(QString, extension);
    QFETCH(QString, type);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("full.") + extension);
    QVERIFY(makeAudio(maker, target));
    const QString cover = m_dir.filePath(QStringLiteral("big.jpg"));
    // Begins like a JPEG, so the data is taken for a picture; what follows need not be decodable.
    QByteArray big = "\xFF\xD8\xFF\xE0";
    // Adds one byte per turn until 2 MB are reached. For i = 1 it is 7919 shifted right by 3,
    // which is 989, and the low byte 221 is kept. The product outgrows 32 bits long before the
    // end, which is well defined because it is unsigned.
    for (int i = 0; big.size() < 2 * 1024 * 1024; ++i)
        big.append(char((unsigned(i) * 7919u) >> 3));
    QVERIFY(WriteAll(cover, big));
    TagFile file(m_dir.filePath(QStringLiteral("big.txt")));
    file.setTypeName(type);
    file.setValue(TagField::Title, QStringLiteral("T"));
    file.setValue(TagField::Cover, cover);
    QVERIFY(file.save());

    const QString before = sha(target);
    // Leaves room for the original and 256 KB more, but not for the 2048 KB of the cover. With a
    // target of 20 KB the limit is 276 KB, so a copy of the original fits and the tagged file does
    // not. bash counts the limit in units of 1024 bytes.
    const qint64 limitKb = QFileInfo(target).size() / 1024 + 256;
    // bash sets the limit for itself and then becomes the tool through exec, so the tool inherits
    // the limit and its exit code comes back unchanged. The arguments after the script text are
    // $0, $1 and $2: the tool, the tag file and the target. Passed this way, the paths are not
    // read as shell code.
    const TestMedia::ToolResult result = TestMedia::Run(
        QStringLiteral("bash"),
        {QStringLiteral("-c"),
         QStringLiteral("ulimit -f %1 && exec \"$0\" \" \" \"$1\" \"$2\"").arg(limitKb),
         TestMedia::ProgramDir() + QStringLiteral("/labelwright"), file.path(), target});
    QVERIFY(result.exitCode != 0);
    QCOMPARE(result.output.trimmed().count(QLatin1Char('\n')), 0);
    QCOMPARE(sha(target), before);
    // The target is the one entry allowed, so a half-written copy beside it fails the test. Cover
    // and tag file were put into the shared folder for this reason.
    QCOMPARE(FolderEntries(dir.path()), QStringList{QFileInfo(target).fileName()});
}

// The tag file as the job builder writes it (not through TagFile), with values
// that its quoting and escaping must carry: a long non-Latin value, "=", ";",
// quotes, a backslash before "n", line breaks, and a cover whose path has
// blanks, "=" and non-Latin letters.
void TestLabelwright::writesOddValuesOfTheBuildersTagFile_data()
{
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("extension");
    // The family travels through the table as a number and is turned back with TagFamily(family)
    // in the slot, so the enum need not be declared as a meta type.
    QTest::addColumn<int>("family");
    const QList<std::tuple<const char *, const char *, const char *, TagFamily>> rows = {
        {"MP3", "lame", "mp3", TagFamily::Id3v2},
        {"M4A", "ffmpeg:aac", "m4a", TagFamily::Mp4},
        {"FLAC", "flac", "flac", TagFamily::Flac},
        {"Ogg Vorbis", "oggenc", "ogg", TagFamily::Ogg},
        {"Opus", "opusenc", "opus", TagFamily::Ogg},
        {"WMA", "ffmpeg:wmav2", "wma", TagFamily::Wma},
        {"WavPack", "wavpack", "wv", TagFamily::Apev2},
        {"TTA", "ffmpeg:tta", "tta", TagFamily::Apev2},
        {"WAV", "sox", "wav", TagFamily::Wav},
    };
    // The first entry names the row and the others fill the columns in the order in which they
    // were added above.
    for (const auto &[name, maker, extension, family] : rows)
        QTest::newRow(name) << QString::fromLatin1(maker) << QString::fromLatin1(extension)
                            << int(family);
}

void TestLabelwright::writesOddValuesOfTheBuildersTagFile()
{
    QFETCH(QString, maker);
    QFETCH(QString, extension);
    QFETCH(int, family);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("odd.") + extension);
    QVERIFY(makeAudio(maker, target));
    // The copy has the same bytes as m_cover, so the embedded picture can be compared with the
    // original; just the path is difficult.
    const QString cover = dir.filePath(QStringLiteral("cover ü = x; 表紙.png"));
    QVERIFY(QFile::copy(m_cover, cover));

    QString longTitle;
    // Repeats a piece of about 15 characters until there are at least 6000. The piece ends in a
    // blank, which trimmed() removes below so that the title ends in a quote.
    while (longTitle.size() < 6000)
        longTitle += QStringLiteral("Ωμέγα 日本語 \"=;\" ");
    // Limited to keys that ffprobe shows alike for all formats in the table, so one list serves
    // every row.
    const QMap<QString, QString> expected = {
        {QStringLiteral("title"), longTitle.trimmed()},
        {QStringLiteral("artist"), QStringLiteral("a = b; c \"d\" 'e'")},
        {QStringLiteral("album"), QStringLiteral("\\n stays a backslash and n")},
        {QStringLiteral("genre"), QStringLiteral("'quoted'")},
        {QStringLiteral("comment"), QStringLiteral("one\r\ntwo\nthree \\")},
    };
    // The texts are taken from expected, so each value is written down once. WriteTag is 0 here,
    // so the tool name given beside it must not reach the file.
    const TagFileEntries entries = {
        {TagField::Title, expected.value(QStringLiteral("title"))},
        {TagField::Artist, expected.value(QStringLiteral("artist"))},
        {TagField::Album, expected.value(QStringLiteral("album"))},
        {TagField::Genre, expected.value(QStringLiteral("genre"))},
        {TagField::Comment, expected.value(QStringLiteral("comment"))},
        {TagField::WriteTag, QStringLiteral("0")},
        {TagField::Tool, QStringLiteral("not written")},
        {TagField::Cover, cover},
    };
    const QString tagFile = dir.filePath(QStringLiteral("0tag.txt"));
    QVERIFY(WriteTagFile(tagFile, TagFamily(family), entries));

    const TestMedia::ToolResult result = runLabelwright(tagFile, target);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    // The exact text is compared, so a warning about a skipped cover or value would fail here even
    // though the exit code is 0.
    QCOMPARE(result.output, QStringLiteral("Tags written to ") + target + QLatin1Char('\n'));
    const Probed probed = Probe(target);
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(probed.tags.value(it.key(), QStringLiteral("<missing>")), it.value());
    // A file without an encoder tag gives an empty text here and passes as well; the check is that
    // this one name was not written.
    QVERIFY(probed.tags.value(QStringLiteral("encoder")) != QLatin1String("not written"));
    // The hash of the sound is not needed here, hence the null pointer.
    const QList<QByteArray> pictures = ExtractPictures(target, probed.pictureStreams, nullptr);
    QCOMPARE(pictures.size(), 1);
    QVERIFY(pictures.first() == ReadAll(m_cover));
}

// Each way the tool refuses says why in one line, with its exit code: 2 for
// the arguments and the tag file, 3 for a missing file, 1 when the tags could
// not be written.
void TestLabelwright::failuresSayWhyWithTheirExitCode_data()
{
    // As above, the name avoids a keyword. The second column is the exact code the caller of the
    // tool can rely on.
    QTest::addColumn<QString>("case_");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("no arguments") << "no arguments" << 2;
    QTest::newRow("one argument too many") << "three arguments" << 2;
    QTest::newRow("tag file missing") << "no tag file" << 2;
    QTest::newRow("tag file is a folder") << "folder tag file" << 2;
    QTest::newRow("unknown type") << "unknown type" << 2;
    QTest::newRow("no type at all") << "no type" << 2;
    QTest::newRow("target missing") << "no target" << 3;
    // A folder is treated like a file that is not there, with the same code and the same words.
    QTest::newRow("target is a folder") << "folder target" << 3;
    QTest::newRow("type names another format") << "mismatch" << 1;
}

// Starts from a target and a tag file that fit together and then spoils one thing per case. The
// output is compared as a whole, so the wording, the path in it and the single line break at the
// end are all fixed.
void TestLabelwright::failuresSayWhyWithTheirExitCode()
{
    QFETCH(QString, case_);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    // The names of target and tag file have blanks and letters outside ASCII, so the paths printed
    // in the messages must come through in the right encoding.
    const QString target = dir.filePath(QStringLiteral("target é.mp3"));
    QVERIFY(makeAudio(QStringLiteral("lame"), target));
    QString tagFile = dir.filePath(QStringLiteral("tag ü.txt"));
    // The blanks and the capital in " Mp5 " are there to show that the message repeats the type as
    // it stands in the tag file, not trimmed or in lower case.
    QString type = case_ == QLatin1String("unknown type") ? QStringLiteral(" Mp5 ")
                   : case_ == QLatin1String("mismatch")   ? QStringLiteral("flac")
                                                          : QStringLiteral("id3v2");
    {
        TagFile file(tagFile);
        // Without this call the file names no type, and the message shows a pair of quotes with
        // nothing between them.
        if (case_ != QLatin1String("no type"))
            file.setTypeName(type);
        file.setValue(TagField::Title, QStringLiteral("T"));
        QVERIFY(file.save());
    }
    QString runTarget = target;
    QString arguments;
    QString expected;
    if (case_ == QLatin1String("no tag file")) {
        tagFile = dir.filePath(QStringLiteral("absent.txt"));
        // The wording differs from the case below: a missing file has no reason after the path,
        // while a folder is said not to be a regular file.
        expected = QStringLiteral("Cannot read the tag file ") + tagFile;
    } else if (case_ == QLatin1String("folder tag file")) {
        tagFile = dir.path();
        expected = QStringLiteral("Cannot read the tag file: ") + tagFile +
                   QStringLiteral(" is not a regular file");
    } else if (case_ == QLatin1String("unknown type")) {
        expected = QStringLiteral("The tag file names no known type: \" Mp5 \"");
    } else if (case_ == QLatin1String("no type")) {
        expected = QStringLiteral("The tag file names no known type: \"\"");
    } else if (case_ == QLatin1String("no target")) {
        runTarget = dir.filePath(QStringLiteral("absent.mp3"));
        expected = QStringLiteral("The file to tag does not exist: ") + runTarget;
    } else if (case_ == QLatin1String("folder target")) {
        runTarget = dir.path();
        expected = QStringLiteral("The file to tag does not exist: ") + runTarget;
    } else if (case_ == QLatin1String("mismatch")) {
        // The path is followed by the reason, which names the format the tag file asked for and
        // not the one that was found.
        expected = QStringLiteral("Cannot write tags to ") + target +
                   QStringLiteral(": The file is not FLAC audio");
    }
    if (case_ == QLatin1String("no arguments") || case_ == QLatin1String("three arguments")) {
        // Both usage cases begin with two quoted blanks. The second adds a proper tag file, the
        // target and one word more, and must still be answered with the usage line instead of
        // tagging the file.
        arguments = QStringLiteral("\" \" \" \"");
        if (case_ == QLatin1String("three arguments"))
            arguments += QLatin1Char(' ') + QuoteArg(tagFile) + QLatin1Char(' ') +
                         QuoteArg(target) + QStringLiteral(" extra");
        expected = QStringLiteral("Usage: labelwright \" \" \"<tag file>\" \"<file>\"");
    } else {
        arguments =
            QStringLiteral("\" \" ") + QuoteArg(tagFile) + QLatin1Char(' ') + QuoteArg(runTarget);
    }

    const QString before = sha(target);
    const TestMedia::ToolResult result = RunCompanion(QStringLiteral("labelwright"), arguments);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.output, expected + QLatin1Char('\n'));
    // Holds for all rows, also for those in which the tool was given another path or none.
    QCOMPARE(sha(target), before);
}

// No window is opened, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestLabelwright)
#include "tst_labelwright.moc"
