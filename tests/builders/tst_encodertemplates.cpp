/*
 * Pins down the exact command lines, stage records, file extensions and follow-up tools that the
 * builder functions yield for a codec and its settings. Most tests are table driven: a data
 * function fills rows, and its partner turns the settings text into CodecSettings, calls the
 * builder and compares the result with the row. The argument tests fix the strings byte for byte,
 * and the stage tests then need only check that a stage carries the same string plus the right
 * tool, duration and job values. Paths are checked separately by splitting a built string back
 * into arguments. The tests compare text and records and start no encoder themselves.
 */
#include "app/GeneralSettings.h"
#include "builders/CodecList.h"
#include "builders/CodecSettings.h"
#include "builders/EncoderTemplates.h"
#include "common/CommandLine.h"
#include "fixtures/CodecFixtures.h"
#include "fixtures/TestMedia.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Qt's metatype system must know both enums before they can serve as column types in addColumn and
// QFETCH. The macro has to stand at global scope and ahead of the first such use.
Q_DECLARE_METATYPE(TEncoderType)
Q_DECLARE_METATYPE(ToolRole)

namespace {
// This path is only text for the command strings; no test here creates or opens the file.
const QString In = QStringLiteral("/tmp/w/in.wav");

// Builds the output path from the extension the codec itself reports, with 0 as the AAC extension
// index. For etFDKAAC that gives "/out/o.m4a", so a changed default extension shows up as a
// mismatch in the argument strings too.
QString outFor(TEncoderType kind)
{
    return QStringLiteral("/out/o") + CodecExtension(kind, 0);
}
} // namespace

// Holds no data members, so each test builds its own settings and values and none depends on
// another having run. The one piece of process-wide state touched here is Qt's default locale,
// which decimalCommaReachesToolsAsDot() changes and puts back.
class TestEncoderTemplates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name plus "_data", calls the data slot first
    // and then runs the test once per row. Renaming one of a pair without the other leaves the
    // test without its table.
    void arguments_data();
    void arguments();
    void pathsComeBackWhole_data();
    void pathsComeBackWhole();
    void alacContainerByExtension_data();
    void alacContainerByExtension();
    void mergeMode_data();
    void mergeMode();
    void decimalCommaReachesToolsAsDot();
    void encodeStageRecord_data();
    void encodeStageRecord();
    void flacclTagPass();
    void lossyWavApplies_data();
    void lossyWavApplies();
    void lossyWavStage_data();
    void lossyWavStage();
    void extensions_data();
    void extensions();
    void followingStages_data();
    void followingStages();
};

