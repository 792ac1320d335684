// The tag file (keys, families, "tool" names, "writetag", the CD track
// differences), the tag-tool stage record, and the real tag tool writing a
// tag file made by BuildTagSwitches into files of every family.

#include "builders/TagSwitches.h"
#include "common/CommandLine.h"
#include "fixtures/CodecFixtures.h"
#include "fixtures/CompanionMedia.h"
#include "fixtures/TagArtFixtures.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Follows tag values from a source entry or CD track into the tag file, then into the record of
// the tag-tool stage, and last through the real tool into audio files that ffprobe reads back.
// initTestCase makes one temporary folder that the slots share, and each test that writes tag
// files there takes its own index, so they do not disturb each other. Expected files are compared
// as whole ordered lists of lines, so a missing, extra or moved key fails. The metatype
// declaration lets an encoder type travel in a data column.
Q_DECLARE_METATYPE(TEncoderType)

using namespace TagArtFixtures;

namespace
{

// The "tag" section of a saved tag file as "key=value" lines, in file order.
QStringList tagSectionLines(const QString &path)
{
    // Reads the raw text and not through TagFile, so that key order, empty values and unexpected
    // keys stay visible.
    QFile file(path);
    // A failed open returns a line that no expected list holds, so the comparison fails with its
    // reason instead of looking like an empty section.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<cannot open>")};
    // Splits at CR LF alone. A file with bare LF ends would be one long line starting with a
    // bracket, and the result would be empty.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    QStringList section;
    bool inTag = false;
    for (const QString &line : lines) {
        // Any header ends the section before it; "[tag]" alone switches collecting on.
        if (line.startsWith(QLatin1Char('['))) {
            inTag = line == QLatin1String("[tag]");
            continue;
        }
        if (inTag && !line.isEmpty())
            section.append(line);
    }
    return section;
}

QString typeLine(const QString &path)
{
    return TagFile(path).typeName();
}

TTagInfo plainTags()
{
    // Every value differs from the others, so two swapped keys cannot go unnoticed. The leading
    // zeros in 03 and 01 show that numbers are passed on as text. Lossless is left for the caller
    // to set.
    TTagInfo t;
    t.Title = QStringLiteral("T");
    t.Artist = QStringLiteral("A");
    t.Album = QStringLiteral("L");
    t.Genre = QStringLiteral("G");
    t.Date = QStringLiteral("2001");
    t.TrackNumber = QStringLiteral("03");
    t.TotalTracks = QStringLiteral("12");
    t.DiscNumber = QStringLiteral("01");
    t.TotalDiscs = QStringLiteral("02");
    t.Comment = QStringLiteral("C");
    t.AlbumArtist = QStringLiteral("AA");
    t.Composer = QStringLiteral("K");
    t.TitleSort = QStringLiteral("TS");
    t.ArtistSort = QStringLiteral("AS");
    t.AlbumArtistSort = QStringLiteral("AAS");
    t.AlbumSort = QStringLiteral("LS");
    // The order is album gain, album peak, track gain, track peak, as the expected REPLAYGAIN
    // lines show.
    t.Gains = TRGInfo{QStringLiteral("-6.5"), QStringLiteral("0.9"), QStringLiteral("-7"),
                      QStringLiteral("1")};
    return t;
}

QStringList lines(const char *text)
{
    // Text without a bar gives a list of one line. No value may contain a bar itself, as it would
    // be cut in two.
    return QString::fromUtf8(text).split(QLatin1Char('|'));
}

} // namespace

class TestTagStage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void familiesAndToolNames_data();
    void familiesAndToolNames();
    void tagFilePath();
    void entryTagFile_data();
    void entryTagFile();
    void customTagWindowReplacesFourValues();
    void trackTagFile();
    void earlierTagFileLeavesNothingBehind();
    void newTagFileTextIsTagFiles();
    void stageFollows_data();
    void stageFollows();
    void stageRecord();
    void tagToolWritesHostileValues_data();
    void tagToolWritesHostileValues();

private:
    // Removes the folder and everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_temp;
};

void TestTagStage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The blank and the quotes put every tag file path built from this folder through the quoting
    // of the stage arguments.
    m_temp = m_dir.filePath(QStringLiteral("temp \"t\""));
    QVERIFY(QDir().mkpath(m_temp));
}

