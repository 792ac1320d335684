/*
 * Checks the texts that describe the chosen codec: the one-line label, the encoder lines of the
 * run's summary and the lossyWAV lines. Each table row gives an encoder kind and a short settings
 * string, which is turned into a CodecSettings and passed to the summary function under test.
 * Texts are compared whole, so wording, units and line order are all fixed here. An empty settings
 * string means the defaults, which makes many rows depend on the model's default values as well.
 */
#include "builders/CodecSettings.h"
#include "builders/CodecSummary.h"
#include "fixtures/CodecFixtures.h"

#include <QtTest>

// Needed here again, since each test program is compiled on its own and uses the enum as a column
// type.
Q_DECLARE_METATYPE(TEncoderType)

class TestCodecSummary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void label_data();
    void label();
    void decoderPart();
    void encoderLines_data();
    void encoderLines();
    void lossyWavLines_data();
    void lossyWavLines();
};

// The codec part of the main window's summary label.
void TestCodecSummary::label_data()
{
    // "part" is only the codec's share of the label. The decoder settings in front of it are added
    // by the test, so rows must leave Sample, Channel and Depth alone.
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("part");
    QTest::newRow("fdk cbr") << etFDKAAC << "FDKBitrate=96" << "Bitrate: 96 kbps";
    QTest::newRow("fdk vbr") << etFDKAAC << "DFKMethod=1;FDKVBR=4" << "VBR:4";
    QTest::newRow("ffmpeg aac") << etFFMpegAAC << "FAACBitrate=256" << "Bitrate: 256 kbps";
    QTest::newRow("fhg cbr") << etFHGAAC << "" << "CBR: 128 kbps";
    QTest::newRow("fhg vbr") << etFHGAAC << "FHGEncode=1;FHGQuality=5" << "VBR: 5";
    QTest::newRow("nero quality") << etNeroAAC << "NeroQuality2=65" << "Quality: 65";
    QTest::newRow("nero bitrate") << etNeroAAC << "NeroEncode=1" << "ABR: 128 kbps";
    QTest::newRow("nero cbr") << etNeroAAC << "NeroEncode=2;NeroBitrate=64" << "CBR: 64 kbps";
    QTest::newRow("qaac abr") << etQAAC << "" << "ABR: 128 kbps";
    // The method picks both the word and the value: TVBR shows the quality, 64, without a unit,
    // while the other three methods show the bitrate in kbps.
    QTest::newRow("qaac tvbr") << etQAAC << "QaacEncode=1" << "TVBR: 64";
    QTest::newRow("qaac cvbr") << etQAAC << "QaacEncode=2;QaacBitrate=96" << "CVBR: 96 kbps";
    QTest::newRow("qaac cbr") << etQAAC << "QaacEncode=3" << "CBR: 128 kbps";
    QTest::newRow("ac3 quality") << etFFMpegAC3 << "" << "Quality: 240";
    QTest::newRow("ac3 cbr") << etFFMpegAC3 << "AftenEncode=1" << "CBR: 320 kbps";
    QTest::newRow("lame cbr") << etLAME << "LAmeEncode=0;LameBit=320" << "CBR: 320 kbps";
    QTest::newRow("lame abr") << etLAME << "LAmeEncode=1" << "ABR: 128 kbps";
    // The edit's text is shown as stored, comma included; it is not parsed and formatted again.
    QTest::newRow("lame vbr") << etLAME << "LameVBR2=0,5" << "VBR: 0,5";
    // Stored in hundredths: 650 / 100 is shown with two decimals as 6.50.
    QTest::newRow("mpc") << etMPC << "MPC=650" << "Quality: 6.50";
    QTest::newRow("ogg quality") << etOgg << "" << "Quality: 6";
    QTest::newRow("ogg bitrate") << etOgg << "OggEncode=1;OggBitrate=192" << "Bitrate: 192 kbps";
    QTest::newRow("opus vbr") << etOpus << "" << "VBR: 128 kbps";
    QTest::newRow("opus cvbr") << etOpus << "OpusEnc=1" << "CVBR: 128 kbps";
    QTest::newRow("opus cbr") << etOpus << "OpusEnc=2;OpusBitrate=64" << "CBR: 64 kbps";
    QTest::newRow("wma quality") << etWMA << "WMAMethod=0" << "Quality: 75";
    QTest::newRow("wma bitrate") << etWMA << "" << "Bitrate: 128 kbps";
    QTest::newRow("alac") << etFFmpegALAC << "" << "No options";
    QTest::newRow("tta") << etTTA << "" << "No options";
    QTest::newRow("aiff") << etAIFF << "" << "No options";
    QTest::newRow("wav") << etWAV << "" << "No options";
    QTest::newRow("flac") << etFLAC << "FlacComp=8" << "Comp. Level: 8";
    // The label shows the FLAC level plus one: FlacComp=5 gives 6, and flaccllvl=11 has no effect
    // on it.
    QTest::newRow("flaccl counts from the flac list") << etFLACCL << "FlacComp=5;flaccllvl=11"
                                                      << "Comp. Level: 6";
    // Here the index is replaced by the list's text: MAC=2 reads "High". TAK's preset in the next
    // row works the same way, with 4 as its default.
    QTest::newRow("ape") << etAPE << "MAC=2" << "Comp. Level: High";
    QTest::newRow("tak") << etTAK << "" << "Preset: 4 - Strongest";
    QTest::newRow("wavpack lossless") << etWavPack << "" << "Lossless";
    QTest::newRow("wavpack hybrid") << etWavPack << "WPMethod=1;WPBitrate=384" << "Hybrid: 384 kbps";
    // The bitrate is set through the helper's string here, although the model does not write it to
    // a stored file.
    QTest::newRow("dcaenc") << etDCA << "DCABitrate=768" << "Bitrate: 768 kbps";
}

