// Every codec end to end: a tagged source with an embedded cover, made by the
// test, converted by a real run (scheduler, file builder, the Debian tools,
// the stand-ins, the tag tool and the rename tool) with tags copied and the
// artwork embedded. Each output is checked with ffprobe for codec, duration,
// tags and cover; a stand-in that cannot encode fails its stage with its own
// message and the run reports the missing output.

#include "builders/CodecList.h"
#include "builders/EncoderTemplates.h"
#include "builders/FileJobBuilder.h"
#include "common/UnitTagTypes.h"
#include "fixtures/BuilderFixtures.h"
#include "fixtures/CodecFixtures.h"
#include "fixtures/CompanionMedia.h"
#include "fixtures/StandinFixtures.h"
#include "fixtures/TagArtFixtures.h"
#include "fixtures/TestMedia.h"
#include "engine/UnitEncoder.h"
#include "intake/UnitTagReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(TEncoderType)

using namespace BuilderFixtures;

namespace {

// The length ffprobe reads, its messages silenced (it warns about the
// comment frame LAME writes).
double probedDuration(const QString &path)
{
    const TestMedia::ToolResult r = TestMedia::Run(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-show_entries"),
         QStringLiteral("format=duration"), QStringLiteral("-of"),
         QStringLiteral("default=nw=1:nk=1"), path});
    bool ok = false;
    const double seconds = r.output.trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

// ffprobe reads the header length of MusePack wrong (2 s shows 1.67 s) and
// guesses raw DTS from its bit rate: those are measured decoded.
double decodedDuration(const QString &path)
{
    if (!path.endsWith(QLatin1String(".mpc")) && !path.endsWith(QLatin1String(".dts")))
        return probedDuration(path);
    const QString wav = path + QStringLiteral(".decoded.wav");
    TestMedia::Run(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                    QStringLiteral("-i"), path, wav});
    const double seconds = probedDuration(wav);
    QFile::remove(wav);
    return seconds;
}

QStringList folderFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestCodecRuns : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_source; // 2 s FLAC with a PNG cover, its name quoted and not ASCII
    QString m_cover;
    FileListEntry m_entry;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase();
    void everyCodec_data();
    void everyCodec();
    void copyTagsOff_data();
    void copyTagsOff();
    void wavPackCorrectionFileTravelsWithItsOutput_data();
    void wavPackCorrectionFileTravelsWithItsOutput();
    void correctionFileThatAppearsDuringTheRun();

private:
    FileJobSettings runSettings(const QString &name, TEncoderType codec, const QString &keys);
    QString makeHybridSource(const QString &name);
    static QString losslessAudioMd5(const QString &wavPack);
};

void TestCodecRuns::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(LoadMediaInfo());
    const QString folder = path(QStringLiteral("-src \"q\" ü"));
    QVERIFY(QDir().mkpath(folder));
    const QString wav = folder + QStringLiteral("/tone.wav");
    m_cover = folder + QStringLiteral("/art.png");
    m_source = folder + QStringLiteral("/-Söng \"1\".flac");
    QVERIFY(TestMedia::MakeWav(wav, 2.0));
    QVERIFY(CompanionMedia::MakePicture(m_cover));
    const TestMedia::ToolResult made = TestMedia::Run(
        QStringLiteral("flac"), {QStringLiteral("-s"), QStringLiteral("-f"),
                                 QStringLiteral("--tag=TITLE=plain"),
                                 QStringLiteral("--picture=") + m_cover, wav,
                                 QStringLiteral("-o"), m_source});
    QVERIFY2(made.exitCode == 0, qPrintable(made.output));
    QFile::remove(wav);

    // The entry as the file list keeps it: the reader finds the cover; the
    // texts are then the values that break naive command lines and tag files.
    m_entry = AudioFileEntry(m_source);
    TTagInfo read;
    TTagReader().ReadTags(m_source, read);
    QCOMPARE(read.ImageType, QStringLiteral("png"));
    m_entry.Tags = TagArtFixtures::HostileTags();
    m_entry.Tags.ImageType = read.ImageType;
    m_entry.Tags.SourceKind = QStringLiteral("audio");
}

