// Tags on the encoder's command line: which codecs take them, the exact
// switch text, the picture switch, and real encodes in which hostile values
// and a hostile picture path arrive unchanged in the output.

#include "builders/EncoderTemplates.h"
#include "builders/TagSwitches.h"
#include "common/CommandLine.h"
#include "fixtures/CodecFixtures.h"
#include "fixtures/CompanionMedia.h"
#include "fixtures/TagArtFixtures.h"
#include "fixtures/TestMedia.h"
#include "intake/UnitTagReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(TEncoderType)
Q_DECLARE_METATYPE(TagRoute)

using namespace TagArtFixtures;

namespace
{

TagSwitchValues plainValues()
{
    TagSwitchValues v;
    v.artist = QStringLiteral("A");
    v.title = QStringLiteral("T");
    v.genre = QStringLiteral("G");
    v.album = QStringLiteral("L");
    v.date = QStringLiteral("2001");
    v.track = QStringLiteral("03");
    v.comment = QStringLiteral("C");
    v.composer = QStringLiteral("K");
    return v;
}

const QString kFlacPlain = QStringLiteral(
    " --tag=artist=\"A\" --tag=title=\"T\" --tag=genre=\"G\" --tag=composer=\"K\""
    " --tag=album=\"L\" --tag=date=\"2001\" --tag=TRACKNUMBER=\"03\" --tag=comment=\"C\" ");

} // namespace

class TestTagSwitches : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void switchText_data();
    void switchText();
    void routes_data();
    void routes();
    void entryValuesFollowTheCustomTagWindow();
    void buildTagSwitches_data();
    void buildTagSwitches();
    void cdTrackSwitches();
    void hostileValuesReachTheOutput_data();
    void hostileValuesReachTheOutput();

private:
    QTemporaryDir m_dir;
    QString m_sourceFolder;
    QString m_source; // the entry's source, a WAV the encoders read too
    QString m_cover;  // an album picture beside it
    QString m_temp;
};

void TestTagSwitches::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A folder whose name holds quotes, a blank, non-ASCII text, a leading
    // dash and the "|" that flac reads as a picture field separator.
    m_sourceFolder = m_dir.filePath(QStringLiteral("-src \"q\" ü|x"));
    m_temp = m_dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(m_sourceFolder));
    QVERIFY(QDir().mkpath(m_temp));
    m_source = m_sourceFolder + QStringLiteral("/-01 \"song\".wav");
    QVERIFY(TestMedia::MakeWav(m_source, 1.0));
    m_cover = m_sourceFolder + QStringLiteral("/-Cover \"front\" é.jpg");
    QVERIFY(CompanionMedia::MakePicture(m_cover));
}