// Every codec under representative settings. Columns: the codec, the stored
// settings that differ from the defaults, the custom options, the tag switches,
// whether the existing-file policy is "Overwrite it", and the exact string.
void TestEncoderTemplates::arguments_data()
{
    // QFETCH finds columns by these names, and the values streamed into a row must follow this
    // order and these types. A mismatch is reported when the test runs, not when it is compiled.
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("expected");

    // Stands for "no tag switches" and is one blank rather than an empty string.
    // MergeEncodeValues() gives the same value, and the expected strings count that blank wherever
    // a codec puts its tags, so replacing it with "" would shift the spacing.
    const QString blank = QStringLiteral(" ");
    // Takes the texts as plain literals and converts them to QString, which keeps a table row
    // close to the command line it describes.
    auto row = [&](const char *name, TEncoderType kind, const char *settings, const char *custom,
                   const QString &tags, bool overwrite, const char *expected) {
        QTest::newRow(name) << kind << QString::fromUtf8(settings) << QString::fromUtf8(custom)
                            << tags << overwrite << QString::fromUtf8(expected);
    };

    // FDK AAC
    row("fdk cbr default", etFDKAAC, "", "", blank, false,
        "  -m 0 -b 128 -p 2 -G 0 --moov-before-mdat --ignorelength   \"/tmp/w/in.wav\" -o \"/out/o.m4a\"");
    // Method 1 sends the VBR level in "-m", so the stored bitrate of 256 leaves no "-b" behind.
    // The profile is stored as an index, not as the tool's number: 2 becomes "-p 29" here, 7
    // becomes "-p 156" in the next row, and the default gives "-p 2".
    row("fdk vbr ignores bitrate", etFDKAAC,
        "DFKMethod=1;FDKVBR=5;FDKBitrate=256;FDKProfile=2;FDKGapp=2", "-a 1", blank, false,
        "  -m 5 -p 29 -G 2 --moov-before-mdat --ignorelength  -a 1 \"/tmp/w/in.wav\" -o \"/out/o.m4a\"");
    row("fdk mpeg-2 he v2", etFDKAAC, "FDKProfile=7;FDKGapp=1", "", blank, false,
        "  -m 0 -b 128 -p 156 -G 1 --moov-before-mdat --ignorelength   \"/tmp/w/in.wav\" -o \"/out/o.m4a\"");
    // FFMpeg AAC
    row("ffmpeg aac 256", etFFMpegAAC, "FAACBitrate=256", "", blank, false,
        "  -y -i \"/tmp/w/in.wav\"  -b:a 256000  \"/out/o.m4a\"");
    // Custom options go after the bitrate and before the output path. ffmpeg applies options to
    // the next file named on the line, so behind the output they would no longer affect it.
    row("ffmpeg aac custom", etFFMpegAAC, "", "-aac_coder fast", blank, false,
        "  -y -i \"/tmp/w/in.wav\"  -b:a 128000 -aac_coder fast \"/out/o.m4a\"");
    // Fraunhofer AAC
    row("fhg cbr profile he", etFHGAAC, "FHGBitrate=192;FHGProfile=2", "", blank, false,
        "  --cbr 192 --profile he  \"/tmp/w/in.wav\" \"/out/o.m4a\"");
    row("fhg cbr auto", etFHGAAC, "", "", blank, false,
        "  --cbr 128 --profile auto  \"/tmp/w/in.wav\" \"/out/o.m4a\"");
    // The profile switch belongs to the CBR form alone: the stored profile 3 has no effect once
    // FHGEncode=1 selects VBR.
    row("fhg vbr has no profile", etFHGAAC, "FHGEncode=1;FHGQuality=4;FHGProfile=3", "", blank,
        false, "  --vbr 4  \"/tmp/w/in.wav\" \"/out/o.m4a\"");
    // Nero AAC
    row("nero quality", etNeroAAC, "", "", blank, false,
        "  -q 0.5  -if \"/tmp/w/in.wav\" -of \"/out/o.m4a\"");
    // Quality is stored in hundredths, so 35 is written as 0.35. The default prints as 0.5,
    // without a trailing zero, unlike the two fixed decimals of the MusePack rows.
    row("nero quality 35", etNeroAAC, "NeroQuality2=35;NeroProfile=2", "", blank, false,
        "  -q 0.35 -he  -if \"/tmp/w/in.wav\" -of \"/out/o.m4a\"");
    // The stored bitrate is in thousands and this tool takes bits per second, so 160 becomes
    // 160000. The ffmpeg rows scale the same way, while the FDK, Fraunhofer and QAAC rows pass the
    // stored number on as it is.
    row("nero bitrate lc", etNeroAAC, "NeroEncode=1;NeroBitrate=160;NeroProfile=1", "", blank,
        false, "  -br 160000 -lc  -if \"/tmp/w/in.wav\" -of \"/out/o.m4a\"");
    row("nero cbr hev2", etNeroAAC, "NeroEncode=2;NeroBitrate=96;NeroProfile=3", "", blank, false,
        "  -cbr 96000 -hev2  -if \"/tmp/w/in.wav\" -of \"/out/o.m4a\"");
    // QAAC
    row("qaac abr", etQAAC, "", "", blank, false,
        " --abr 128   --ignorelength --rate keep \"/tmp/w/in.wav\" -o \"/out/o.m4a\"");
    row("qaac tvbr no delay", etQAAC, "QaacEncode=1;QaacQuality=100;QaacND=1", "", blank, false,
        " --tvbr 100 --no-delay   --ignorelength --rate keep \"/tmp/w/in.wav\" -o \"/out/o.m4a\"");
    // Custom options come before the fixed "--ignorelength --rate keep" part, after the mode and
    // the HE switch.
    row("qaac cvbr he", etQAAC, "QaacEncode=2;QaacBitrate=64;QaacHE=1", "--threading", blank,
        false,
        " --cvbr 64 --he --threading  --ignorelength --rate keep \"/tmp/w/in.wav\" -o \"/out/o.m4a\"");
    row("qaac cbr", etQAAC, "QaacEncode=3;QaacBitrate=256", "", blank, false,
        " --cbr 256   --ignorelength --rate keep \"/tmp/w/in.wav\" -o \"/out/o.m4a\"");
    // FFMpeg AC3
    row("ac3 quality", etFFMpegAC3, "", "", blank, false,
        " -y -i \"/tmp/w/in.wav\"  -q:a 240  -acodec ac3 \"/out/o.ac3\"");
    // The dialnorm value is sent only when its own switch, aftendlg2, is set. The last AC3 row
    // stores the same -20 without that switch and gets the plain quality command.
    row("ac3 cbr dialnorm", etFFMpegAC3, "AftenEncode=1;AftenBitrate=448;aftendlg2=1;AfternDlg=-20",
        "", blank, false,
        " -y -i \"/tmp/w/in.wav\"  -b:a 448000 -dialnorm -20  -acodec ac3 \"/out/o.ac3\"");
    // The custom text already starts with a blank and the expected string has just two in front of
    // "-ac", so that leading blank is passed on unchanged.
    row("ac3 custom with a leading blank", etFFMpegAC3, "", " -ac 2", blank, false,
        " -y -i \"/tmp/w/in.wav\"  -q:a 240  -ac 2 -acodec ac3 \"/out/o.ac3\"");
    row("ac3 dialnorm value without its box", etFFMpegAC3, "AfternDlg=-20", "", blank, false,
        " -y -i \"/tmp/w/in.wav\"  -q:a 240  -acodec ac3 \"/out/o.ac3\"");
    // LAME
    row("lame vbr default", etLAME, "", "", blank, false,
        " -V 2  --nohist  -q 3   \"/tmp/w/in.wav\" -o \"/out/o.mp3\"");
    // A settings text may hold a decimal comma, but the tool must get a dot: "2,5" goes out as "-V
    // 2.5".
    row("lame vbr comma", etLAME, "LameVBR2=2,5;LameQ=0", "", blank, false,
        " -V 2.5  --nohist  -q 0   \"/tmp/w/in.wav\" -o \"/out/o.mp3\"");
    // LAmeEncode picks the mode, 0 for CBR and 1 for ABR, with VBR as the default. LameTag 1 and 2
    // give "--id3v1-only" and "--id3v2-only", and lamechannel 2 and 5 give "-m j" and "-m m"; left
    // at their defaults, neither adds a switch.
    row("lame cbr id3v2 joint", etLAME, "LAmeEncode=0;LameBit=320;LameTag=2;lamechannel=2",
        "--noreplaygain", blank, false,
        " --cbr -b 320  --nohist  -q 3 --id3v2-only  -m j  --noreplaygain  \"/tmp/w/in.wav\" -o \"/out/o.mp3\"");
    row("lame abr id3v1 mono", etLAME, "LAmeEncode=1;LameBit=192;LameTag=1;lamechannel=5", "",
        blank, false,
        " --abr 192  --nohist  -q 3 --id3v1-only  -m m    \"/tmp/w/in.wav\" -o \"/out/o.mp3\"");
    row("lame has no overwrite switch", etLAME, "", " --noreplaygain", blank, true,
        " -V 2  --nohist  -q 3  --noreplaygain  \"/tmp/w/in.wav\" -o \"/out/o.mp3\"");
    // Tags stand right behind the mode here, ahead of "--nohist", whereas the MusePack, Opus and
    // FLAC rows with tags show them after the custom options.
    row("lame tags after mode", etLAME, "", "", QStringLiteral(" --tt \"T\""), false,
        " -V 2 --tt \"T\" --nohist  -q 3   \"/tmp/w/in.wav\" -o \"/out/o.mp3\"");
    // MusePack (the Debian build takes no --unicode)
    row("mpc default", etMPC, "", "", blank, false,
        " --quality 5.00    \"/tmp/w/in.wav\" \"/out/o.mpc\"");
    // Quality is kept as a whole number of hundredths and printed with two decimals: 725 gives
    // 7.25, 1000 gives 10.00 and the default gives 5.00.
    row("mpc overwrite", etMPC, "MPC=725", "", blank, true,
        " --quality 7.25  --overwrite    \"/tmp/w/in.wav\" \"/out/o.mpc\"");
    row("mpc custom and tags", etMPC, "MPC=1000", "--verbose",
        QStringLiteral(" --ape2 --artist \"A\""), false,
        " --quality 10.00  --verbose --ape2 --artist \"A\" \"/tmp/w/in.wav\" \"/out/o.mpc\"");
    // Ogg Vorbis
    row("ogg quality", etOgg, "", "", blank, false,
        " -q 6    \"/tmp/w/in.wav\" -o \"/out/o.ogg\"");
    row("ogg managed", etOgg, "OggEncode=1;OggBitrate=192;OggManaged=1", "", blank, false,
        " -b 192 --managed     \"/tmp/w/in.wav\" -o \"/out/o.ogg\"");
    // No bitrate is stored in this row, so "-b 128" is the default showing through; settings that
    // are not listed keep their defaults. The limits add "-m" and "-M" without bringing in
    // "--managed", which needs OggManaged.
    row("ogg limits", etOgg, "OggEncode=1;OggMin=96;OggMax=192", " --resample 44100", blank,
        false, " -b 128 -m 96 -M 192  --resample 44100   \"/tmp/w/in.wav\" -o \"/out/o.ogg\"");
    // Opus
    row("opus vbr empty custom keeps its blank", etOpus, "", "", blank, false,
        " --vbr  --comp 8 --bitrate 128   \"/tmp/w/in.wav\" \"/out/o.opus\"");
    row("opus cvbr", etOpus, "OpusEnc=1;OpusBitrate=96", "", blank, false,
        " --cvbr  --comp 8 --bitrate 96   \"/tmp/w/in.wav\" \"/out/o.opus\"");
    row("opus has no overwrite switch", etOpus, "", "", blank, true,
        " --vbr  --comp 8 --bitrate 128   \"/tmp/w/in.wav\" \"/out/o.opus\"");
    row("opus tags after custom", etOpus, "", "--downmix-mono",
        QStringLiteral(" --artist \"A\""), false,
        " --vbr  --comp 8 --bitrate 128 --downmix-mono --artist \"A\" \"/tmp/w/in.wav\" \"/out/o.opus\"");
    // OpusEnc selects one of three modes: the default gives "--vbr", 1 gives "--cvbr" and 2 gives
    // "--hard-cbr". The bitrate is sent in all three.
    row("opus hard cbr", etOpus, "OpusEnc=2;OpusBitrate=64;OpusQuality=10", "--framesize 20",
        blank, false,
        " --hard-cbr  --comp 10 --bitrate 64 --framesize 20  \"/tmp/w/in.wav\" \"/out/o.opus\"");
    // WMA
    row("wma bitrate standard", etWMA, "", "", blank, false,
        " --bitrate 128 --codec std    \"/tmp/w/in.wav\" \"/out/o.wma\"");
    // WMAQaulity is an index and not the tool's value: 4 becomes "--quality 90". WMACodec is
    // mapped to a word, with "std" by default, 1 for "pro", 2 for "lsl" and 3 for "voice".
    row("wma quality professional", etWMA, "WMAMethod=0;WMAQaulity=4;WMACodec=1", "", blank, false,
        " --quality 90 --codec pro    \"/tmp/w/in.wav\" \"/out/o.wma\"");
    row("wma lossless", etWMA, "WMACodec=2", "", blank, false,
        " --bitrate 128 --codec lsl    \"/tmp/w/in.wav\" \"/out/o.wma\"");
    row("wma voice", etWMA, "WMABitrate=32;WMACodec=3", "", blank, false,
        " --bitrate 32 --codec voice    \"/tmp/w/in.wav\" \"/out/o.wma\"");
    // dcaenc
    row("dcaenc default", etDCA, "", "", blank, false,
        "  -i \"/tmp/w/in.wav\" -o \"/out/o.dts\" -b 1504");
    // Custom options come first and the bitrate last, so the two paths sit in the middle of this
    // command.
    row("dcaenc custom", etDCA, "DCABitrate=768", "-l", blank, false,
        " -l -i \"/tmp/w/in.wav\" -o \"/out/o.dts\" -b 768");
    // Apple Lossless
    row("alac m4a", etFFmpegALAC, "", "", blank, false,
        " -y -i \"/tmp/w/in.wav\" -c:a alac -vn \"/out/o.m4a\"   ");
    // FLAC
    row("flac default", etFLAC, "", "", blank, false,
        " -5   \"/tmp/w/in.wav\" -o \"/out/o.flac\"");
    row("flac best ems verify overwrite", etFLAC, "FlacComp=8;FlacEMS=1;flacverify=1",
        "--no-padding", blank, true,
        " -8 -e  -f --verify --no-padding   \"/tmp/w/in.wav\" -o \"/out/o.flac\"");
    row("flac custom runs into the switch", etFLAC, "", "-V", blank, false,
        " -5-V   \"/tmp/w/in.wav\" -o \"/out/o.flac\"");
    row("flac custom with a leading blank", etFLAC, "", " -V", blank, false,
        " -5 -V   \"/tmp/w/in.wav\" -o \"/out/o.flac\"");
    row("flac tags after custom", etFLAC, "", "-V", QStringLiteral(" --tag=artist=\"A\" "),
        false, " -5-V --tag=artist=\"A\"   \"/tmp/w/in.wav\" -o \"/out/o.flac\"");
    // The block size options need both settings, a lossyWAV quality and lossyextra. The next two
    // rows set one of them each and must give the plain " -5" command, matching
    // LossyWavEncoderOptions().
    row("flac lossywav block size", etFLAC, "lossywav=3;lossyextra=1", "", blank, false,
        " -5 -b 512 --keep-foreign-metadata    \"/tmp/w/in.wav\" -o \"/out/o.flac\"");
    row("flac lossywav without extra options", etFLAC, "lossywav=3", "", blank, false,
        " -5   \"/tmp/w/in.wav\" -o \"/out/o.flac\"");
    row("flac extra options without lossywav", etFLAC, "lossyextra=1", "", blank, false,
        " -5   \"/tmp/w/in.wav\" -o \"/out/o.flac\"");
    // FLACCL
    row("flaccl default", etFLACCL, "", "", blank, false,
        "  -7 \"/tmp/w/in.wav\" -o \"/out/o.flac\"");
    row("flaccl 11 custom", etFLACCL, "flaccllvl=11", "--gpu 1", blank, false,
        " --gpu 1 -11 \"/tmp/w/in.wav\" -o \"/out/o.flac\"");
    // Monkey's Audio
    row("ape normal", etAPE, "", "", blank, false,
        "  \"/tmp/w/in.wav\" \"/out/o.ape\"  -c2000 ");
    // The stored level is an index from 0 that becomes a multiple of a thousand: 0 gives "-c1000"
    // and 4 gives "-c5000". The level and the custom options follow the paths in this command.
    row("ape insane custom", etAPE, "MAC=4", "-t 2", blank, false,
        "  \"/tmp/w/in.wav\" \"/out/o.ape\"  -c5000 -t 2");
    row("ape fast", etAPE, "MAC=0", "", blank, false,
        "  \"/tmp/w/in.wav\" \"/out/o.ape\"  -c1000 ");
    // TAK
    row("tak default", etTAK, "", "", blank, false,
        "\" \" -e -p4   \"/tmp/w/in.wav\" \"/out/o.tak\" ");
    row("tak preset 2 none overwrite", etTAK, "takpreset=2", "", blank, true,
        "\" \" -e -p2 -overwrite   \"/tmp/w/in.wav\" \"/out/o.tak\" ");
    // Preset and level join into one switch: preset 3 with level 2 gives "-p3m", preset 0 with
    // level 1 gives "-p0e", and the default level adds no letter, as in "-p4". "-fsl512" comes
    // from the same pair of lossyWAV settings that sets the FLAC block size.
    row("tak 3 max md5 verify lossy", etTAK,
        "takpreset=3;level=2;md5=1;verify=1;lossywav=1;lossyextra=1", "", blank, false,
        "\" \" -e -p3m  -fsl512  -md5  -v    \"/tmp/w/in.wav\" \"/out/o.tak\" ");
    row("tak extra", etTAK, "takpreset=0;level=1", "-tn2", blank, false,
        "\" \" -e -p0e  -tn2  \"/tmp/w/in.wav\" \"/out/o.tak\" ");
    // TTA
    row("tta", etTTA, "", "", blank, false, "   -e \"/tmp/w/in.wav\" -o \"/out/o.tta\" ");
    row("tta custom", etTTA, "", "-x", blank, false,
        " -x  -e \"/tmp/w/in.wav\" -o \"/out/o.tta\" ");
    // WavPack (the Debian build takes the output after -o)
    row("wavpack lossless", etWavPack, "", "", blank, false,
        "  -h  -x    \"/tmp/w/in.wav\" -o \"/out/o.wv\"");
    // Hybrid mode adds "-c" for a correction file unless WPCorrect=0, as the next row shows. "-x"
    // is on by default and goes away with WPExtra=0.
    row("wavpack hybrid correction overwrite", etWavPack, "WPMethod=1;WPBitrate=320;WPExtra=0", "",
        blank, true, " -b320 -c  -h  -y    \"/tmp/w/in.wav\" -o \"/out/o.wv\"");
    row("wavpack hybrid without correction file", etWavPack, "WPMethod=1;WPCorrect=0", "",
        blank, false, " -b256 -h  -x    \"/tmp/w/in.wav\" -o \"/out/o.wv\"");
    // The block size switches depend on the lossyWAV settings alone, so they remain in hybrid mode
    // even though LossyWavApplies() is false there. The "wavpack hybrid" row of
    // lossyWavApplies_data() holds the same pair of answers.
    row("wavpack hybrid keeps the lossywav block size", etWavPack,
        "WPMethod=1;WPCorrect=0;lossywav=3;lossyextra=1", "", blank, false,
        " -b256 -h  -x  --blocksize=512 --merge-blocks    \"/tmp/w/in.wav\" -o \"/out/o.wv\"");
    row("wavpack lossless custom", etWavPack, "WPExtra=0", "-m", blank, false,
        "  -h  -m  \"/tmp/w/in.wav\" -o \"/out/o.wv\"");
    // AIFF
    row("aiff empty custom keeps its blank", etAIFF, "", "", blank, false,
        " -y -i \"/tmp/w/in.wav\" -f aiff    \"/out/o.aiff\"");
    row("aiff custom", etAIFF, "", "-write_id3v2 1", blank, false,
        " -y -i \"/tmp/w/in.wav\" -f aiff -write_id3v2 1   \"/out/o.aiff\"");
    // WAV: the decode stage writes the output.
    row("wav has no encode stage", etWAV, "", "-acodec pcm_s24le", blank, false, "");
}