// Tags copied, the tag tool beside the program, artwork embedded with the
// source's own picture first; "key=value;..." settings of the codec.
FileJobSettings TestCodecRuns::runSettings(const QString &name, TEncoderType codec,
                                           const QString &keys)
{
    FileJobSettings s = Settings(path(name), RunMethod::EncodeAudio, codec);
    s.general.copyTags = true;
    TagArtFixtures::EmbedArtwork(s.general);
    s.codecSettings = CodecSettingsFromKeys(keys);
    s.decode = DecodeOptionsFor(codec, s.codecSettings, s.customOptions);
    return s;
}

void TestCodecRuns::everyCodec_data()
{
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("codec"); // ffprobe's name; empty: the stage fails
    QTest::addColumn<bool>("tags");
    QTest::addColumn<bool>("cover");
    QTest::addColumn<QString>("failure"); // the start of the tool's message

    auto ok = [](const char *tag, TEncoderType kind, const char *settings, const char *codec,
                 bool tags, bool cover) {
        QTest::newRow(tag) << kind << QString::fromLatin1(settings) << QString::fromLatin1(codec)
                           << tags << cover << QString();
    };
    auto fails = [](const char *tag, TEncoderType kind, const char *settings, const char *message) {
        QTest::newRow(tag) << kind << QString::fromLatin1(settings) << QString() << false << false
                           << QString::fromLatin1(message);
    };
    // Stand-ins over ffmpeg and flac, tags by the tag tool.
    ok("fdk aac stand-in", etFDKAAC, "", "aac", true, true);
    ok("fraunhofer aac stand-in", etFHGAAC, "FHGEncode=1", "aac", true, true);
    ok("nero aac stand-in", etNeroAAC, "", "aac", true, true);
    ok("qaac stand-in", etQAAC, "QaacEncode=3", "aac", true, true);
    ok("wma stand-in", etWMA, "", "wmav2", true, true);
    ok("dcaenc stand-in", etDCA, "", "dts", false, false);
    ok("flaccl stand-in, tag tool", etFLACCL, "", "flac", true, true);
    ok("flaccl stand-in, flac tag pass", etFLACCL, "flaccltag=0", "flac", true, true);
    ok("tta stand-in", etTTA, "", "tta", true, true);
    // The Debian tools.
    ok("ffmpeg aac", etFFMpegAAC, "", "aac", true, true);
    ok("ffmpeg ac3", etFFMpegAC3, "", "ac3", false, false);
    ok("lame, tag tool", etLAME, "", "mp3", true, true);
    ok("lame, switches", etLAME, "lamelabelwright=0;LAmeEncode=0", "mp3", true, true);
    ok("musepack", etMPC, "", "musepack8", true, false);
    ok("ogg vorbis, switches", etOgg, "", "vorbis", true, false);
    ok("ogg vorbis, tag tool", etOgg, "OggTag=1", "vorbis", true, true);
    ok("opus, switches", etOpus, "", "opus", true, true);
    ok("opus, tag tool", etOpus, "OpusTag=1", "opus", true, true);
    ok("apple lossless", etFFmpegALAC, "", "alac", true, true);
    ok("flac, tag tool", etFLAC, "", "flac", true, true);
    ok("flac, switches", etFLAC, "flactag=0", "flac", true, true);
    ok("wavpack lossless", etWavPack, "", "wavpack", true, true);
    ok("wavpack hybrid", etWavPack, "WPMethod=1;WPBitrate=320", "wavpack", true, true);
    ok("aiff", etAIFF, "", "pcm_s16be", false, false);
    ok("wav", etWAV, "", "pcm_s16le", true, true);
    // Nothing on Debian writes these.
    fails("monkey's audio stand-in", etAPE, "", "Monkey's Audio is not installed");
    fails("tak stand-in", etTAK, "", "TAK is not installed");
    fails("flac after the lossywav stand-in", etFLAC, "lossywav=3", "lossyWAV is not installed");
}