void TestTagStage::familiesAndToolNames_data()
{
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("family"); // empty: none
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("cdTool");

    // The CD name is given just where it differs; a null pointer repeats the tool name.
    auto row = [](TEncoderType kind, const char *family, const char *tool,
                  const char *cdTool = nullptr) {
        // Several encoders share a tool name such as FFMpeg, so the number of the kind keeps the
        // row names apart.
        const QByteArray name = QByteArray(tool) + ' ' + QByteArray::number(int(kind));
        QTest::newRow(name.constData())
            << kind << QString::fromLatin1(family) << QString::fromLatin1(tool)
            << QString::fromLatin1(cdTool ? cdTool : tool);
    };
    row(etFDKAAC, "mp4", "FDKAAC");
    row(etFFMpegAAC, "mp4", "FFMpeg");
    row(etFHGAAC, "mp4", "FHGAAC");
    row(etNeroAAC, "mp4", "NeroAAC");
    row(etQAAC, "mp4", "QAAC");
    // Without a family there is still a tool name, so the two lookups must not depend on each
    // other.
    row(etFFMpegAC3, "", "FFMpeg");
    row(etLAME, "id3v2", "Lame");
    row(etMPC, "", "MPC");
    row(etOgg, "ogg", "OggEnc2");
    row(etOpus, "ogg", "OggEnc2");
    row(etWMA, "wma", "WMAEncode");
    row(etDCA, "", "dcaenc");
    // The one row where the source matters: ALAC is named FFMpeg for a file and RefALAC for a CD
    // track.
    row(etFFmpegALAC, "alac", "FFMpeg", "RefALAC");
    row(etFLAC, "flac", "FLAC");
    row(etFLACCL, "flac", "FLAC");
    row(etAPE, "apev2", "MAC");
    row(etTAK, "apev2", "TAKc");
    row(etTTA, "apev2", "TTAenc");
    row(etWavPack, "apev2", "WavPack");
    row(etAIFF, "", "FFMpeg");
    row(etWAV, "wav", "FFMpeg");
}

void TestTagStage::familiesAndToolNames()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, family);
    QFETCH(QString, tool);
    QFETCH(QString, cdTool);
    // An empty optional becomes an empty string, which is how the rows say "no family".
    const std::optional<TagFamily> f = CodecTagFamily(kind);
    QCOMPARE(f ? TagFamilyName(*f) : QString(), family);
    QCOMPARE(TagToolEncoderName(kind), tool);
    QCOMPARE(TagToolEncoderName(kind, TagSource::CdTrack), cdTool);
}

void TestTagStage::tagFilePath()
{
    // The folder may come with or without its final slash, and the index is not padded: 3 gives
    // 3tag.txt and 12 gives 12tag.txt.
    QCOMPARE(TagFilePath(QStringLiteral("/tmp/SonicMill/"), 3),
             QStringLiteral("/tmp/SonicMill/3tag.txt"));
    QCOMPARE(TagFilePath(QStringLiteral("/tmp/SonicMill"), 12),
             QStringLiteral("/tmp/SonicMill/12tag.txt"));
}