void TestTagSwitches::switchText_data()
{
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("albumArtist");
    QTest::addColumn<bool>("gains");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("expected");

    const QString A = QStringLiteral("A");
    QTest::newRow("lame") << etLAME << QString() << false << A
                          << QStringLiteral(" --id3v2-ucs2 --ta \"A\" --tt \"T\" --tg \"G\" --tl "
                                            "\"L\" --ty \"2001\" --tn \"03\" --tc \"C\"");
    QTest::newRow("musepack")
        << etMPC << QString() << false << A
        << QStringLiteral(" --ape2 --artist \"A\" --title \"T\" --album \"L\" --year \"2001\" "
                          "--track \"03\" --genre \"G\" --comment \"C\"");
    QTest::newRow("ogg vorbis") << etOgg << QString() << false << A
                                << QStringLiteral(" -a \"A\" -t \"T\" -l \"L\" --genre \"G\" -d "
                                                  "\"2001\" -N \"03\" -c \"comment=C\"");
    QTest::newRow("opus") << etOpus << QString() << false << A
                          << QStringLiteral(
                                 " --artist \"A\" --title \"T\" --comment \"genre=G\" --comment "
                                 "\"composer=K\" --comment \"album=L\" --comment \"date=2001\" "
                                 "--comment \"TRACKNUMBER=03\" --comment \"comment=C\"");
    QTest::newRow("flac") << etFLAC << QString() << false << A << kFlacPlain;
    QTest::newRow("flaccl pass") << etFLACCL << QString() << false << A << kFlacPlain;
    QTest::newRow("flac album artist") << etFLAC << QStringLiteral("AA") << false << A
                                       << kFlacPlain + QStringLiteral(" --tag=ALBUMARTIST=\"AA\"");
    QTest::newRow("flac one-letter album artist")
        << etFLAC << QStringLiteral("X") << false << A << kFlacPlain;
    QTest::newRow("flac gains") << etFLAC << QStringLiteral("AA") << true << A
                                << kFlacPlain +
                                       QStringLiteral(" --tag=ALBUMARTIST=\"AA\""
                                                      " --tag=REPLAYGAIN_ALBUM_GAIN=\"-6.50\""
                                                      " --tag=REPLAYGAIN_ALBUM_PEAK=\"0.98\""
                                                      " --tag=REPLAYGAIN_TRACK_GAIN=\"-7.03\""
                                                      " --tag=REPLAYGAIN_TRACK_PEAK=\"1.00\" ");
    // Quotes become \", backslashes before a quote or the closing quote are
    // doubled: the value stays one argument.
    QTest::newRow("quoting") << etLAME << QString() << false << QStringLiteral("a \"b\" \\c\\")
                             << QStringLiteral(" --id3v2-ucs2 --ta \"a \\\"b\\\" \\c\\\\\" --tt "
                                               "\"T\" --tg \"G\" --tl \"L\" --ty \"2001\" --tn "
                                               "\"03\" --tc \"C\"");
    QTest::newRow("flac quoting") << etFLAC << QString() << false << QStringLiteral("x=\"y\"")
                                  << QString(kFlacPlain)
                                         .replace(QStringLiteral("artist=\"A\""),
                                                  QStringLiteral("artist=\"x=\\\"y\\\"\""));
    for (TEncoderType kind : {etFDKAAC, etFFMpegAAC, etWMA, etFFmpegALAC, etAPE, etWavPack, etWAV,
                              etFFMpegAC3, etAIFF, etDCA})
        QTest::newRow(qPrintable(QStringLiteral("none for kind %1").arg(int(kind))))
            << kind << QString() << false << A << QString();
}

void TestTagSwitches::switchText()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, albumArtist);
    QFETCH(bool, gains);
    QFETCH(QString, artist);
    QFETCH(QString, expected);
    TagSwitchValues values = plainValues();
    values.artist = artist;
    values.albumArtist = albumArtist;
    if (gains)
        values.gains = TRGInfo{QStringLiteral("-6.50"), QStringLiteral("0.98"),
                               QStringLiteral("-7.03"), QStringLiteral("1.00")};
    const QString text = TagSwitchText(kind, values);
    QCOMPARE(text, expected);
    if (!text.isEmpty()) {
        // The split gives each value back whole.
        const QStringList argv = SplitCommandLine(QStringLiteral("x") + text);
        QVERIFY(argv.contains(artist) || argv.contains(QStringLiteral("--tag=artist=") + artist));
    }
}

void TestTagSwitches::routes_data()
{
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<TagRoute>("route");

    const TagRoute tool = TagRoute::TagTool;
    const TagRoute sw = TagRoute::Switches;
    const TagRoute none = TagRoute::None;
    for (TEncoderType kind : {etFDKAAC, etFFMpegAAC, etFHGAAC, etNeroAAC, etQAAC, etWMA,
                              etFFmpegALAC, etAPE, etTAK, etTTA, etWavPack, etWAV})
        QTest::newRow(qPrintable(QStringLiteral("tag tool %1").arg(int(kind))))
            << kind << QString() << tool;
    QTest::newRow("lame box on") << etLAME << "lamelabelwright=1" << tool;
    QTest::newRow("lame box off") << etLAME << "lamelabelwright=0" << sw;
    QTest::newRow("ogg box on") << etOgg << "OggTag=1" << tool;
    QTest::newRow("ogg box off") << etOgg << "OggTag=0" << sw;
    QTest::newRow("opus box on") << etOpus << "OpusTag=1" << tool;
    QTest::newRow("opus box off") << etOpus << "OpusTag=0" << sw;
    QTest::newRow("flac box on") << etFLAC << "flactag=1" << tool;
    QTest::newRow("flac box off") << etFLAC << "flactag=0" << sw;
    QTest::newRow("flaccl box on") << etFLACCL << "flaccltag=1" << tool;
    QTest::newRow("flaccl box off") << etFLACCL << "flaccltag=0" << sw;
    QTest::newRow("musepack") << etMPC << QString() << sw;
    QTest::newRow("ac3") << etFFMpegAC3 << QString() << none;
    QTest::newRow("aiff") << etAIFF << QString() << none;
    QTest::newRow("dcaenc") << etDCA << QString() << none;
    QTest::newRow("not a codec") << etSox << QString() << none;
}