void TestCodecRuns::everyCodec()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, settings);
    QFETCH(QString, codec);
    QFETCH(bool, tags);
    QFETCH(bool, cover);
    QFETCH(QString, failure);

    const QString name = QStringLiteral("run-") + QString::fromLatin1(QTest::currentDataTag());
    FileJobSettings s = runSettings(name, kind, settings);
    SchedulerRun run;
    QVERIFY2(run.start(s, {m_entry}, 1), qPrintable(run.prompt.calls.join('\n')));
    QVERIFY(run.finish());
    const QString output = s.naming.outputFolder + QStringLiteral("/-Söng \"1\"") +
                           CodecExtension(kind, s.general.aacExtension);
    const QString details = run.report() + QLatin1Char('\n') + run.toolOutput().join('\n');

    if (!failure.isEmpty()) {
        // The tool says why, its stage fails, and the run names the output it lacks.
        QVERIFY2(run.toolOutput().join('\n').contains(failure), qPrintable(details));
        QVERIFY2(run.log.main.contains(QStringLiteral("Cannot find output file ") + output),
                 qPrintable(details));
        QVERIFY(!run.allOutputsFound());
        QVERIFY(!QFileInfo::exists(output));
        QVERIFY(!run.prompt.calls.filter(QStringLiteral("Following files could not be created: ")).isEmpty());
        return;
    }

    QVERIFY2(run.allOutputsFound(), qPrintable(details));
    QCOMPARE(ProbeAudioCodec(output), codec);
    const double seconds = decodedDuration(output);
    QVERIFY2(qAbs(seconds - 2.0) < 0.1, qPrintable(QString::number(seconds)));
    // Nothing stays behind under a temporary name; a hybrid WavPack keeps its
    // correction file under the output's name.
    QStringList besides{QFileInfo(output).fileName()};
    if (!EncoderCompanionExtensions(kind, s.codecSettings).isEmpty())
        besides.append(QStringLiteral("-Söng \"1\".wvc"));
    QCOMPARE(folderFiles(s.naming.outputFolder), besides);

    const CompanionMedia::Probed probed = TagArtFixtures::ProbeQuietly(output);
    const TTagInfo &expected = m_entry.Tags;
    if (tags) {
        QCOMPARE(probed.tags.value(QStringLiteral("title")), expected.Title);
        QCOMPARE(probed.tags.value(QStringLiteral("artist")), expected.Artist);
        QCOMPARE(probed.tags.value(QStringLiteral("album")), expected.Album);
        QCOMPARE(probed.tags.value(QStringLiteral("genre")), expected.Genre);
        // APEv2 (MusePack, TTA, WavPack) names the date "Year", ASF "WM/Year".
        const bool ape = kind == etMPC || kind == etTTA || kind == etWavPack;
        const QString dateKey = ape              ? QStringLiteral("year")
                                : kind == etWMA ? QStringLiteral("wm/year")
                                                 : QStringLiteral("date");
        QCOMPARE(probed.tags.value(dateKey), expected.Date);
        // ffprobe cannot read the comment frame LAME writes; the reader can.
        TTagInfo read;
        TTagReader().ReadTags(output, read);
        QCOMPARE(read.Comment, expected.Comment);
    } else {
        QVERIFY2(!probed.tags.contains(QStringLiteral("title")),
                 qPrintable(probed.tags.value(QStringLiteral("title"))));
    }
    QCOMPARE(!probed.pictureStreams.isEmpty(), cover);
    if (cover) {
        QCOMPARE(CompanionMedia::ExtractPictures(output, probed.pictureStreams, nullptr).value(0),
                 CompanionMedia::ReadAll(m_cover));
    }
}

// With "Copy tags from source" off, the codecs on the switch route still get
// their tags, and every other output carries none: neither the entry's nor
// the source file's own (the source holds a title of its own, which ffmpeg
// would carry through the temporary WAV).
void TestCodecRuns::copyTagsOff_data()
{
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("tagged");
    QTest::newRow("ffmpeg aac") << etFFMpegAAC << "" << false;
    QTest::newRow("apple lossless") << etFFmpegALAC << "" << false;
    QTest::newRow("aiff") << etAIFF << "" << false;
    QTest::newRow("wav") << etWAV << "" << false;
    QTest::newRow("fdk aac stand-in") << etFDKAAC << "" << false;
    QTest::newRow("musepack") << etMPC << "" << true;
    QTest::newRow("lame, switches") << etLAME << "lamelabelwright=0" << true;
}