void TestTagStage::entryTagFile_data()
{
    QTest::addColumn<TEncoderType>("kind");
    // The words are looked up with contains(), so a new word must not be part of another or it
    // would switch on both.
    QTest::addColumn<QString>("settings"); // general: tags, tool, l2l; entry: lossless, nodisc
    QTest::addColumn<QStringList>("expected");

    // The pieces below are joined in file order, with the writetag, tool and disc lines between
    // head and tail, because the comparison is ordered.
    const QStringList head = lines("Title=T|Artist=A|Album=L|Genre=G|Date=2001|TrackNo=03|"
                                   "TrackTotal=12");
    const QStringList tail = lines("Comment=C|AlbumArtist=AA|Composer=K|NameSort=TS|"
                                   "ArtistSort=AS|AlbumArtistSort=AAS|AlbumSort=LS");
    const QStringList gains = lines("REPLAYGAIN_ALBUM_GAIN=-6.5|REPLAYGAIN_ALBUM_PEAK=0.9|"
                                    "REPLAYGAIN_TRACK_GAIN=-7|REPLAYGAIN_TRACK_PEAK=1");
    // Gains that are not copied still get their keys, with nothing after the equals sign.
    const QStringList noGains = lines("REPLAYGAIN_ALBUM_GAIN=|REPLAYGAIN_ALBUM_PEAK=|"
                                      "REPLAYGAIN_TRACK_GAIN=|REPLAYGAIN_TRACK_PEAK=");
    const QStringList cover = {QStringLiteral("Cover=/p/c.jpg")};
    const QStringList flacDisc = lines("DiscNo=01|DiscTotal=02");

    QTest::newRow("flac, tool name, lossless gains")
        << etFLAC << "tool,l2l,lossless"
        << head + lines("writetag=1|tool=FLAC") + flacDisc + tail + gains + cover;
    // With the tool name off, writetag is 0 and the tool key is left out altogether.
    QTest::newRow("aac without the tool name")
        << etFDKAAC << "l2l,lossless"
        << head + lines("writetag=0") + flacDisc + tail + gains + cover;
    // Gains need both the setting and a lossless source. Here the setting is on and the source is
    // lossy; the next row has it the other way round.
    QTest::newRow("lossy source: gains empty")
        << etWavPack << "tool,l2l"
        << head + lines("writetag=1|tool=WavPack") + flacDisc + tail + noGains + cover;
    QTest::newRow("lossless source, copy off: gains empty")
        << etAPE << "tool,lossless"
        << head + lines("writetag=1|tool=MAC") + flacDisc + tail + noGains + cover;
    // Number and total are joined into one DiscNo value, 01/02, and there is no DiscTotal key.
    QTest::newRow("opus: one disc pair, tool OggEnc2")
        << etOpus << "tool"
        << head + lines("writetag=1|tool=OggEnc2|DiscNo=01/02") + tail + noGains + cover;
    // With no total to join, DiscNo is left out and not written as a bare 01.
    QTest::newRow("ogg with the disc number only: no disc key")
        << etOgg << "tool,nodisctotal"
        << head + lines("writetag=1|tool=OggEnc2") + tail + noGains + cover;
    // Even writetag is missing here, so Cover is the whole section.
    QTest::newRow("copy tags off: only the cover") << etFFMpegAAC << "notags" << cover;
}

void TestTagStage::entryTagFile()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, settings);
    QFETCH(QStringList, expected);

    GeneralSettings general;
    general.copyTags = !settings.contains(QLatin1String("notags"));
    general.writeWithTagTool = settings.contains(QLatin1String("tool"));
    general.replayGainLosslessToLossless = settings.contains(QLatin1String("l2l"));
    TTagInfo tags = plainTags();
    tags.Lossless = settings.contains(QLatin1String("lossless"));
    if (settings.contains(QLatin1String("nodisctotal")))
        tags.TotalDiscs.clear();

    // Every row writes to the same path, so lines left over from the row before would show up in
    // the comparison.
    const QString path = TagFilePath(m_temp, 1);
    // The optional is dereferenced without a check, so rows may use just encoders that have a
    // family; etMPC, for one, would be undefined behaviour here.
    QVERIFY(WriteTagFile(path, *CodecTagFamily(kind),
                         EntryTagFileEntries(kind, tags, general, QStringLiteral("/p/c.jpg"))));
    QCOMPARE(typeLine(path), TagFamilyName(*CodecTagFamily(kind)));
    QCOMPARE(tagSectionLines(path), expected);
}

void TestTagStage::customTagWindowReplacesFourValues()
{
    TTagInfo tags = plainTags();
    CustomTagValues custom;
    custom.useValues = true;
    custom.artist = QStringLiteral("CA");
    custom.genre = QStringLiteral("CG");
    custom.album = QString(); // empty: the entry's album stays
    custom.date = QStringLiteral("1999");
    const TTagInfo applied = ApplyCustomTags(tags, custom);
    QCOMPARE(applied.Artist, QStringLiteral("CA"));
    QCOMPARE(applied.Genre, QStringLiteral("CG"));
    QCOMPARE(applied.Album, tags.Album);
    QCOMPARE(applied.Date, QStringLiteral("1999"));
    QCOMPARE(applied.Title, tags.Title);
    QCOMPARE(applied.AlbumArtist, tags.AlbumArtist);
    // The values are still filled in, so this shows that the switch alone decides whether they
    // count.
    custom.useValues = false;
    QCOMPARE(ApplyCustomTags(tags, custom).Artist, tags.Artist);

    // The tag-tool route writes the replaced values.
    TagSettings s = SettingsWithTempFolder(m_temp);
    // The copy carries the switch that was just turned off, so it has to be turned on again.
    s.custom = custom;
    s.custom.useValues = true;
    // No file is created at this source path. The index 5 is what names the tag file read below.
    const TagEntry entry{m_dir.filePath(QStringLiteral("none.wav")), 5, tags};
    // A single blank means that the encoder's command line gets no tag switches; the values have
    // gone into the tag file instead.
    QCOMPARE(BuildTagSwitches(etFDKAAC, entry, s), QStringLiteral(" "));
    const TagFile file(TagFilePath(m_temp, 5));
    QCOMPARE(file.value(TagField::Artist), QStringLiteral("CA"));
    QCOMPARE(file.value(TagField::Date), QStringLiteral("1999"));
    QCOMPARE(file.value(TagField::Album), tags.Album);
    QCOMPARE(file.value(TagField::Cover), QString()); // artwork is off
}