// Builds the values by hand instead of through MergeEncodeValues(), so the tag text and the
// overwrite flag come straight from the row and the disk plays no part.
void TestEncoderTemplates::arguments()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, settings);
    QFETCH(QString, custom);
    QFETCH(QString, tags);
    QFETCH(bool, overwrite);
    QFETCH(QString, expected);

    EncodeValues values;
    values.input = In;
    values.output = outFor(kind);
    values.tags = tags;
    values.custom = custom;
    values.overwrite = overwrite;
    // The comparison is exact, runs of blanks included, so even a spacing change in a template
    // needs its row updated.
    QCOMPARE(EncoderArguments(kind, CodecSettingsFromKeys(settings), values), expected);
    // Ties the two functions together: a codec has an encode stage exactly when its expected
    // command is not empty. The WAV row is the one that covers the false case.
    QCOMPARE(HasEncodeStage(kind), !expected.isEmpty());
}

// Whatever a file name holds, the runner's split gives each path back as one
// argument, byte for byte.
void TestEncoderTemplates::pathsComeBackWhole_data()
{
    QTest::addColumn<TEncoderType>("kind");
    // Rows come from the codec list itself, so a codec added there is tested without an edit here.
    // Codecs without an encode stage have no command to split and are left out.
    for (const CodecListEntry &entry : CodecListEntries()) {
        if (HasEncodeStage(entry.kind))
            QTest::newRow(qPrintable(entry.captionName)) << entry.kind;
    }
}

