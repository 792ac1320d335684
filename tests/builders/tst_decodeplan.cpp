// How a job gets its source to the encoder with "Check if input needs
// decoding to wav" on: through ffmpeg, through flac, or not at all (the
// encoder reads the source). The header facts are read from files the real
// tools make; the route of each source and setting is read off the stages
// the file builder appends.

#include "builders/CodecSettings.h"
#include "builders/DecodePlan.h"
#include "builders/FileJobBuilder.h"
#include "builders/SourceAudioFormat.h"
#include "engine/UnitEncoder.h"
#include "fixtures/BuilderFixtures.h"
#include "fixtures/CompanionMedia.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

// Makes a set of WAV, FLAC and MP3 sources with real tools, then checks what the header reader
// reports for them and which stages the job builder appends for each source, codec and setting.
// Data rows name a source by a short key into a shared table that initTestCase fills, so that slot
// has to succeed first. A route row carries its settings as a list of words, which the test
// applies before it builds one job and classifies the first stage of the result. The last test
// puts two jobs in one slot to check deletion lists and comment switches. The metatype declaration
// lets a codec be a column type.
Q_DECLARE_METATYPE(TEncoderType)

using namespace BuilderFixtures;

namespace
{

using Container = SourceAudioFormat::Container;

// Callers see only a bool, so the tool's own output is logged on failure; without it a failed
// QVERIFY would not say why the tool stopped.
bool run(const QString &program, const QStringList &args)
{
    const TestMedia::ToolResult r = TestMedia::Run(program, args);
    if (r.exitCode != 0)
        qWarning("%s: %s", qPrintable(program), qPrintable(r.output));
    return r.exitCode == 0;
}

// Writes one second of stereo sine at 44100 Hz from sox's null input. The format options stand
// before the output path because sox applies options to the file that follows them. The rate and
// the length matter to other tests, which compare against 44100 and 1000 ms.
bool sox(const QString &path, const QStringList &format)
{
    return run(QStringLiteral("sox"), QStringList{"-n", "-r", "44100", "-c", "2"} + format +
                                          QStringList{path, "synth", "1", "sine", "440"});
}

// Path and options go through unchanged, so nothing here ties the result to WAV; initTestCase also
// makes its MP3 this way.
bool ffmpegWav(const QString &path, const QStringList &options)
{
    return TestMedia::MakeWithFfmpeg(path, 1, options);
}

// The -f switch overwrites an existing output file, and the extra options go before the input,
// where they can add tags or a picture.
bool flac(const QString &wav, const QString &path, const QStringList &options = {})
{
    return run(QStringLiteral("flac"),
               QStringList{"-s", "-f"} + options + QStringList{wav, "-o", path});
}

} // namespace

// QTest runs the private slots; one with a _data partner runs once for each row. The temporary
// folder and all sources in it go away with the object.
class TestDecodePlan : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QHash<QString, QString> m_source; // by name: the files initTestCase makes

    // Only forms the path and creates nothing. The "noflac" change relies on this: it passes a
    // folder that holds no tools.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase();
    void headerFacts_data();
    void headerFacts();
    void route_data();
    void route();
    void encoderReadingTheSourceDeletesNothing();
};