void TestTagStage::trackTagFile()
{
    TrackTagValues track;
    track.Title = QStringLiteral("T");
    track.Artist = QStringLiteral("A");
    track.Album = QStringLiteral("L");
    track.TrackNo = QStringLiteral("03");
    track.AlbumArtist = QStringLiteral("DA");
    track.Date = QStringLiteral("2001");
    track.Genre = QStringLiteral("G");
    track.Comment = QStringLiteral("C");
    track.CoverPath = QStringLiteral("/tmp/cdcover.jpg");

    TagSettings s = SettingsWithTempFolder(m_temp);
    s.general.artwork = false; // the cover goes in whether or not artwork is on
    // The index has to match the 2 handed to BuildTrackTagSwitches, or the checks would look at
    // another file.
    const QString path = TagFilePath(m_temp, 2);

    // 14 is the number of tracks and comes out as TrackTotal=14.
    QCOMPARE(BuildTrackTagSwitches(etFFmpegALAC, track, 2, 14, s), QStringLiteral(" "));
    QCOMPARE(typeLine(path), QStringLiteral("alac"));
    // The track sets no composer, sort names or gains, yet their keys are written empty. There are
    // no disc keys at all.
    QCOMPARE(tagSectionLines(path),
             lines("Title=T|Artist=A|Album=L|Genre=G|Date=2001|TrackNo=03|TrackTotal=14|"
                   "writetag=1|tool=RefALAC|Comment=C|AlbumArtist=DA|Composer=|NameSort=|"
                   "ArtistSort=|AlbumArtistSort=|AlbumSort=|REPLAYGAIN_ALBUM_GAIN=|"
                   "REPLAYGAIN_ALBUM_PEAK=|REPLAYGAIN_TRACK_GAIN=|REPLAYGAIN_TRACK_PEAK=|"
                   "Cover=/tmp/cdcover.jpg"));

    s.general.copyTags = false;
    // The Ogg setting is switched on in a copy, so s stays as it was for the WAV call further
    // down.
    BuildTrackTagSwitches(etOgg, track, 2, 14, [&] {
        TagSettings o = s;
        o.codec.oggUseTagTool = true;
        return o;
    }());
    QCOMPARE(typeLine(path), QStringLiteral("ogg"));
    // With copy tags off the cover is still written, and nothing of the ALAC text from the call
    // before remains in the file.
    QCOMPARE(tagSectionLines(path), lines("Cover=/tmp/cdcover.jpg"));

    // WAV output of a CD track gets no tag file.
    QFile::remove(path);
    QCOMPARE(BuildTrackTagSwitches(etWAV, track, 2, 14, s), QStringLiteral(" "));
    // The Ogg file was removed first; otherwise this could not tell a new file from the old one.
    QVERIFY(!QFile::exists(path));
    // WAV does have a tag family, and the last test tags a converted WAV file. It is the CD track
    // route that leaves it out.
    QVERIFY(!TrackGetsTagFile(etWAV));
    QVERIFY(TrackGetsTagFile(etFLAC));
}