void TestEncoderTemplates::pathsComeBackWhole()
{
    QFETCH(TEncoderType, kind);
    EncodeValues values;
    // Puts together what could break quoting: blanks, double quotes, backslashes before a letter
    // and before a slash, a dash at the start of a name and letters outside ASCII. The output path
    // adds an apostrophe and a backslash right before the extension.
    values.input = QStringLiteral("/tmp/a \"quoted\" \\dir\\/-dash ünï.wav");
    values.output = QStringLiteral("/out/it's a \"name\" \\") + CodecExtension(kind, 0);
    const QStringList argv = SplitArguments(EncoderArguments(kind, CodecSettings(), values));
    // contains() matches whole list elements, so a path split in two or left with an extra quote
    // or backslash fails. On failure the arguments are shown joined with "|", which makes wrong
    // split points visible.
    QVERIFY2(argv.contains(values.input), qPrintable(argv.join(QLatin1Char('|'))));
    QVERIFY2(argv.contains(values.output), qPrintable(argv.join(QLatin1Char('|'))));
}

// ffmpeg writes ALAC into every MP4 family extension but ".m4r" (no muxer of
// that name) and ".aac" (ADTS): those two name the iPod muxer.
void TestEncoderTemplates::alacContainerByExtension_data()
{
    QTest::addColumn<int>("aacExtension");
    QTest::addColumn<bool>("ipod");
    // The position in this list is the same index that CodecExtension() takes, so an extension
    // added to the list gets a row of its own. A new one that also needs the muxer named has to be
    // added to the condition below.
    const QStringList &items = GeneralSettingsLists::AacExtensions();
    for (int i = 0; i < items.size(); ++i) {
        const bool ipod = items.at(i) == QLatin1String("M4R") || items.at(i) == QLatin1String("AAC");
        QTest::newRow(qPrintable(items.at(i))) << i << ipod;
    }
}