// Runs once before the other slots. A failed check here makes QTest skip them, so no row runs
// against a missing source.
void TestDecodePlan::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(LoadMediaInfo());
    QVERIFY(QDir().mkpath(path("src")));
    // Records the name and returns the path in one go, so the call can stand where a tool expects
    // its output path. The file need not exist yet.
    const auto add = [this](const QString &name, const QString &file) {
        m_source.insert(name, path(QStringLiteral("src/") + file));
        return path(QStringLiteral("src/") + file);
    };
    QVERIFY(sox(add("wav16", "s16.wav"), {"-b", "16"}));
    QVERIFY(sox(add("wav24", "s24.wav"), {"-b", "24"}));
    // For 24 bits sox writes the extensible WAV header by default; the wavpcm type forces the
    // plain one, so both header forms are covered.
    QVERIFY(sox(add("wav24plain", "s24plain.wav"), {"-b", "24", "-t", "wavpcm"}));
    QVERIFY(ffmpegWav(add("wav24ffmpeg", "f24.wav"), {"-c:a", "pcm_s24le"}));
    QVERIFY(ffmpegWav(add("float", "float.wav"), {"-c:a", "pcm_f32le"}));
    QVERIFY(ffmpegWav(add("wav8", "u8.wav"), {"-c:a", "pcm_u8"}));
    // The title is what sets this file apart from the other ffmpeg WAVs: it is the one WAV row
    // that expects otherChunks to be true.
    QVERIFY(ffmpegWav(add("tagged", "tagged.wav"), {"-c:a", "pcm_s16le", "-metadata", "title=T"}));
    QVERIFY(TestMedia::MakeWav(add("quad", "quad.wav"), 1, 44100, 4));
    QVERIFY(ffmpegWav(add("mp3", "tone.mp3"), {"-c:a", "libmp3lame"}));

    // A WAV whose data chunk claims more than the file holds.
    QFile::copy(m_source["wav16"], add("truncated", "truncated.wav"));
    // Only the end is cut, so the header still claims the full length: one second is 44100 * 2
    // channels * 2 bytes = 176400 bytes of audio, of which 175400 remain.
    QVERIFY(QFile::resize(m_source["truncated"], QFileInfo(m_source["wav16"]).size() - 1000));

    const QString cover = path("src/cover.png");
    QVERIFY(CompanionMedia::MakePicture(cover));
    QVERIFY(flac(m_source["wav16"], add("flac16", "s16.flac")));
    QVERIFY(flac(m_source["wav24"], add("flac24", "s24.flac")));
    QVERIFY(flac(m_source["wav16"], add("flactagged", "tagged.flac"), {"--tag=TITLE=T"}));
    // No tag is given here, so the picture is the only thing that can set the kept-blocks fact;
    // the tagged file above covers comments on their own.
    QVERIFY(flac(m_source["wav16"], add("flacpicture", "picture.flac"), {"--picture=" + cover}));
}

// The container travels as an int, which needs no metatype of its own. Rows with the container
// Other expect zero or false for all remaining facts.
void TestDecodePlan::headerFacts_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("container");
    QTest::addColumn<bool>("integerPcm");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("otherChunks");
    QTest::addColumn<int>("comments");
    QTest::addColumn<bool>("keptBlocks");
    const int wav = int(Container::Wav);
    const int flac = int(Container::Flac);
    const int other = int(Container::Other);
    QTest::newRow("16-bit WAV") << "wav16" << wav << true << 16 << 2 << false << 0 << false;
    QTest::newRow("24-bit WAV, extensible")
        << "wav24" << wav << true << 24 << 2 << false << 0 << false;
    QTest::newRow("24-bit WAV, plain")
        << "wav24plain" << wav << true << 24 << 2 << false << 0 << false;
    // ffmpeg's INFO list names only itself.
    QTest::newRow("24-bit WAV by ffmpeg")
        << "wav24ffmpeg" << wav << true << 24 << 2 << false << 0 << false;
    // The bit depth is still reported for float samples; integerPcm alone tells them from 32-bit
    // integers.
    QTest::newRow("float WAV") << "float" << wav << false << 32 << 2 << false << 0 << false;
    QTest::newRow("8-bit WAV") << "wav8" << wav << true << 8 << 2 << false << 0 << false;
    QTest::newRow("tagged WAV") << "tagged" << wav << true << 16 << 2 << true << 0 << false;
    // Four channels turn integerPcm off while bits and channels are still reported. The route row
    // for this file expects ffmpeg.
    QTest::newRow("four channels") << "quad" << wav << false << 16 << 4 << false << 0 << false;
    // A WAV shorter than its header claims is reported just like the MP3, as Other with no facts,
    // rather than as a WAV with a wrong length.
    QTest::newRow("truncated WAV")
        << "truncated" << other << false << 0 << 0 << false << 0 << false;
    QTest::newRow("MP3") << "mp3" << other << false << 0 << 0 << false << 0 << false;
    QTest::newRow("FLAC") << "flac16" << flac << true << 16 << 2 << false << 0 << false;
    // flac names the channel mask of the extensible WAV it was made from.
    QTest::newRow("24-bit FLAC") << "flac24" << flac << true << 24 << 2 << false << 1 << false;
    QTest::newRow("FLAC with a tag")
        << "flactagged" << flac << true << 16 << 2 << false << 1 << false;
    QTest::newRow("FLAC with a picture")
        << "flacpicture" << flac << true << 16 << 2 << false << 0 << true;
}

