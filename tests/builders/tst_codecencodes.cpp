/*
 * Runs installed encoders on a generated 2 s WAV and probes what they wrote. initTestCase prepares
 * the folder, the source and the tool table that the tests share; runEncode then turns codec
 * settings into one argument string, splits it and starts the tool. The table-driven tests cover
 * single settings and existing outputs, while the last two cover rewriting tags in a finished FLAC
 * and the presets the program ships. A test whose encoder is absent is skipped, and the preset
 * test passes over such presets but needs at least one to encode.
 */
#include "builders/CodecList.h"
#include "builders/CodecSettings.h"
#include "builders/EncoderTemplates.h"
#include "builders/UnitPresets.h"
#include "common/CommandLine.h"
#include "fixtures/CodecFixtures.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// QtTest carries column values in QVariant, so addColumn and QFETCH need the enum registered as a
// metatype.
Q_DECLARE_METATYPE(TEncoderType)

namespace {
// The length of the audio itself: ffprobe reads MusePack's header length
// wrong (a 2 s file shows 1.67 s), so that codec is measured decoded.
double decodedDuration(const QString &path)
{
    if (!path.endsWith(QLatin1String(".mpc")))
        return TestMedia::ProbeDuration(path);
    // The suffix is appended to the full name, so the decoded copy lies beside the .mpc file and
    // cannot replace it.
    const QString wav = path + QStringLiteral(".decoded.wav");
    TestMedia::Run(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                    QStringLiteral("-i"), path, wav});
    return TestMedia::ProbeDuration(wav);
}
} // namespace

// Real encodes with the Debian tools: each argument string is split the way
// the runner splits it and run through QProcess; ffprobe then checks the
// output. The folder name carries a blank, quotes, an apostrophe and
// non-ASCII letters, which must reach every tool unchanged.
class TestCodecEncodes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void encode_data();
    void encode();
    void mergeEncodeOverAnExistingOutput_data();
    void mergeEncodeOverAnExistingOutput();
    void flacclTagPassRewritesTags();
    void shippedPresetsEncode();

private:
    // ran means only that the exit code was 0; whether the output is right is left to the caller's
    // probes. log holds the tool, its arguments and its messages, so a failed check shows the
    // command that was run.
    struct Result {
        bool ran = false;
        QString output;
        QString log;
    };
    Result runEncode(TEncoderType kind, const CodecSettings &settings, const QString &outputPath,
                     const QString &custom, bool overwrite, const QString &tags = QStringLiteral(" "));

    // QTemporaryDir deletes its folder along with the test object, so whatever the tests write has
    // to stay below it.
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_wav;
    ToolTable m_tools;
};

// QtTest calls this once before the other slots. If a check fails here, the remaining tests do not
// run, so they may rely on the source file and the tool table.
void TestCodecEncodes::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_folder = m_dir.filePath(QStringLiteral("in \"q\" it's ü"));
    QVERIFY(QDir().mkpath(m_folder));
    m_wav = m_folder + QStringLiteral("/{0F3C} src.wav");
    QVERIFY(TestMedia::MakeWav(m_wav, 2.0));
    m_tools = ToolTable::resolve(TestMedia::ProgramDir());
}

// Follows the path of a real job for one tool: values and settings become a single string, and
// SplitArguments cuts it into the list for the process. Quoting mistakes in the templates
// therefore show up as wrong file names or switches. The input is the shared source in each call.
TestCodecEncodes::Result TestCodecEncodes::runEncode(TEncoderType kind,
                                                     const CodecSettings &settings,
                                                     const QString &outputPath,
                                                     const QString &custom, bool overwrite,
                                                     const QString &tags)
{
    EncodeValues values;
    values.input = m_wav;
    values.output = outputPath;
    values.custom = custom;
    values.overwrite = overwrite;
    values.tags = tags;
    const QString arguments = EncoderArguments(kind, settings, values);
    const QString tool = m_tools.path(EncoderToolRole(kind));
    const TestMedia::ToolResult run = TestMedia::Run(tool, SplitArguments(arguments), 60000);
    Result result;
    result.ran = run.exitCode == 0;
    result.output = outputPath;
    result.log = tool + QStringLiteral(" ") + arguments + QStringLiteral("\n") + run.output;
    return result;
}