void TestEncoderTemplates::alacContainerByExtension()
{
    QFETCH(int, aacExtension);
    QFETCH(bool, ipod);
    EncodeValues values;
    values.input = In;
    // The choice of muxer has to follow from the output path, since the index itself is not passed
    // to EncoderArguments(). Index 4 gives ".m4r" and so expects "-f ipod ", while index 1 gives
    // ".m4b" and expects nothing extra.
    values.output = QStringLiteral("/out/o") + CodecExtension(etFFmpegALAC, aacExtension);
    const QString expected = QStringLiteral(" -y -i \"/tmp/w/in.wav\" -c:a alac -vn ") +
                             (ipod ? QStringLiteral("-f ipod ") : QString()) +
                             QuoteArg(values.output) + QStringLiteral("   ");
    QCOMPARE(EncoderArguments(etFFmpegALAC, CodecSettings(), values), expected);
}

// Merge mode: the encoder writes the final path itself, with no tag switches;
// where that path exists (or the policy overwrites), each tool that would
// refuse or ask gets its overwrite switch. The string keeps "%OUT%" for the
// quoted output path.
void TestEncoderTemplates::mergeMode_data()
{
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<int>("policy");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("expected");
    // Policy numbers as MergeEncodeValues() takes them. With 0 the overwrite switch depends on
    // whether the output exists; with 2 it is added even for a new output.
    const int index = 0, overwrite = 2;
    // The same settings in arguments_data() give "--ignorelength"; in merge mode that switch must
    // be gone.
    QTest::newRow("fdk without the length switch")
        << etFDKAAC << index << false
        << "  -m 0 -b 128 -p 2 -G 0 --moov-before-mdat   \"/tmp/w/merge.wav\" -o %OUT%";
    QTest::newRow("mpc, policy overwrites")
        << etMPC << overwrite << false
        << " --quality 5.00  --overwrite    \"/tmp/w/merge.wav\" %OUT%";
    QTest::newRow("mpc, the output exists")
        << etMPC << index << true << " --quality 5.00  --overwrite    \"/tmp/w/merge.wav\" %OUT%";
    QTest::newRow("mpc, a new output") << etMPC << index << false
                                       << " --quality 5.00    \"/tmp/w/merge.wav\" %OUT%";
    QTest::newRow("flac, the output exists")
        << etFLAC << index << true << " -5 -f   \"/tmp/w/merge.wav\" -o %OUT%";
    QTest::newRow("wavpack, the output exists")
        << etWavPack << index << true << "  -h  -x  -y    \"/tmp/w/merge.wav\" -o %OUT%";
    QTest::newRow("tak, policy overwrites")
        << etTAK << overwrite << false
        << "\" \" -e -p4 -overwrite   \"/tmp/w/merge.wav\" %OUT% ";
    // LAME gets no overwrite switch even though the output exists, just as in the plain argument
    // rows.
    QTest::newRow("lame, the output exists")
        << etLAME << index << true << " -V 2  --nohist  -q 3   \"/tmp/w/merge.wav\" -o %OUT%";
}