// Looks the row's source up by name and compares the facts one by one, so a failure names the fact
// that differs.
void TestDecodePlan::headerFacts()
{
    QFETCH(QString, source);
    QFETCH(int, container);
    QFETCH(bool, integerPcm);
    QFETCH(int, bits);
    QFETCH(int, channels);
    QFETCH(bool, otherChunks);
    QFETCH(int, comments);
    QFETCH(bool, keptBlocks);
    const SourceAudioFormat format = SourceAudioFormatOf(m_source.value(source));
    QCOMPARE(int(format.container), container);
    QCOMPARE(format.integerPcm, integerPcm);
    QCOMPARE(format.bits, bits);
    QCOMPARE(format.channels, channels);
    // The rows have no column for the rate: each recognised source was made at 44100 Hz, and for
    // Other no rate is checked.
    if (container != int(Container::Other))
        QCOMPARE(format.sampleRate, 44100);
    QCOMPARE(format.otherChunks, otherChunks);
    QCOMPARE(format.flacComments, comments);
    QCOMPARE(format.flacKeptBlocks, keptBlocks);
}

namespace
{

// The stage that gets the source to the encoder: "ffmpeg" or "flac" for a
// decode stage of that tool, "source" when the first stage is the encoder's.
QString routeOf(const TEncoder &slot)
{
    // An empty slot gets a text of its own, because stage(0) needs at least one stage and the
    // failed comparison then shows what happened.
    if (slot.CommandCount() == 0)
        return QStringLiteral("no stages");
    const EncoderStage &first = slot.stage(0);
    // A first stage that neither decodes nor encodes is returned under its own label, so an
    // unexpected stage shows up by name in the failure.
    if (first.label != QLatin1String("Decoding"))
        return first.label == QLatin1String("Encoding") ? QStringLiteral("source") : first.label;
    // The label is the same for both tools, so the kind decides; a decode stage of any kind but
    // etFLAC counts as ffmpeg.
    return first.kind == etFLAC ? QStringLiteral("flac") : QStringLiteral("ffmpeg");
}

// The settings hold list positions, not texts, so "48000" has to be looked up. A text that is not
// in the list gives -1 and fails the test, which catches a misspelt row.
void setListItem(int &index, const QStringList &items, const QString &text)
{
    index = int(items.indexOf(text));
    QVERIFY2(index >= 0, qPrintable(text));
}

} // namespace