void TestTagSwitches::routes()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, settings);
    QFETCH(TagRoute, route);
    QCOMPARE(TagRouteFor(kind, CodecSettingsFromKeys(settings)), route);
}

void TestTagSwitches::entryValuesFollowTheCustomTagWindow()
{
    TTagInfo tags = HostileTags();
    tags.Gains = TRGInfo{QStringLiteral("-1"), QStringLiteral("0.5"), QStringLiteral("-2"),
                         QStringLiteral("0.6")};
    CustomTagValues custom;
    custom.useValues = true;
    custom.artist = QStringLiteral("Custom Artist");
    custom.album = QStringLiteral("Custom Album");
    custom.date = QString(); // empty: the entry's own date stays
    GeneralSettings general;

    for (TEncoderType kind : {etLAME, etMPC, etOgg, etOpus}) {
        const TagSwitchValues v = EntryTagSwitchValues(kind, tags, custom, general);
        QCOMPARE(v.artist, custom.artist);
        QCOMPARE(v.album, custom.album);
        QCOMPARE(v.genre, tags.Genre);
        QCOMPARE(v.date, tags.Date);
        QCOMPARE(v.composer, tags.Composer);
    }
    // FLAC keeps the entry's own values.
    for (TEncoderType kind : {etFLAC, etFLACCL}) {
        const TagSwitchValues v = EntryTagSwitchValues(kind, tags, custom, general);
        QCOMPARE(v.artist, tags.Artist);
        QCOMPARE(v.album, tags.Album);
        QCOMPARE(v.albumArtist, tags.AlbumArtist);
    }
    // The window applies only with its check box.
    custom.useValues = false;
    QCOMPARE(EntryTagSwitchValues(etLAME, tags, custom, general).artist, tags.Artist);

    // ReplayGain values only from a lossless source with the setting on.
    tags.Lossless = false;
    QVERIFY(!EntryTagSwitchValues(etFLAC, tags, custom, general).gains);
    tags.Lossless = true;
    const std::optional<TRGInfo> gains = EntryTagSwitchValues(etFLAC, tags, custom, general).gains;
    QVERIFY(gains && *gains == tags.Gains);
    general.replayGainLosslessToLossless = false;
    QVERIFY(!EntryTagSwitchValues(etFLAC, tags, custom, general).gains);
}

void TestTagSwitches::buildTagSwitches_data()
{
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("copyTags");
    QTest::addColumn<QString>("pictureSwitch"); // %1 stands for the quoted cover path
    QTest::addColumn<bool>("tagFile");

    QTest::newRow("lame switches") << etLAME << "lamelabelwright=0" << true << " --ti %1" << false;
    QTest::newRow("flac switches") << etFLAC << "flactag=0" << true << " --picture=%1" << false;
    QTest::newRow("flaccl pass") << etFLACCL << "flaccltag=0" << true << " --picture=%1" << false;
    QTest::newRow("opus switches") << etOpus << "OpusTag=0" << true << " --picture %1 " << false;
    QTest::newRow("ogg switches, no picture switch") << etOgg << "OggTag=0" << true << "" << false;
    QTest::newRow("musepack without copy tags") << etMPC << "" << false << "" << false;
    QTest::newRow("lame tag tool") << etLAME << "lamelabelwright=1" << true << "" << true;
    QTest::newRow("fdk aac") << etFDKAAC << "" << true << "" << true;
    QTest::newRow("wav without copy tags") << etWAV << "" << false << "" << true;
    QTest::newRow("ac3") << etFFMpegAC3 << "" << true << "" << false;
}