void TestEncoderTemplates::mergeMode()
{
    QFETCH(TEncoderType, kind);
    QFETCH(int, policy);
    QFETCH(bool, exists);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // The folder name is random, which is why the rows carry "%OUT%" instead of a path. The quotes
    // in the file name make sure the quoting of the output is tested as well.
    const QString output = dir.filePath(QStringLiteral("merged \"all\"")) + CodecExtension(kind, 0);
    // The row's flag is not passed to the builders, so a real file has to be in place before they
    // are called. Opening for writing creates it, an empty one is enough, and it is closed at the
    // end of this block.
    if (exists) {
        QFile file(output);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const EncodeValues values =
        MergeEncodeValues(QStringLiteral("/tmp/w/merge.wav"), output, QString(), policy);
    QVERIFY(values.mergeMode);
    QCOMPARE(values.tags, QStringLiteral(" "));
    // replace() edits the local copy of the row's text, so the table itself stays as it was.
    QCOMPARE(EncoderArguments(kind, CodecSettings(), values),
             expected.replace(QStringLiteral("%OUT%"), QuoteArg(output)));
}

// The edits show reals with the locale's separator; the tools run under a C
// numeric locale and read "7,25" as 7.
void TestEncoderTemplates::decimalCommaReachesToolsAsDot()
{
    // A default-constructed QLocale is a copy of the current default, kept here so that it can be
    // put back below.
    const QLocale previous;
    // The switch comes before the setters, so that any text they format already has the decimal
    // comma this test is about.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CodecSettings settings;
    // Both setters take hundredths: 725 must reach the tool as 7.25 and 250 as 2.5.
    settings.setMpcQualityBar(725);
    settings.setLameVbrBar(250);
    EncodeValues values;
    values.input = In;
    values.output = QStringLiteral("/out/o.mpc");
    const QString mpc = EncoderArguments(etMPC, settings, values);
    const QString lame = EncoderArguments(etLAME, settings, values);
    // Restored before the checks, because a failing QVERIFY2 returns at once and would leave the
    // German locale in force for the tests that follow.
    QLocale::setDefault(previous);
    // The blank after the number is part of the check: it proves that the number ends there. Only
    // the start of each string is compared, so the ".mpc" output path does no harm to the LAME
    // command.
    QVERIFY2(mpc.startsWith(QStringLiteral(" --quality 7.25 ")), qPrintable(mpc));
    QVERIFY2(lame.startsWith(QStringLiteral(" -V 2.5 ")), qPrintable(lame));
}

// The stage record: label, tool, kind, duration by codec, the job's values and
// its temporary files.
void TestEncoderTemplates::encodeStageRecord_data()
{
    // The duration column is either the job's own "17" or a fixed "1", depending on the codec. WAV
    // has no row because it has no encode stage.
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<ToolRole>("role");
    QTest::addColumn<QString>("duration");
    QTest::newRow("fdk") << etFDKAAC << ToolRole::FdkAacEncoder << "1";
    QTest::newRow("ffmpeg aac") << etFFMpegAAC << ToolRole::DecoderTool << "17";
    QTest::newRow("fhg") << etFHGAAC << ToolRole::FhgAacEncoder << "1";
    QTest::newRow("nero") << etNeroAAC << ToolRole::NeroAacEncoder << "17";
    QTest::newRow("qaac") << etQAAC << ToolRole::QaacEncoder << "1";
    QTest::newRow("ac3") << etFFMpegAC3 << ToolRole::DecoderTool << "17";
    QTest::newRow("lame") << etLAME << ToolRole::LameEncoder << "1";
    QTest::newRow("mpc") << etMPC << ToolRole::MusePackEncoder << "1";
    QTest::newRow("ogg") << etOgg << ToolRole::OggVorbisEncoder << "1";
    QTest::newRow("opus") << etOpus << ToolRole::OpusEncoder << "17";
    QTest::newRow("wma") << etWMA << ToolRole::WmaEncoder << "1";
    QTest::newRow("dcaenc") << etDCA << ToolRole::DtsEncoder << "17";
    // ALAC runs through the same tool role as the other ffmpeg codecs but reports "1", while AAC,
    // AC3 and AIFF through that tool report the job's duration.
    QTest::newRow("alac") << etFFmpegALAC << ToolRole::DecoderTool << "1";
    QTest::newRow("flac") << etFLAC << ToolRole::FlacEncoder << "1";
    QTest::newRow("flaccl") << etFLACCL << ToolRole::FlacClEncoder << "17";
    QTest::newRow("ape") << etAPE << ToolRole::MonkeysAudioEncoder << "1";
    QTest::newRow("tak") << etTAK << ToolRole::TakEncoder << "1";
    QTest::newRow("tta") << etTTA << ToolRole::TtaEncoder << "1";
    QTest::newRow("wavpack") << etWavPack << ToolRole::WavPackEncoder << "1";
    QTest::newRow("aiff") << etAIFF << ToolRole::DecoderTool << "17";
}

void TestEncoderTemplates::encodeStageRecord()
{
    QFETCH(TEncoderType, kind);
    QFETCH(ToolRole, role);
    QFETCH(QString, duration);

    // The executable is checked against the path the table gives for the expected role, so no tool
    // location is written into the rows.
    const ToolTable tools = ToolTable::resolve(TestMedia::ProgramDir());
    const CodecSettings settings;
    EncodeValues values;
    values.input = In;
    values.output = outFor(kind);
    // The four values all differ, so a field copied from the wrong place fails. The "17" also
    // differs from the fixed duration "1".
    const JobStageValues job{QStringLiteral("/music/a.flac"), QStringLiteral("4"),
                             QStringLiteral("a.flac"), QStringLiteral("17")};
    const QString temps = QStringLiteral("/tmp/w/in.wav|/tmp/w/sox_4.wav|");

    const EncoderStage stage = EncodeStage(kind, settings, values, job, temps, tools);
    // The text itself is pinned by arguments(); here it is enough that the stage passes on the
    // same string for the same values.
    QCOMPARE(stage.arguments, EncoderArguments(kind, settings, values));
    QCOMPARE(stage.executable, tools.path(role));
    QCOMPARE(stage.kind, kind);
    QCOMPARE(stage.duration, duration);
    QCOMPARE(stage.label, QStringLiteral("Encoding"));
    QCOMPARE(stage.source, job.source);
    QCOMPARE(stage.fileIndex, job.fileIndex);
    QCOMPARE(stage.displayName, job.displayName);
    QCOMPARE(stage.tempFiles, temps);
}

// Covers the second run that writes tags after a FLACCL encode. The pass is off with default
// settings and on once flacclUseTagTool is false, since the tags then have to be written by the
// flac encoder.
void TestEncoderTemplates::flacclTagPass()
{
    CodecSettings settings;
    QVERIFY(!FlacclTagPassFollows(settings));
    settings.flacclUseTagTool = false;
    QVERIFY(FlacclTagPassFollows(settings));

    const ToolTable tools = ToolTable::resolve(TestMedia::ProgramDir());
    const JobStageValues job{QStringLiteral("/music/a.flac"), QStringLiteral("0"),
                             QStringLiteral("a.flac"), QStringLiteral("30")};
    const QString tags = QStringLiteral(" --tag=artist=\"A\" ");
    const EncoderStage stage =
        FlacclTagPassStage(tags, QStringLiteral("/out/o.flac"), job, QStringLiteral("x.wav|"), tools);
    // Input and output are the same file, so "-f" is needed for flac to replace it. The tag text
    // goes in with its own leading and trailing blanks.
    QCOMPARE(stage.arguments,
             QStringLiteral(" --tag=artist=\"A\"   \"/out/o.flac\" -f -o \"/out/o.flac\""));
    QCOMPARE(stage.executable, tools.path(ToolRole::FlacEncoder));
    QCOMPARE(stage.kind, etFLAC);
    QCOMPARE(stage.label, QStringLiteral("Writing tags"));
    // A fixed "1", although the job's duration is 30.
    QCOMPARE(stage.duration, QStringLiteral("1"));
    QCOMPARE(stage.tempFiles, QStringLiteral("x.wav|"));
}

void TestEncoderTemplates::lossyWavApplies_data()
{
    // Two separate answers per row: "applies" depends on the codec and the settings,
    // "encoderOptions" on the settings alone.
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("applies");
    QTest::addColumn<bool>("encoderOptions");
    QTest::newRow("flac not used") << etFLAC << "lossyextra=1" << false << false;
    QTest::newRow("flac high") << etFLAC << "lossywav=3" << true << false;
    QTest::newRow("flac high extra") << etFLAC << "lossywav=3;lossyextra=1" << true << true;
    QTest::newRow("alac") << etFFmpegALAC << "lossywav=1" << true << false;
    QTest::newRow("flaccl") << etFLACCL << "lossywav=2" << true << false;
    QTest::newRow("ape") << etAPE << "lossywav=7" << true << false;
    QTest::newRow("tak") << etTAK << "lossywav=4" << true << false;
    QTest::newRow("tta") << etTTA << "lossywav=5" << true << false;
    QTest::newRow("wavpack lossless") << etWavPack << "lossywav=6" << true << false;
    // Hybrid mode turns the lossyWAV step off for WavPack, while the options answer stays true
    // because it does not look at the mode.
    QTest::newRow("wavpack hybrid") << etWavPack << "lossywav=6;WPMethod=1;lossyextra=1" << false
                                    << true;
    // LAME gets no lossyWAV step, yet the options answer is true: LossyWavEncoderOptions() is not
    // told the codec, so a caller must not read it as "the step runs".
    QTest::newRow("lame") << etLAME << "lossywav=3;lossyextra=1" << false << true;
    QTest::newRow("aiff") << etAIFF << "lossywav=3" << false << false;
    QTest::newRow("wav") << etWAV << "lossywav=3" << false << false;
}

void TestEncoderTemplates::lossyWavApplies()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, settings);
    QFETCH(bool, applies);
    QFETCH(bool, encoderOptions);
    const CodecSettings s = CodecSettingsFromKeys(settings);
    QCOMPARE(LossyWavApplies(kind, s), applies);
    QCOMPARE(LossyWavEncoderOptions(s), encoderOptions);
}