// A tag file left by an earlier run (same index, other values) must not lend
// its disc keys or its title to this output.
void TestTagStage::earlierTagFileLeavesNothingBehind()
{
    const QString path = TagFilePath(m_temp, 9);
    GeneralSettings general;
    // Fills the file with everything that must be gone later, including DiscNo and DiscTotal.
    QVERIFY(WriteTagFile(path, TagFamily::Flac,
                         EntryTagFileEntries(etFLAC, plainTags(), general, QString())));
    TTagInfo other;
    other.Title = QStringLiteral("Other");
    other.DiscNumber = QStringLiteral("01"); // no total: no disc key for Ogg
    QVERIFY(
        WriteTagFile(path, TagFamily::Ogg, EntryTagFileEntries(etOgg, other, general, QString())));
    const TagFile file(path);
    QCOMPARE(file.typeName(), QStringLiteral("ogg"));
    // TagFile::save() keeps keys it finds in an existing file, so WriteTagFile must not build on
    // the old content.
    QVERIFY(!file.hasValue(TagField::DiscNo));
    QVERIFY(!file.hasValue(TagField::DiscTotal));
    QCOMPARE(file.value(TagField::Title), QStringLiteral("Other"));

    // A third write over the same path. The tags handed in do have a title, but with copy tags off
    // neither it nor the one from the second write may be there.
    general.copyTags = false;
    QVERIFY(WriteTagFile(path, TagFamily::Ogg,
                         EntryTagFileEntries(etOgg, plainTags(), general, QString())));
    QVERIFY(!TagFile(path).hasValue(TagField::Title));
}

// The tag file is written from its text made at once; it must be the text
// the tag file's own setters give, the tag tool's reader being TagFile.
void TestTagStage::newTagFileTextIsTagFiles()
{
    // Mixes CR LF, a bare LF and a written-out backslash-n, which have to stay distinct in the
    // escaped key. The name hides the helper function lines() within this slot.
    const QString lines = QStringLiteral("one\r\ntwo\nthree\\n");
    const QVector<TagFileEntries> table = {
        {},
        {{TagField::Title, QStringLiteral("Plain")}, {TagField::Artist, QString()},
         {TagField::Album, QStringLiteral(" padded ")}, {TagField::Genre, QStringLiteral("\"q\"")},
         {TagField::Comment, QStringLiteral("'single'")}, {TagField::Date, QStringLiteral("ü=€ [x]")}},
        // Set again: in place; a line break adds the escaped key, a later
        // value without one drops it, another with one adds it at the end.
        {{TagField::Title, QStringLiteral("a")}, {TagField::Comment, lines},
         {TagField::Artist, QStringLiteral("b")}, {TagField::Title, QStringLiteral("c")},
         {TagField::Comment, QStringLiteral("flat")}, {TagField::Album, lines},
         {TagField::Comment, lines}, {TagField::Album, lines + lines}},
    };
    for (TagFamily family : {TagFamily::Mp4, TagFamily::Flac}) {
        for (const TagFileEntries &entries : table) {
            // Starts from empty text and not from a path, so no file on disk can add keys.
            TagFile file = TagFile::fromText(QString());
            file.setType(family);
            for (const auto &entry : entries)
                file.setValue(entry.first, entry.second);
            // Compares the whole text, so the place of a key counts as well as its value. In the
            // third list Title ends up as "c" but keeps the first place, though it is set again as
            // the fourth entry.
            QCOMPARE(NewTagFileText(family, entries), file.toText());
        }
    }
}

void TestTagStage::stageFollows_data()
{
    QTest::addColumn<TEncoderType>("kind");
    // Codec settings as key=value text; an empty string sets no keys.
    QTest::addColumn<QString>("codec");
    QTest::addColumn<bool>("copyTags");
    QTest::addColumn<bool>("toolPresent");
    QTest::addColumn<bool>("follows");

    QTest::newRow("aac") << etFDKAAC << "" << true << true << true;
    QTest::newRow("wav") << etWAV << "" << true << true << true;
    QTest::newRow("copy tags off") << etFDKAAC << "" << false << true << false;
    QTest::newRow("tool missing") << etWavPack << "" << true << false << false;
    // LAME has a setting of its own for the tag tool. Its two rows differ in nothing else, so that
    // setting alone decides.
    QTest::newRow("lame box on") << etLAME << "lamelabelwright=1" << true << true << true;
    QTest::newRow("lame box off") << etLAME << "lamelabelwright=0" << true << true << false;
    QTest::newRow("opus box on") << etOpus << "OpusTag=1" << true << true << true;
    // Musepack and AC3 have no tag family, so no stage follows although the tool is there and copy
    // tags is on.
    QTest::newRow("musepack") << etMPC << "" << true << true << false;
    QTest::newRow("ac3") << etFFMpegAC3 << "" << true << true << false;
}