void TestCodecSummary::label()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, settings);
    QFETCH(QString, part);
    const CodecSettings s = CodecSettingsFromKeys(settings);
    // Checked alone first, so that a failure tells whether the codec's part or the assembled label
    // is wrong.
    QCOMPARE(CodecSummaryPart(kind, s), part);
    QCOMPARE(CodecSummaryLabel(kind, s),
             QStringLiteral("Sample rate: Original | Channels: Original | Bit depth: Original | ") +
                 part);
}

void TestCodecSummary::decoderPart()
{
    // All three are list indexes: Sample 2 is 44100, Channel 3 is 5.1 and Depth 2 is 24. Index 0
    // reads "Original", as in the label test. The codec part "VBR: 2" comes from LAME's defaults.
    const CodecSettings s = CodecSettingsFromKeys(QStringLiteral("Sample=2;Channel=3;Depth=2"));
    QCOMPARE(CodecSummaryLabel(etLAME, s),
             QStringLiteral("Sample rate: 44100 | Channels: 5.1 | Bit depth: 24 | VBR: 2"));
    QCOMPARE(CopyingAudioSummary, QStringLiteral("Copying audio"));
}

// The encoder lines of the run's settings summary.
void TestCodecSummary::encoderLines_data()
{
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("lines");
    // Turns the plain literals into the column types. The values must be streamed in the order of
    // the addColumn calls, as Qt Test checks each one against its column's type.
    auto row = [](const char *name, TEncoderType kind, const char *settings,
                  std::initializer_list<const char *> lines) {
        QStringList list;
        for (const char *line : lines)
            list.append(QString::fromUtf8(line));
        QTest::newRow(name) << kind << QString::fromLatin1(settings) << list;
    };
    row("fdk", etFDKAAC, "FDKProfile=1;FDKGapp=2",
        {"Encoder: FDKAAC", "Profile: MPEG-4 HE-AAC (SBR)", "Bitrate: 128", "Gapless: Both"});
    row("ffmpeg aac", etFFMpegAAC, "", {"Encoder: FFMpeg AAC", "Bitrate: 128 kbps"});
    // The profile line belongs to CBR only. The VBR row below has none, in step with the settings
    // window, where the profile list is disabled for VBR.
    row("fhg cbr", etFHGAAC, "FHGProfile=3",
        {"Encoder: FHG AAC", "CBR: 128 kbps", "Profile: HEV2"});
    row("fhg vbr", etFHGAAC, "FHGEncode=1", {"Encoder: FHG AAC", "VBR: 6"});
    row("nero quality", etNeroAAC, "", {"Encoder: Nero AAC", "Quality: 50", "Profile: Auto"});
    row("nero abr", etNeroAAC, "NeroEncode=1;NeroProfile=2",
        {"Encoder: Nero AAC", "ABR: 128 kbps", "Profile: HE"});
    row("nero cbr", etNeroAAC, "NeroEncode=2",
        {"Encoder: Nero AAC", "CBR: 128 kbps", "Profile: Auto"});
    // Flags are printed as the words "True" and "False", and the encoding quality as its index, 2
    // by default.
    row("qaac tvbr", etQAAC, "QaacEncode=1",
        {"Encoder: QAAC", "TVBR: 64", "Encoding quality: 2", "HE AAC mode: False"});
    row("qaac cbr he", etQAAC, "QaacEncode=3;QaacHE=1;QaacProfile=0",
        {"Encoder: QAAC", "CBR: 128 kbps", "Encoding quality: 0", "HE AAC mode: True"});
    row("ac3 quality", etFFMpegAC3, "", {"Encoder: FFMpeg AC3", "Quality: 240"});
    row("ac3 cbr", etFFMpegAC3, "AftenEncode=1", {"Encoder: FFMpeg AC3", "CBR: 320 kbps"});
    row("lame vbr", etLAME, "", {"Encoder: Lame", "VBR: 2", "Algorithm quality: 3"});
    row("lame cbr", etLAME, "LAmeEncode=0;LameQ=0",
        {"Encoder: Lame", "CBR: 128 kbps", "Algorithm quality: 0"});
    row("lame abr", etLAME, "LAmeEncode=1", {"Encoder: Lame", "ABR: 128 kbps", "Algorithm quality: 3"});
    row("mpc", etMPC, "", {"Encoder: MPC", "Quality: 5.00"});
    row("ogg quality", etOgg, "", {"Encoder: Ogg Vorbis", "Quality: 6"});
    // The managed bitrate line appears in bitrate mode only; the quality row above ends after its
    // quality.
    row("ogg bitrate", etOgg, "OggEncode=1;OggManaged=1",
        {"Encoder: Ogg Vorbis", "Bitrate: 128 kbps", "Managed bitrate: True"});
    // The unit differs by method in these lines: VBR is followed by "kbps", CVBR and CBR are not.
    // The label shows the unit for all three, so the two texts cannot share one format.
    row("opus vbr", etOpus, "", {"Encoder: Opus", "VBR: 128 kbps", "Complexity: 8"});
    row("opus cvbr", etOpus, "OpusEnc=1", {"Encoder: Opus", "CVBR: 128", "Complexity: 8"});
    row("opus cbr", etOpus, "OpusEnc=2", {"Encoder: Opus", "CBR: 128", "Complexity: 8"});
    row("wma quality", etWMA, "WMAMethod=0;WMACodec=2",
        {"Encoder: WMAEncoder", "Quality: 75", "Codec: Lossless"});
    row("wma bitrate", etWMA, "", {"Encoder: WMAEncoder", "Bitrate: 128", "Codec: Standard"});
    row("alac", etFFmpegALAC, "", {"Encoder: ALAC"});
    // The flag set here adds no line of its own kind elsewhere: FLACCL, two rows down, lists just
    // its level.
    row("flac", etFLAC, "FlacEMS=1",
        {"Encoder: FLAC", "Compression Level: 5", "Exhaustive model search: True"});
    row("flaccl", etFLACCL, "", {"Encoder: FLACCL", "Compression Level: 6"});
    row("ape", etAPE, "", {"Encoder: Monkey's Audio", "Compression Level: Normal"});
    row("tak", etTAK, "takpreset=0", {"Encoder: TAK", "Preset: 0 - Fastest"});
    row("tta", etTTA, "", {"Encoder: TTA"});
    // The correction file line is printed for hybrid mode only, while extra processing is listed
    // in both modes.
    row("wavpack lossless", etWavPack, "",
        {"Encoder: WavPack", "Lossless", "Extra encode processing: True"});
    row("wavpack hybrid", etWavPack, "WPMethod=1;WPCorrect=0;WPExtra=0",
        {"Encoder: WavPack", "Hybrid: 256 kbps", "Create correction file: False",
         "Extra encode processing: False"});
    row("aiff", etAIFF, "", {"Encoder: AIFF"});
    row("wav", etWAV, "", {"Encoder: Wav"});
    row("dcaenc", etDCA, "", {"Encoder: dcaenc", "Bitrate: 1504"});
}