void TestEncoderTemplates::lossyWavStage_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("letter");
    // Indexed by the stored quality, with an unused entry at 0, the "not used" setting. Quality 3
    // therefore expects "-q H". A quality added to the codec list needs a letter here, or at()
    // would go past the end.
    const QStringList letters = {QString(), "I", "E", "H", "S", "C", "P", "X"};
    for (int i = 1; i < CodecLists::LossyWavQualities().size(); ++i)
        QTest::newRow(qPrintable(CodecLists::LossyWavQualities().at(i))) << i << letters.at(i);
}

void TestEncoderTemplates::lossyWavStage()
{
    QFETCH(int, quality);
    QFETCH(QString, letter);
    CodecSettings settings;
    settings.lossyWavQuality = quality;
    // The braces in the name have to come through unchanged in both the command and the output
    // name.
    const QString input = QStringLiteral("/tmp/sonic/{0A1B}.wav");
    const ToolTable tools = ToolTable::resolve(TestMedia::ProgramDir());
    const JobStageValues job{QStringLiteral("/music/a.flac"), QStringLiteral("2"),
                             QStringLiteral("a.flac"), QStringLiteral("30")};

    const EncoderStage stage =
        LossyWavStage(settings, input, QStringLiteral("/tmp/sonic/"), job, tools);
    // The folder is handed over as "/tmp/sonic/" but must appear after "-o" without its final
    // slash.
    QCOMPARE(stage.arguments, QStringLiteral("\" \" \"/tmp/sonic/{0A1B}.wav\"  -q ") + letter +
                                  QStringLiteral(" -o \"/tmp/sonic\""));
    QCOMPARE(stage.executable, tools.path(ToolRole::LossyWavTool));
    QCOMPARE(stage.kind, etLossyWAV);
    QCOMPARE(stage.label, QStringLiteral("lossyWAV"));
    QCOMPARE(stage.duration, QStringLiteral("1"));
    QVERIFY(stage.tempFiles.isEmpty());
    QCOMPARE(stage.fileIndex, QStringLiteral("2"));
    // The output name is worked out from the input, with ".lossy" put in before ".wav". The two
    // calls pass the folder with and without a final slash, and both must give a path with a
    // single slash.
    QCOMPARE(LossyWavOutput(input, QStringLiteral("/tmp/sonic/")),
             QStringLiteral("/tmp/sonic/{0A1B}.lossy.wav"));
    QCOMPARE(LossyWavOutput(QStringLiteral("/tmp/sonic/sox_2.wav"), QStringLiteral("/tmp/sonic")),
             QStringLiteral("/tmp/sonic/sox_2.lossy.wav"));
}