void TestTagSwitches::buildTagSwitches()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, settings);
    QFETCH(bool, copyTags);
    QFETCH(QString, pictureSwitch);
    QFETCH(bool, tagFile);

    TagSettings s = SettingsWithTempFolder(m_temp);
    s.codec = CodecSettingsFromKeys(settings);
    s.general.copyTags = copyTags;
    EmbedArtwork(s.general);
    const int index = 7;
    const QString tagPath = TagFilePath(m_temp, index);
    QFile::remove(tagPath);
    QFile::remove(m_temp + QStringLiteral("/7cover.jpg"));

    const TagEntry entry{m_source, index, HostileTags()};
    const QString tags = BuildTagSwitches(kind, entry, s);

    const TagRoute route = TagRouteFor(kind, s.codec);
    if (route == TagRoute::Switches) {
        // flac gets the picture through a copy without the "|" of the folder.
        const QString picture =
            kind == etFLAC || kind == etFLACCL ? m_temp + QStringLiteral("/7cover.jpg") : m_cover;
        const QString expected =
            TagSwitchText(kind, EntryTagSwitchValues(kind, entry.tags, s.custom, s.general)) +
            (pictureSwitch.isEmpty() ? QString() : pictureSwitch.arg(QuoteArg(picture)));
        QCOMPARE(tags, expected);
        QVERIFY(!tags.trimmed().isEmpty());
        if (picture != m_cover)
            QCOMPARE(CompanionMedia::ReadAll(picture), CompanionMedia::ReadAll(m_cover));
    } else {
        QCOMPARE(tags, QStringLiteral(" "));
    }
    QCOMPARE(QFile::exists(tagPath), tagFile);
    if (tagFile) {
        const TagFile file(tagPath);
        QCOMPARE(file.typeName(), TagFamilyName(*CodecTagFamily(kind)));
        QCOMPARE(file.value(TagField::Cover), m_cover);
        QCOMPARE(file.hasValue(TagField::Title), copyTags);
        if (copyTags)
            QCOMPARE(file.value(TagField::Comment), entry.tags.Comment);
    }
}

void TestTagSwitches::cdTrackSwitches()
{
    TrackTagValues track;
    track.Title = QStringLiteral("T");
    track.Artist = QStringLiteral("A");
    track.Album = QStringLiteral("L");
    track.TrackNo = QStringLiteral("03");
    track.AlbumArtist = QStringLiteral("Disc Artist");
    track.Date = QStringLiteral("2001");
    track.Genre = QStringLiteral("G");
    track.Comment = QStringLiteral("C");
    track.CoverPath = m_cover;

    TagSettings s = SettingsWithTempFolder(m_temp);
    s.codec = CodecSettingsFromKeys(QStringLiteral("flactag=0;OpusTag=0;lamelabelwright=0"));
    // The composer is the track's artist; no album artist or gains for FLAC.
    QString flac = kFlacPlain;
    flac.replace(QStringLiteral("composer=\"K\""), QStringLiteral("composer=\"A\""));
    QCOMPARE(BuildTrackTagSwitches(etFLAC, track, 2, 10, s), flac);

    // The cover path goes in directly when artwork is embedded.
    EmbedArtwork(s.general);
    QCOMPARE(BuildTrackTagSwitches(etLAME, track, 2, 10, s),
             TagSwitchText(etLAME, TrackTagSwitchValues(track)) + QStringLiteral(" --ti ") +
                 QuoteArg(m_cover));
    QVERIFY(BuildTrackTagSwitches(etOpus, track, 2, 10, s)
                .endsWith(QStringLiteral(" --picture ") + QuoteArg(m_cover) + QLatin1Char(' ')));
    track.CoverPath = m_sourceFolder + QStringLiteral("/missing.jpg");
    QCOMPARE(BuildTrackTagSwitches(etLAME, track, 2, 10, s),
             TagSwitchText(etLAME, TrackTagSwitchValues(track)));
}

void TestTagSwitches::hostileValuesReachTheOutput_data()
{
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("picture");

    QTest::newRow("lame") << etLAME << ".mp3" << true;
    QTest::newRow("flac") << etFLAC << ".flac" << true;
    QTest::newRow("flaccl tag pass") << etFLACCL << ".flac" << true;
    QTest::newRow("oggenc") << etOgg << ".ogg" << false;
    QTest::newRow("opusenc") << etOpus << ".opus" << true;
    QTest::newRow("mpcenc") << etMPC << ".mpc" << false;
}