void TestCodecSummary::encoderLines()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, settings);
    QFETCH(QStringList, lines);
    // Compares the complete list, so an extra, missing or moved line fails, not just a wrong text.
    QCOMPARE(EncoderSummaryLines(kind, CodecSettingsFromKeys(settings)), lines);
}

void TestCodecSummary::lossyWavLines_data()
{
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("lines");
    // The quality index selects a word: 4 is "Standart" and 1 is "Insane". The spellings,
    // "lossWAV" in the second line included, must match the program's output letter by letter.
    QTest::newRow("flac standart") << etFLAC << "lossywav=4;lossyextra=1"
                                   << QStringList{"lossyWAV quality: Standart",
                                                  "Using extra options for lossWAV: True"};
    QTest::newRow("tta insane") << etTTA << "lossywav=1"
                                << QStringList{"lossyWAV quality: Insane",
                                               "Using extra options for lossWAV: False"};
    // Extra options alone produce nothing; a quality other than 0 has to be chosen first.
    QTest::newRow("not used") << etFLAC << "lossyextra=1" << QStringList();
    // With a quality chosen, the list still stays empty when lossyWAV does not apply, as for a
    // lossy codec or for WavPack in hybrid mode.
    QTest::newRow("lossy codec") << etLAME << "lossywav=2" << QStringList();
    QTest::newRow("wavpack hybrid") << etWavPack << "lossywav=2;WPMethod=1" << QStringList();
}

void TestCodecSummary::lossyWavLines()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, settings);
    QFETCH(QStringList, lines);
    QCOMPARE(LossyWavSummaryLines(kind, CodecSettingsFromKeys(settings)), lines);
}

// The summary functions return plain strings, so a run without a GUI application is enough.
QTEST_GUILESS_MAIN(TestCodecSummary)
#include "tst_codecsummary.moc"