void TestEncoderTemplates::extensions_data()
{
    // The second column is the index of the chosen AAC extension. FDK, Fraunhofer, Nero, QAAC and
    // ALAC follow it.
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<int>("aacExtension");
    QTest::addColumn<QString>("extension");
    QTest::newRow("fdk m4a") << etFDKAAC << 0 << ".m4a";
    QTest::newRow("fdk m4b") << etFDKAAC << 1 << ".m4b";
    // Index 1 would be ".m4b", but this codec stays with ".m4a". The AC3 row uses index 1 for the
    // same reason, to show that the choice is ignored.
    QTest::newRow("ffmpeg aac keeps m4a") << etFFMpegAAC << 1 << ".m4a";
    QTest::newRow("fhg aac") << etFHGAAC << 2 << ".aac";
    QTest::newRow("nero mp4") << etNeroAAC << 3 << ".mp4";
    QTest::newRow("qaac m4r") << etQAAC << 4 << ".m4r";
    QTest::newRow("alac m4b") << etFFmpegALAC << 1 << ".m4b";
    QTest::newRow("ac3") << etFFMpegAC3 << 1 << ".ac3";
    QTest::newRow("lame") << etLAME << 0 << ".mp3";
    QTest::newRow("mpc") << etMPC << 0 << ".mpc";
    QTest::newRow("ogg") << etOgg << 0 << ".ogg";
    QTest::newRow("opus") << etOpus << 0 << ".opus";
    QTest::newRow("wma") << etWMA << 0 << ".wma";
    QTest::newRow("dts") << etDCA << 0 << ".dts";
    QTest::newRow("flac") << etFLAC << 0 << ".flac";
    QTest::newRow("flaccl") << etFLACCL << 0 << ".flac";
    QTest::newRow("ape") << etAPE << 0 << ".ape";
    QTest::newRow("tak") << etTAK << 0 << ".tak";
    QTest::newRow("tta") << etTTA << 0 << ".tta";
    QTest::newRow("wavpack") << etWavPack << 0 << ".wv";
    QTest::newRow("aiff") << etAIFF << 0 << ".aiff";
    QTest::newRow("wav") << etWAV << 0 << ".wav";
    // A kind that is not an output codec gives an empty extension, so a path built from it has no
    // suffix.
    QTest::newRow("not a codec") << etSox << 0 << "";
}

void TestEncoderTemplates::extensions()
{
    QFETCH(TEncoderType, kind);
    QFETCH(int, aacExtension);
    QFETCH(QString, extension);
    QCOMPARE(CodecExtension(kind, aacExtension), extension);
}

void TestEncoderTemplates::followingStages_data()
{
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("tagTool");
    // An int rather than a ToolRole, so that -1 can stand for the empty optional that
    // GainToolRole() returns.
    QTest::addColumn<int>("gainRole"); // -1: no gain stage
    const int aac = int(ToolRole::AacGainTool);
    QTest::newRow("fdk") << etFDKAAC << "" << true << aac;
    QTest::newRow("ffmpeg aac") << etFFMpegAAC << "" << true << aac;
    QTest::newRow("fhg") << etFHGAAC << "" << true << aac;
    QTest::newRow("nero") << etNeroAAC << "" << true << aac;
    QTest::newRow("qaac") << etQAAC << "" << true << aac;
    QTest::newRow("ac3") << etFFMpegAC3 << "" << false << -1;
    QTest::newRow("lame tool") << etLAME << "" << true << int(ToolRole::Mp3GainTool);
    // Turning the tag tool off changes the tag column alone. The gain tool stays, because
    // GainToolRole() is given just the codec; the Ogg and FLAC pairs show the same.
    QTest::newRow("lame switches") << etLAME << "lamelabelwright=0" << false
                                   << int(ToolRole::Mp3GainTool);
    QTest::newRow("mpc") << etMPC << "" << false << int(ToolRole::MusePackGainTool);
    QTest::newRow("ogg switches") << etOgg << "" << false << int(ToolRole::VorbisGainTool);
    QTest::newRow("ogg tool") << etOgg << "OggTag=1" << true << int(ToolRole::VorbisGainTool);
    QTest::newRow("opus switches") << etOpus << "" << false << -1;
    QTest::newRow("opus tool") << etOpus << "OpusTag=1" << true << -1;
    QTest::newRow("wma") << etWMA << "" << true << -1;
    QTest::newRow("dcaenc") << etDCA << "" << false << -1;
    QTest::newRow("alac") << etFFmpegALAC << "" << true << -1;
    QTest::newRow("flac tool") << etFLAC << "" << true << int(ToolRole::FlacMetadataTool);
    QTest::newRow("flac switches") << etFLAC << "flactag=0" << false
                                   << int(ToolRole::FlacMetadataTool);
    QTest::newRow("flaccl tool") << etFLACCL << "" << true << int(ToolRole::FlacMetadataTool);
    // With the tag tool off, FLACCL relies on the extra flac pass tested in flacclTagPass().
    QTest::newRow("flaccl pass") << etFLACCL << "flaccltag=0" << false
                                 << int(ToolRole::FlacMetadataTool);
    QTest::newRow("ape") << etAPE << "" << true << -1;
    QTest::newRow("tak") << etTAK << "" << true << -1;
    QTest::newRow("tta") << etTTA << "" << true << -1;
    QTest::newRow("wavpack") << etWavPack << "" << true << int(ToolRole::WavPackGainTool);
    QTest::newRow("aiff") << etAIFF << "" << false << -1;
    // WAV still uses the tag tool although it has no encode stage, so the tagging decision must
    // not hang on HasEncodeStage().
    QTest::newRow("wav") << etWAV << "" << true << -1;
}

void TestEncoderTemplates::followingStages()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, settings);
    QFETCH(bool, tagTool);
    QFETCH(int, gainRole);
    QCOMPARE(CodecUsesTagTool(kind, CodecSettingsFromKeys(settings)), tagTool);
    const std::optional<ToolRole> gain = GainToolRole(kind);
    // Checks the optional before reading it and maps "no gain tool" to -1, the value used in the
    // table.
    QCOMPARE(gain ? int(*gain) : -1, gainRole);
}

// Starts the tests with a QCoreApplication, so no display is needed. The include below it is
// required because the Q_OBJECT class is defined in a .cpp file: its generated code has to be
// compiled here, after the class.
QTEST_GUILESS_MAIN(TestEncoderTemplates)
#include "tst_encodertemplates.moc"