void TestCodecRuns::copyTagsOff()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, settings);
    QFETCH(bool, tagged);

    FileJobSettings s =
        runSettings(QStringLiteral("untagged-") + QTest::currentDataTag(), kind, settings);
    s.general.copyTags = false;
    SchedulerRun run;
    QVERIFY(run.start(s, {m_entry}, 1));
    QVERIFY(run.finish());
    QVERIFY2(run.allOutputsFound(), qPrintable(run.report()));
    const QString output = s.naming.outputFolder + QStringLiteral("/-Söng \"1\"") +
                           CodecExtension(kind, s.general.aacExtension);
    const QMap<QString, QString> tags = TagArtFixtures::ProbeQuietly(output).tags;
    QCOMPARE(tags.value(QStringLiteral("title")), tagged ? m_entry.Tags.Title : QString());
    QCOMPARE(tags.value(QStringLiteral("artist")), tagged ? m_entry.Tags.Artist : QString());
}

// A 2 s WAV source for the WavPack runs, named name.wav.
QString TestCodecRuns::makeHybridSource(const QString &name)
{
    const QString wav = path(QStringLiteral("hybrid-src/") + name + QStringLiteral(".wav"));
    QDir().mkpath(QFileInfo(wav).path());
    return TestMedia::MakeWav(wav, 2.0) ? wav : QString();
}

// The audio the WavPack decoder gives with the correction file beside the
// file (without it a hybrid file decodes lossy): an MD5 of the PCM.
QString TestCodecRuns::losslessAudioMd5(const QString &wavPack)
{
    const QString wav = wavPack + QStringLiteral(".unpacked.wav");
    const TestMedia::ToolResult r = TestMedia::Run(
        QStringLiteral("wvunpack"), {QStringLiteral("-q"), QStringLiteral("-y"), wavPack,
                                     QStringLiteral("-o"), wav});
    if (r.exitCode != 0)
        return QStringLiteral("wvunpack failed: ") + r.output;
    const QString md5 = StandinFixtures::DecodedAudioMd5(wav);
    QFile::remove(wav);
    return md5;
}

// Columns: the policy, the files in the output folder before the run (each
// holds "old"), and the WavPack pair the run must leave with the audio of the
// source (empty: skipped), and the files that must still hold "old".
void TestCodecRuns::wavPackCorrectionFileTravelsWithItsOutput_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("pair"); // the .wv name the pair takes
    QTest::addColumn<QStringList>("untouched");

    QTest::newRow("fresh") << int(AddIndexToNewFiles) << QStringList() << "x.wv" << QStringList();
    QTest::newRow("index past a pair and a stray correction file")
        << int(AddIndexToNewFiles) << QStringList{"x.wv", "x.wvc", "x_1.wvc"} << "x_1_2.wv"
        << QStringList{"x.wv", "x.wvc", "x_1.wvc"};
    QTest::newRow("skip for a stray correction file")
        << int(SkipIt) << QStringList{"x.wvc"} << "" << QStringList{"x.wvc"};
    QTest::newRow("overwrite the pair")
        << int(OverwriteIt) << QStringList{"x.wv", "x.wvc"} << "x.wv" << QStringList();
}