// Many rows come in pairs that differ in one point, so together they show what forces a decode:
// "rate=48000" on a 44100 Hz source goes through ffmpeg, while "rate=44100" leaves the encoder
// reading the source.
void TestDecodePlan::route_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<TEncoderType>("codec");
    QTest::addColumn<QString>("changes"); // what differs from the defaults, comma-separated
    QTest::addColumn<QString>("route");

    QTest::newRow("16-bit WAV to lame") << "wav16" << etLAME << ""
                                        << "source";
    QTest::newRow("24-bit WAV to lame") << "wav24" << etLAME << ""
                                        << "source";
    QTest::newRow("plain 24-bit WAV to flac") << "wav24plain" << etFLAC << ""
                                              << "source";
    QTest::newRow("16-bit WAV to ffmpeg AAC") << "wav16" << etFFMpegAAC << ""
                                              << "source";
    QTest::newRow("ffmpeg's WAV to ffmpeg AAC") << "wav24ffmpeg" << etFFMpegAAC << ""
                                                << "source";
    QTest::newRow("16-bit WAV, setting off") << "wav16" << etLAME << "off"
                                             << "ffmpeg";
    QTest::newRow("WAV with a trim") << "wav16" << etLAME << "trim"
                                     << "ffmpeg";
    QTest::newRow("cue track of a WAV") << "wav16" << etLAME << "cue"
                                        << "ffmpeg";
    QTest::newRow("WAV with effects") << "wav16" << etLAME << "effects"
                                      << "ffmpeg";
    QTest::newRow("WAV to another rate") << "wav16" << etLAME << "rate=48000"
                                         << "ffmpeg";
    QTest::newRow("WAV to its own rate") << "wav16" << etLAME << "rate=44100"
                                         << "source";
    QTest::newRow("WAV to 24 bits") << "wav16" << etFLAC << "depth=24"
                                    << "ffmpeg";
    // The depth asked for is the one the source has, so there is nothing to convert; the row above
    // asks for 24 bits and needs ffmpeg.
    QTest::newRow("WAV to its own depth") << "wav16" << etFLAC << "depth=16"
                                          << "source";
    QTest::newRow("WAV to mono") << "wav16" << etOgg << "channels=Mono"
                                 << "ffmpeg";
    QTest::newRow("WAV to its own channels") << "wav16" << etOgg << "channels=Stereo"
                                             << "source";
    // WAV output goes through ffmpeg even with no change to the format, and the FLAC source
    // further down does the same.
    QTest::newRow("WAV to WAV") << "wav16" << etWAV << ""
                                << "ffmpeg";
    QTest::newRow("float WAV") << "float" << etLAME << ""
                               << "ffmpeg";
    QTest::newRow("8-bit WAV") << "wav8" << etLAME << ""
                               << "ffmpeg";
    QTest::newRow("four channels to lame") << "quad" << etLAME << ""
                                           << "ffmpeg";
    QTest::newRow("truncated WAV") << "truncated" << etLAME << ""
                                   << "ffmpeg";
    QTest::newRow("tagged WAV to lame") << "tagged" << etLAME << ""
                                        << "source";
    // The untagged WAV goes straight to this codec, so the extra chunk alone causes the decode.
    // For lame the same tagged file is still read directly.
    QTest::newRow("tagged WAV to ffmpeg AAC") << "tagged" << etFFMpegAAC << ""
                                              << "ffmpeg";
    QTest::newRow("tagged WAV to WavPack") << "tagged" << etWavPack << ""
                                           << "ffmpeg";
    QTest::newRow("MP3 to lame") << "mp3" << etLAME << ""
                                 << "ffmpeg";
    QTest::newRow("FLAC to flac") << "flac16" << etFLAC << ""
                                  << "source";
    QTest::newRow("FLAC to opus") << "flac16" << etOpus << ""
                                  << "source";
    QTest::newRow("FLAC to ogg") << "flac16" << etOgg << ""
                                 << "source";
    QTest::newRow("24-bit FLAC to opus") << "flac24" << etOpus << ""
                                         << "source";
    QTest::newRow("FLAC to lame") << "flac16" << etLAME << ""
                                  << "source";
    QTest::newRow("24-bit FLAC to lame") << "flac24" << etLAME << ""
                                         << "source";
    // WavPack gets a decoded WAV, while lame and opus read this same FLAC themselves. No format
    // change is asked for, so flac can do the decoding.
    QTest::newRow("24-bit FLAC to WavPack") << "flac24" << etWavPack << ""
                                            << "flac";
    // With the flac program not found, the decode falls back to ffmpeg instead of leaving the job
    // without a route.
    QTest::newRow("FLAC to WavPack without flac") << "flac16" << etWavPack << "noflac"
                                                  << "ffmpeg";
    // The flac tool decodes but does not resample, so a new rate rules out both the direct route
    // and the flac route.
    QTest::newRow("FLAC to lame, another rate") << "flac16" << etLAME << "rate=48000"
                                                << "ffmpeg";
    QTest::newRow("FLAC to WAV") << "flac16" << etWAV << ""
                                 << "ffmpeg";
    QTest::newRow("FLAC, setting off") << "flac16" << etOpus << "off"
                                       << "ffmpeg";
    // flac keeps a FLAC's comments unless given its own, and its pictures always.
    QTest::newRow("tagged FLAC to flac") << "flactagged" << etFLAC << ""
                                         << "flac";
    QTest::newRow("tagged FLAC to flac, tags by the tag tool")
        << "flactagged" << etFLAC << "copytags"
        << "flac";
    QTest::newRow("tagged FLAC to flac, tags by switches")
        << "flactagged" << etFLAC << "copytags,flacswitches"
        << "source";
    // Has the same changes as the row above, which ends in "source"; only the picture makes the
    // difference.
    QTest::newRow("FLAC with a picture to flac")
        << "flacpicture" << etFLAC << "copytags,flacswitches"
        << "flac";
    QTest::newRow("tagged FLAC to opus") << "flactagged" << etOpus << ""
                                         << "source";
    QTest::newRow("FLAC with a picture to ogg") << "flacpicture" << etOgg << ""
                                                << "source";
}