void TestTagStage::stageFollows()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, codec);
    QFETCH(bool, copyTags);
    QFETCH(bool, toolPresent);
    QFETCH(bool, follows);
    GeneralSettings general;
    general.copyTags = copyTags;
    // A program folder without the companions stands for a missing tag tool.
    const ToolTable tools = ToolTable::resolve(
        toolPresent ? TestMedia::ProgramDir() : m_dir.filePath(QStringLiteral("empty")), QString());
    // Checks the setup first: if the table did not match the row, the result below could be right
    // for the wrong reason.
    QCOMPARE(tools.has(ToolRole::TagTool), toolPresent);
    QCOMPARE(TagToolStageFollows(kind, CodecSettingsFromKeys(codec), general, tools), follows);
}

void TestTagStage::stageRecord()
{
    const ToolTable tools = ToolTable::resolve(TestMedia::ProgramDir(), QString());
    const QString tagFile = TagFilePath(QStringLiteral("/tmp/Sonic \"Mill\"/"), 3);
    // The name holds a backslash directly before a quote, the hardest case for quoting: both need
    // a backslash of their own, which makes four characters out of two.
    const QString out = QStringLiteral("/out/{GUID} \\\".m4a");
    const JobStageValues job{QStringLiteral("/src/a.flac"), QStringLiteral("3"),
                             QStringLiteral("a.flac"), QStringLiteral("200")};
    const EncoderStage stage = TagToolStage(tagFile, out, job, tools);
    QCOMPARE(
        stage.arguments,
        QStringLiteral("\" \" \"/tmp/Sonic \\\"Mill\\\"/3tag.txt\" \"/out/{GUID} \\\\\\\".m4a\""));
    // The arguments open with a quoted blank, which SplitArguments drops, so exactly the two paths
    // come back, unescaped.
    QCOMPARE(SplitArguments(stage.arguments), (QStringList{tagFile, out}));
    QCOMPARE(stage.executable, tools.path(ToolRole::TagTool));
    QCOMPARE(stage.label, QStringLiteral("Writing Tags"));
    QCOMPARE(stage.kind, etLabelwright);
    // Not taken over from the job, whose duration is 200. Source, index and display name below do
    // come from it.
    QCOMPARE(stage.duration, QStringLiteral("1"));
    QCOMPARE(stage.tempFiles, QString());
    QCOMPARE(stage.source, job.source);
    QCOMPARE(stage.fileIndex, job.fileIndex);
    QCOMPARE(stage.displayName, job.displayName);
}

void TestTagStage::tagToolWritesHostileValues_data()
{
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("maker"); // "ffmpeg:<codec>" or a tool
    QTest::addColumn<QString>("extension");
    // False where no embedded picture is expected, which is the WAV row.
    QTest::addColumn<bool>("picture");

    QTest::newRow("mp4 (ffmpeg aac)") << etFFMpegAAC << "ffmpeg:aac"
                                      << ".m4a" << true;
    QTest::newRow("alac") << etFFmpegALAC << "ffmpeg:alac"
                          << ".m4a" << true;
    QTest::newRow("id3v2 (lame)") << etLAME << "ffmpeg:libmp3lame"
                                  << ".mp3" << true;
    QTest::newRow("ogg vorbis") << etOgg << "ffmpeg:libvorbis"
                                << ".ogg" << true;
    QTest::newRow("opus") << etOpus << "ffmpeg:libopus"
                          << ".opus" << true;
    QTest::newRow("flac") << etFLAC << "ffmpeg:flac"
                          << ".flac" << true;
    QTest::newRow("apev2 (wavpack)") << etWavPack << "wavpack"
                                     << ".wv" << true;
    QTest::newRow("wma") << etWMA << "ffmpeg:wmav2"
                         << ".wma" << true;
    QTest::newRow("wav") << etWAV << "ffmpeg:pcm_s16le"
                         << ".wav" << false;
}