void TestCodecRuns::wavPackCorrectionFileTravelsWithItsOutput()
{
    QFETCH(int, policy);
    QFETCH(QStringList, present);
    QFETCH(QString, pair);
    QFETCH(QStringList, untouched);

    const QString source = makeHybridSource(QStringLiteral("x"));
    QVERIFY(!source.isEmpty());
    FileJobSettings s = runSettings(QStringLiteral("wvc-") + QTest::currentDataTag(), etWavPack,
                                    QStringLiteral("WPMethod=1;WPBitrate=256"));
    s.naming.existingFileAction = policy;
    const QString out = s.naming.outputFolder;
    QVERIFY(QDir().mkpath(out));
    for (const QString &name : present)
        QVERIFY(CompanionMedia::WriteAll(out + QLatin1Char('/') + name, "old"));

    SchedulerRun run;
    const bool started = run.start(s, {AudioFileEntry(source)}, 1);
    if (pair.isEmpty()) {
        QVERIFY(!started);
        QVERIFY(run.log.main.contains(out + QStringLiteral("/x.wvc already exists, so it is skipped.")));
    } else {
        QVERIFY(started);
        QVERIFY(run.finish());
        QVERIFY2(run.allOutputsFound(), qPrintable(run.report()));
        const QString wv = out + QLatin1Char('/') + pair;
        QVERIFY(QFileInfo::exists(wv + QLatin1Char('c')));
        // The correction file is this output's own: together they give the
        // source's audio back exactly.
        QCOMPARE(losslessAudioMd5(wv), StandinFixtures::DecodedAudioMd5(source));
    }
    for (const QString &name : untouched)
        QCOMPARE(CompanionMedia::ReadAll(out + QLatin1Char('/') + name), QByteArray("old"));
    QStringList expected = untouched;
    if (!pair.isEmpty())
        expected << pair << pair + QLatin1Char('c');
    expected.removeDuplicates();
    expected.sort();
    QCOMPARE(folderFiles(out), expected);
}

// Files that turn up after the job was built are met by the rename tool at
// run time: the pair takes the next free name together, and an overwrite of
// a hybrid pair by a lossless file removes the correction file that no
// longer matches.
void TestCodecRuns::correctionFileThatAppearsDuringTheRun()
{
    const QString source = makeHybridSource(QStringLiteral("late"));
    QVERIFY(!source.isEmpty());

    FileJobSettings index = runSettings(QStringLiteral("late-index"), etWavPack,
                                        QStringLiteral("WPMethod=1"));
    const QString out = index.naming.outputFolder;
    QVERIFY(QDir().mkpath(out));
    TEncoder slot;
    RunData data;
    FileJobBuilder(index, {AudioFileEntry(source)}, nullptr).BuildFileJob(0, slot, data);
    QCOMPARE(data.expectedOutputs(), QStringList{out + QStringLiteral("/late.wv")});
    QVERIFY(CompanionMedia::WriteAll(out + QStringLiteral("/late.wvc"), "old"));
    QVector<EncoderStage> stages;
    for (int i = 0; i < slot.CommandCount(); ++i)
        stages.append(slot.stage(i));
    SlotRunResult ran = RunStages(stages);
    QVERIFY(ran.finished);
    QVERIFY2(ran.mainLog.isEmpty(), qPrintable((ran.mainLog + ran.output).join('\n')));
    QCOMPARE(folderFiles(out), (QStringList{"late.wvc", "late_1.wv", "late_1.wvc"}));
    QCOMPARE(CompanionMedia::ReadAll(out + QStringLiteral("/late.wvc")), QByteArray("old"));
    QCOMPARE(losslessAudioMd5(out + QStringLiteral("/late_1.wv")),
             StandinFixtures::DecodedAudioMd5(source));

    // Lossless over the pair with "Overwrite it": the old correction file goes.
    FileJobSettings overwrite = runSettings(QStringLiteral("late-index"), etWavPack, QString());
    overwrite.naming.existingFileAction = OverwriteIt;
    TEncoder second;
    RunData secondData;
    FileJobBuilder(overwrite, {AudioFileEntry(source)}, nullptr).BuildFileJob(0, second, secondData);
    QCOMPARE(secondData.expectedOutputs(), QStringList{out + QStringLiteral("/late.wv")});
    QVERIFY(CompanionMedia::WriteAll(out + QStringLiteral("/late.wv"), "old"));
    stages.clear();
    for (int i = 0; i < second.CommandCount(); ++i)
        stages.append(second.stage(i));
    ran = RunStages(stages);
    QVERIFY(ran.finished);
    QVERIFY2(ran.mainLog.isEmpty(), qPrintable((ran.mainLog + ran.output).join('\n')));
    QCOMPARE(folderFiles(out), (QStringList{"late.wv", "late_1.wv", "late_1.wvc"}));
    QCOMPARE(ProbeAudioCodec(out + QStringLiteral("/late.wv")), QStringLiteral("wavpack"));
}

QTEST_GUILESS_MAIN(TestCodecRuns)
#include "tst_codecruns.moc"