// Applies the row's changes to default settings and a plain entry, builds the job, and reads the
// outcome from the slot's stages.
void TestDecodePlan::route()
{
    QFETCH(QString, source);
    QFETCH(TEncoderType, codec);
    QFETCH(QString, changes);
    QFETCH(QString, route);
    const QString file = m_source.value(source);
    FileJobSettings s = Settings(path("route"), RunMethod::EncodeAudio, codec);
    FileListEntry entry = AudioFileEntry(file);
    // Skipping empty parts matters for rows without changes: an empty string would otherwise yield
    // one empty word and end in QFAIL.
    for (const QString &change : changes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Takes what follows the equals sign: "rate=48000" gives "48000", and a plain word such as
        // "trim" gives an empty text that its branch ignores.
        const QString value = change.section(QLatin1Char('='), 1);
        if (change == QLatin1String("off"))
            s.general.checkDecodingNeeded = false;
        else if (change == QLatin1String("trim"))
            entry.StartMs = 100;
        else if (change == QLatin1String("cue"))
            entry = CueTrackEntry(file, 0, 1000, "01", "One");
        else if (change == QLatin1String("effects"))
            s.effects.enabled = true;
        else if (change == QLatin1String("copytags"))
            s.general.copyTags = true;
        else if (change == QLatin1String("flacswitches"))
            s.codecSettings.flacUseTagTool = false;
        else if (change == QLatin1String("noflac"))
            s.tools = ToolTable::resolve(TestMedia::ProgramDir(), path("no tools"));
        else if (change.startsWith(QLatin1String("rate=")))
            setListItem(s.codecSettings.sampleRate, CodecLists::SampleRates(), value);
        else if (change.startsWith(QLatin1String("depth=")))
            setListItem(s.codecSettings.bitDepth, CodecLists::BitDepths(), value);
        else if (change.startsWith(QLatin1String("channels=")))
            setListItem(s.codecSettings.channels, CodecLists::Channels(), value);
        else
            QFAIL(qPrintable(change));
    }
    // Has to come after the loop, since the options are derived from the codec settings that the
    // changes may just have altered.
    s.decode = DecodeOptionsFor(codec, s.codecSettings, s.customOptions);

    TEncoder slot;
    RunData run;
    RecordingLog log;
    FileJobBuilder(s, {entry}, &log).buildJob(0, 1, slot, run);
    QCOMPARE(routeOf(slot), route);

    // The encoder reads what the route gives it.
    const EncoderStage *encode = nullptr;
    // For the route "source" the comparison above has already shown that the first stage is an
    // encoding one, so the pointer is set when it is used.
    for (int i = 0; i < slot.CommandCount(); ++i) {
        if (slot.stage(i).label == QLatin1String("Encoding"))
            encode = &slot.stage(i);
    }
    // Rows routed through ffmpeg end with the route comparison; the checks here cover the other
    // two routes.
    if (route == QLatin1String("source")) {
        QVERIFY(ToolArguments(*encode).contains(file));
    } else if (route == QLatin1String("flac")) {
        const QStringList args = ToolArguments(slot.stage(0));
        // By default flac gives its output the date of its input, which the second switch
        // prevents. The fifth argument, index 4, is the decoded file that the following checks
        // trace.
        QCOMPARE(args.mid(0, 4), (QStringList{"-d", "--no-preserve-modtime", file, "-o"}));
        QCOMPARE(QFileInfo(args.value(4)).path(), s.tempFolder);
        QCOMPARE(slot.stage(0).executable, s.tools.path(ToolRole::FlacEncoder));
        QVERIFY(ToolArguments(*encode).contains(args.value(4)));
        // Each path in the list ends with a bar. Comparing the whole text shows that the decoded
        // WAV is the only file listed, so the source is not among those to delete.
        QCOMPARE(encode->tempFiles, args.value(4) + QLatin1Char('|'));
    }
}