// The whole route: the entry's values through BuildTagSwitches into the
// codec's template, split as the runner splits it, run with the real tool,
// read back from the output.
void TestTagSwitches::hostileValuesReachTheOutput()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, extension);
    QFETCH(bool, picture);

    TagSettings s = SettingsWithTempFolder(m_temp);
    s.codec = CodecSettingsFromKeys(
        QStringLiteral("lamelabelwright=0;flactag=0;flaccltag=0;OggTag=0;OpusTag=0"));
    EmbedArtwork(s.general);
    const TEncoderType encoder = kind == etFLACCL ? etFLAC : kind;
    if (!s.tools.has(EncoderToolRole(encoder)))
        QSKIP("the encoder is not installed");

    const TTagInfo tags = HostileTags();
    const TagEntry entry{m_source, 4, tags};
    const QString switches = BuildTagSwitches(kind, entry, s);
    const QString output =
        m_dir.filePath(QStringLiteral("-out \"%1\" ü").arg(int(kind))) + extension;

    EncodeValues values;
    values.input = m_source;
    values.output = output;
    values.tags = kind == etFLACCL ? QStringLiteral(" ") : switches;
    const QString arguments = EncoderArguments(encoder, s.codec, values);
    TestMedia::ToolResult run =
        TestMedia::Run(s.tools.path(EncoderToolRole(encoder)), SplitArguments(arguments), 60000);
    QVERIFY2(run.exitCode == 0, qPrintable(arguments + QLatin1Char('\n') + run.output));
    if (kind == etFLACCL) {
        const JobStageValues job{m_source, QStringLiteral("4"), QStringLiteral("src"),
                                 QStringLiteral("1")};
        const EncoderStage pass = FlacclTagPassStage(switches, output, job, QString(), s.tools);
        run = TestMedia::Run(pass.executable, SplitArguments(pass.arguments), 60000);
        QVERIFY2(run.exitCode == 0, qPrintable(pass.arguments + QLatin1Char('\n') + run.output));
    }

    const CompanionMedia::Probed probed = ProbeQuietly(output);
    const QString dateKey = kind == etMPC ? QStringLiteral("year") : QStringLiteral("date");
    const QList<QPair<QString, QString>> expected = {{QStringLiteral("title"), tags.Title},
                                                     {QStringLiteral("artist"), tags.Artist},
                                                     {QStringLiteral("album"), tags.Album},
                                                     {QStringLiteral("genre"), tags.Genre},
                                                     {dateKey, tags.Date},
                                                     {QStringLiteral("comment"), tags.Comment}};
    for (const auto &pair : expected) {
        if (kind == etLAME && pair.first == QLatin1String("comment"))
            continue; // ffprobe cannot read LAME's comment frame; read below
        QCOMPARE(probed.tags.value(pair.first), pair.second);
    }
    QCOMPARE(probed.tags.value(QStringLiteral("track")).toInt(), tags.TrackNumber.toInt());
    if (kind == etFLAC || kind == etFLACCL || kind == etOpus)
        QCOMPARE(probed.tags.value(QStringLiteral("composer")), tags.Composer);
    if (kind == etFLAC || kind == etFLACCL)
        QCOMPARE(probed.tags.value(QStringLiteral("album_artist")), tags.AlbumArtist);
    if (kind == etLAME) {
        TTagInfo read;
        TTagReader().ReadTags(output, read);
        QCOMPARE(read.Comment, tags.Comment);
    }

    QCOMPARE(!probed.pictureStreams.isEmpty(), picture);
    if (picture) {
        const QList<QByteArray> pictures =
            CompanionMedia::ExtractPictures(output, probed.pictureStreams, nullptr);
        QVERIFY(!pictures.isEmpty());
        QCOMPARE(pictures.first(), CompanionMedia::ReadAll(m_cover));
    }
}

QTEST_GUILESS_MAIN(TestTagSwitches)
#include "tst_tagswitches.moc"