void TestCodecEncodes::encode_data()
{
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("existing"); // the output exists; the policy overwrites
    QTest::addColumn<QString>("codec");

    // The values are streamed in the order of the addColumn calls above; a new column must be
    // added in the same place in both, or QtTest stops on a type mismatch.
    auto row = [](const char *name, TEncoderType kind, const char *settings, const char *custom,
                  const char *extension, bool existing, const char *codec) {
        QTest::newRow(name) << kind << QString::fromLatin1(settings) << QString::fromLatin1(custom)
                            << QString::fromLatin1(extension) << existing
                            << QString::fromLatin1(codec);
    };
    row("ffmpeg aac", etFFMpegAAC, "FAACBitrate=96", "", ".m4a", false, "aac");
    row("ac3 quality", etFFMpegAC3, "", "", ".ac3", false, "ac3");
    row("ac3 cbr dialnorm", etFFMpegAC3, "AftenEncode=1;AftenBitrate=192;aftendlg2=1;AfternDlg=-20",
        "", ".ac3", false, "ac3");
    row("alac m4a", etFFmpegALAC, "", "", ".m4a", false, "alac");
    row("alac m4r", etFFmpegALAC, "", "", ".m4r", false, "alac");
    // ffmpeg picks the container from the extension, and for .aac that is an ADTS stream, which
    // cannot hold ALAC. The row passes only if the arguments name the container themselves.
    row("alac aac", etFFmpegALAC, "", "", ".aac", false, "alac");
    row("aiff", etAIFF, "", "", ".aiff", false, "pcm_s16be");
    row("lame vbr", etLAME, "LameVBR2=4,5", "", ".mp3", false, "mp3");
    row("lame cbr joint id3v2", etLAME, "LAmeEncode=0;LameBit=320;lamechannel=2;LameTag=2",
        "--noreplaygain", ".mp3", false, "mp3");
    // The custom text starts with a blank here and without one in the row before, so both ways of
    // joining it to the other arguments are tried.
    row("lame abr", etLAME, "LAmeEncode=1;LameBit=96", " --noreplaygain", ".mp3", false, "mp3");
    row("mpc", etMPC, "", "", ".mpc", false, "musepack8");
    row("mpc over an existing file", etMPC, "MPC=300", "", ".mpc", true, "musepack8");
    row("ogg quality", etOgg, "OggQuality=2", "", ".ogg", false, "vorbis");
    row("ogg managed", etOgg, "OggEncode=1;OggBitrate=96;OggManaged=1", "", ".ogg", false,
        "vorbis");
    row("ogg limits", etOgg, "OggEncode=1;OggMin=96;OggMax=192", " --resample 44100", ".ogg",
        false, "vorbis");
    row("opus vbr", etOpus, "", "", ".opus", false, "opus");
    row("opus hard cbr", etOpus, "OpusEnc=2;OpusBitrate=64;OpusQuality=0", "", ".opus", false,
        "opus");
    row("flac", etFLAC, "", "", ".flac", false, "flac");
    row("flac best ems verify", etFLAC, "FlacComp=8;FlacEMS=1;flacverify=1", " --no-padding",
        ".flac", false, "flac");
    // Only the encoder is started, on the plain source; lossyWAV does not run. The row checks that
    // flac accepts the arguments built from these settings.
    row("flac lossywav block size", etFLAC, "lossywav=3;lossyextra=1", "", ".flac", false, "flac");
    row("flac over an existing file", etFLAC, "", "", ".flac", true, "flac");
    row("wavpack lossless", etWavPack, "", "", ".wv", false, "wavpack");
    row("wavpack hybrid", etWavPack, "WPMethod=1;WPBitrate=192", "", ".wv", false, "wavpack");
    row("wavpack lossywav block size", etWavPack, "lossywav=3;lossyextra=1;WPExtra=0", "", ".wv",
        false, "wavpack");
    row("wavpack over an existing file", etWavPack, "", "", ".wv", true, "wavpack");
}