// The tag file that BuildTagSwitches writes, applied by the real tag tool
// through the tag-tool stage's own arguments, read back by ffprobe.
void TestTagStage::tagToolWritesHostileValues()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, maker);
    QFETCH(QString, extension);
    QFETCH(bool, picture);

    // The kind's number gives each row its own folder, so one row's cover and output cannot be
    // taken for another's.
    const QString folder = m_dir.filePath(QStringLiteral("-src \"%1\" ü").arg(int(kind)));
    QVERIFY(QDir().mkpath(folder));
    const QString source = folder + QStringLiteral("/-a \"b\".wav");
    QVERIFY(TestMedia::MakeWav(source, 1.0));
    // Lies next to the source. No later call is given this path: BuildTagSwitches has just the
    // source and the settings to find it by.
    const QString cover = folder + QStringLiteral("/Folder \"x\".png");
    QVERIFY(CompanionMedia::MakePicture(cover));

    const QString output = folder + QStringLiteral("/-{GUID} \"o\"") + extension;
    bool made = false;
    // WavPack files are made by the wavpack program itself, all others by ffmpeg, so both have to
    // be installed.
    if (maker == QLatin1String("wavpack")) {
        made = TestMedia::Run(QStringLiteral("wavpack"),
                              {QStringLiteral("-q"), source, QStringLiteral("-o"), output})
                   .exitCode == 0;
    } else {
        // The codec is what follows the colon, so "ffmpeg:aac" gives "aac". The arguments go in as
        // a list, and -y keeps ffmpeg from asking before it overwrites.
        made = TestMedia::Run(QStringLiteral("ffmpeg"),
                              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                               QStringLiteral("-i"), source, QStringLiteral("-c:a"),
                               maker.section(QLatin1Char(':'), 1), output})
                   .exitCode == 0;
    }
    QVERIFY(made);

    TagSettings s = SettingsWithTempFolder(m_temp);
    // Turns on the tag-tool settings for LAME, Ogg and Opus in one go, so all rows can share the
    // same settings.
    s.codec = CodecSettingsFromKeys(QStringLiteral("lamelabelwright=1;OggTag=1;OpusTag=1"));
    EmbedArtwork(s.general);
    const TTagInfo tags = HostileTags();
    const TagEntry entry{source, 6, tags};
    // Must come before the stage is run: this call writes 6tag.txt, and the stage merely refers to
    // it by path.
    QCOMPARE(BuildTagSwitches(kind, entry, s), QStringLiteral(" "));
    QVERIFY(TagToolStageFollows(kind, s.codec, s.general, s.tools));

    const JobStageValues job{source, QStringLiteral("6"), QStringLiteral("a"), QStringLiteral("1")};
    // The path is worked out again from folder and index, so the 6 must be the one in the entry
    // above.
    const EncoderStage stage = TagToolStage(TagFilePath(m_temp, 6), output, job, s.tools);
    // Splitting the stage's own text tests its quoting for real: a wrong escape would hand the
    // tool a path that does not exist.
    const TestMedia::ToolResult run =
        TestMedia::Run(stage.executable, SplitArguments(stage.arguments));
    // On failure the message shows the arguments together with the tool's output.
    QVERIFY2(run.exitCode == 0, qPrintable(stage.arguments + QLatin1Char('\n') + run.output));

    const CompanionMedia::Probed probed = ProbeQuietly(output);
    QCOMPARE(probed.tags.value(QStringLiteral("title")), tags.Title);
    QCOMPARE(probed.tags.value(QStringLiteral("artist")), tags.Artist);
    QCOMPARE(probed.tags.value(QStringLiteral("album")), tags.Album);
    QCOMPARE(probed.tags.value(QStringLiteral("genre")), tags.Genre);
    QCOMPARE(probed.tags.value(QStringLiteral("comment")), tags.Comment);
    // ffmpeg puts an encoder tag of its own into many containers, so a match here shows that the
    // tag tool's value took its place.
    QCOMPARE(probed.tags.value(QStringLiteral("encoder")), TagToolEncoderName(kind));
    if (picture) {
        QVERIFY(!probed.pictureStreams.isEmpty());
        // The embedded picture must equal the cover byte for byte, so it may not be re-encoded.
        // value(0) gives an empty result if nothing was extracted, and the comparison then fails
        // without an out-of-range access.
        QCOMPARE(CompanionMedia::ExtractPictures(output, probed.pictureStreams, nullptr).value(0),
                 CompanionMedia::ReadAll(cover));
    }
}

// Starts a core application without a GUI, so the tests need no display. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTagStage)
#include "tst_tagstage.moc"