// A job whose encoder reads the source: the source is never among the files
// deleted after the encode, the check has no decoded WAV to measure, and the
// encoders that copy a FLAC's comments and pictures are told not to.
void TestDecodePlan::encoderReadingTheSourceDeletesNothing()
{
    const QVector<FileListEntry> entries = {AudioFileEntry(m_source["wav16"]),
                                            AudioFileEntry(m_source["flacpicture"])};
    // These three codecs read both sources directly, as the route rows show.
    for (const TEncoderType codec : {etOpus, etOgg, etLAME}) {
        const FileJobSettings s = Settings(path("reads"), RunMethod::EncodeAudio, codec);
        TEncoder slot;
        RunData run;
        RecordingLog log;
        FileJobBuilder builder(s, entries, &log);
        // Both jobs go into one slot and one RunData, so the loop below sees the stages of both
        // and the totals cover two sources.
        builder.buildJob(0, 1, slot, run);
        builder.buildJob(1, 1, slot, run);
        for (int i = 0; i < slot.CommandCount(); ++i) {
            const EncoderStage &stage = slot.stage(i);
            QVERIFY2(!stage.tempFiles.contains(stage.source), qPrintable(stage.tempFiles));
            if (stage.label != QLatin1String("Encoding"))
                continue;
            // The slot mixes both jobs, so the FLAC's encode stage is recognised by its argument.
            const bool readsFlac = ToolArguments(stage).contains(m_source["flacpicture"]);
            // Checks both directions: for opus and ogg the switch is present for the FLAC and
            // absent for the WAV, and for lame it is absent for both.
            QCOMPARE(ToolArguments(stage).contains(QStringLiteral("--discard-comments")),
                     readsFlac && codec != etLAME);
        }
        QCOMPARE(run.jobs.size(), 2);
        QVERIFY(run.jobs.at(0).decodedWav.isEmpty());
        QVERIFY(run.jobs.at(0).tempFiles.isEmpty());
        QCOMPARE(run.jobs.at(0).expectedMs, qint64(1000));
        // Two sources of one second each add up to 2, so this total is in seconds, whereas the
        // expected length above is in milliseconds.
        QCOMPARE(run.totalDuration, qint64(2));
    }
}

QTEST_GUILESS_MAIN(TestDecodePlan)
#include "tst_decodeplan.moc"