void TestCodecEncodes::encode()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, settings);
    QFETCH(QString, custom);
    QFETCH(QString, extension);
    QFETCH(bool, existing);
    QFETCH(QString, codec);

    if (!m_tools.has(EncoderToolRole(kind)))
        QSKIP("the encoder is not installed");
    // The row's name is part of the file name, so rows do not meet each other's outputs, and the
    // quotes and the é test quoting in the output path as well.
    const QString output =
        m_folder + QStringLiteral("/out \"") + QString::fromLatin1(QTest::currentDataTag()) +
        QStringLiteral("\" é") + extension;
    // The three bytes are no audio, so a tool that left the old file in place would fail the codec
    // probe below. The QFile closes at the end of the block, before the encoder opens the path.
    if (existing) {
        QFile old(output);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    // existing is passed on as the overwrite flag, so the tools are told to replace a file just in
    // the rows that put one there.
    const Result result = runEncode(kind, CodecSettingsFromKeys(settings), output, custom, existing);
    QVERIFY2(result.ran, qPrintable(result.log));
    QCOMPARE(TestMedia::ProbeCodec(output), codec);
    const double duration = decodedDuration(output);
    // Lossy codecs work in whole frames and may add padding, so the length is not compared
    // exactly. A length of 1.95 s passes, while the 1.67 s of a misread MusePack header is off by
    // 0.33 and fails.
    QVERIFY2(qAbs(duration - 2.0) < 0.1, qPrintable(QString::number(duration)));

    // The last three characters are the .wv extension, so a name ending in x.wv gives x.wvc.
    if (kind == etWavPack && settings.contains(QLatin1String("WPMethod=1"))) {
        // Hybrid with the correction box checked writes the .wvc beside the output.
        QVERIFY(QFile::exists(output.left(output.size() - 3) + QStringLiteral(".wvc")));
    }
}

// Merge mode writes the final path: over a file that is there when the job is
// built, the tools that would ask (mpcenc waits for an answer even on the
// null device) or refuse (flac, wavpack) replace it.
void TestCodecEncodes::mergeEncodeOverAnExistingOutput_data()
{
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("codec");
    QTest::newRow("mpcenc") << etMPC << "musepack8";
    QTest::newRow("flac") << etFLAC << "flac";
    QTest::newRow("wavpack") << etWavPack << "wavpack";
}

// Unlike encode, this test passes no overwrite flag: the values come from MergeEncodeValues, and
// the tool must still replace the file already at the output path.
void TestCodecEncodes::mergeEncodeOverAnExistingOutput()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, codec);
    if (!m_tools.has(EncoderToolRole(kind)))
        QSKIP("the encoder is not installed");
    const QString output = m_folder + QStringLiteral("/merged \"") +
                           QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral("\"") +
                           CodecExtension(kind, 0);
    QFile old(output);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    // Closing writes the buffered bytes to disk, so the file is complete before the values are
    // built and the encoder starts.
    old.close();
    const EncodeValues values = MergeEncodeValues(m_wav, output, QString(), 0);
    const QString arguments = EncoderArguments(kind, CodecSettings(), values);
    const TestMedia::ToolResult run =
        TestMedia::Run(m_tools.path(EncoderToolRole(kind)), SplitArguments(arguments), 30000);
    QVERIFY2(run.exitCode == 0, qPrintable(arguments + QLatin1Char('\n') + run.output));
    QCOMPARE(TestMedia::ProbeCodec(output), codec);
}

// FLACCL without the tag tool: the FLAC encoder rewrites the finished file
// with the tag switches, in place.
void TestCodecEncodes::flacclTagPassRewritesTags()
{
    if (!m_tools.has(ToolRole::FlacEncoder))
        QSKIP("flac is not installed");
    const QString output = m_folder + QStringLiteral("/pass \"x\".flac");
    // This first encode gets no artist tag, so the one probed at the end can only come from the
    // second pass.
    QVERIFY(runEncode(etFLAC, CodecSettings(), output, QString(), false).ran);

    // The value joins inner quotes, a backslash, a non-ASCII letter and a word that looks like a
    // switch. It must reach flac as one argument, although the --tag=artist= in front of it stands
    // outside the quoted part.
    const QString artist = QStringLiteral("A \"quoted\" \\ ü -name");
    const QString tags = QStringLiteral(" --tag=artist=") + QuoteArg(artist) + QLatin1Char(' ');
    const JobStageValues job{m_wav, QStringLiteral("0"), QStringLiteral("src"), QStringLiteral("2")};
    const EncoderStage stage = FlacclTagPassStage(tags, output, job, QString(), m_tools);
    const TestMedia::ToolResult run =
        TestMedia::Run(stage.executable, SplitArguments(stage.arguments), 60000);
    QVERIFY2(run.exitCode == 0, qPrintable(stage.arguments + QLatin1Char('\n') + run.output));
    QCOMPARE(TestMedia::ProbeTag(output, QStringLiteral("artist")), artist);
    // The pass reads and writes the same path, so the length is checked again to show that the
    // audio outlived the rewrite.
    QVERIFY(qAbs(TestMedia::ProbeDuration(output) - 2.0) < 0.1);
}

// Each shipped preset whose tool Debian has produces its codec.
void TestCodecEncodes::shippedPresetsEncode()
{
    const QVector<TPreset> presets = LoadPresets(TestMedia::ProgramDir());
    QVERIFY(!presets.isEmpty());
    // The map is also the filter: a preset whose encoder is not listed here is passed over, so a
    // further codec needs an entry before its presets are tested.
    const QMap<TEncoderType, QString> codecs = {
        {etLAME, QStringLiteral("mp3")},   {etOgg, QStringLiteral("vorbis")},
        {etOpus, QStringLiteral("opus")},  {etFLAC, QStringLiteral("flac")},
        {etFFmpegALAC, QStringLiteral("alac")}, {etWavPack, QStringLiteral("wavpack")},
    };
    int encoded = 0;
    for (const TPreset &preset : presets) {
        // The settings are made anew for each preset, so values from one cannot leak into the
        // next.
        CodecSettings settings;
        TEncoderType kind;
        // ApplyPreset fills settings and returns the codec's list index, which is then turned into
        // the kind. kind has no value before that, and QVERIFY leaves the test if the index is
        // unknown, so it is not read unset.
        QVERIFY(KindForCodecIndex(ApplyPreset(preset, settings), &kind));
        const ToolRole role = EncoderToolRole(kind);
        if (!codecs.contains(kind) || !ToolSpecFor(role).standIn.isEmpty() || !m_tools.has(role))
            continue;
        // The preset's name makes the file name, so two presets of one codec must not share a
        // name, or they would write to the same file.
        const QString output =
            m_folder + QStringLiteral("/preset ") + preset.name + CodecExtension(kind, 0);
        const Result result = runEncode(kind, settings, output, QString(), false);
        QVERIFY2(result.ran, qPrintable(result.log));
        QCOMPARE(TestMedia::ProbeCodec(output), codecs.value(kind));
        ++encoded;
    }
    // Without this count the test would pass on a machine where the loop skipped all the presets.
    QVERIFY(encoded > 0);
}

// The guiless main creates a QCoreApplication, so the tests need no display. The .moc file is
// included after it because the Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TestCodecEncodes)
#include "tst_codecencodes.moc"
