/*
 * Tests the codec settings model and the codec list against fixed expectations, with no window
 * involved. The settings tests mostly start from INI text or a short "key=value;key=value" string,
 * build a CodecSettings from it and compare single fields, or the model's whole stored text, with
 * what is expected. Others change the model through its setters and check the dependent edits,
 * hints, limits and warnings. The last test walks the codec list and checks that index, kind, item
 * text and caption agree. Each test builds its own model, so no state passes from one to the next.
 */
#include "builders/CodecList.h"
#include "builders/CodecSettings.h"
#include "common/IniFile.h"
#include "fixtures/CodecFixtures.h"
#include "fixtures/Recorders.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

// Qt's metatype system has to know the enum before a test table can hold it in a column and QFETCH
// can read it back. The macro belongs at global scope, ahead of the first use in addColumn.
Q_DECLARE_METATYPE(TEncoderType)

namespace {

// The stored form of a model, for comparing two models as a whole.
QString storedText(const CodecSettings &settings)
{
    // Only what writeTo stores takes part in such a comparison. The dcaenc bitrate is left out of
    // the stored form, so two models that differ in it alone give equal text.
    IniFile ini;
    settings.writeTo(ini);
    return ini.toText();
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in "_data" fills the table
// for the slot of the same name, which then runs once per row. A new table needs both names to
// match, or its rows are not used.
class TestCodecSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheStoredSpellings();
    void missingFileGivesDefaults();
    void saveAndLoadKeepEveryValue();
    void sectionsOfTheKeys();
    void damagedValuesFallBack_data();
    void damagedValuesFallBack();
    void savingKeepsOtherKeys();
    void enabledControls_data();
    void enabledControls();
    void lossyWavControls_data();
    void lossyWavControls();
    void qaacHeWarning_data();
    void qaacHeWarning();
    void barsWriteTheirEdits();
    void fdkVbrHints_data();
    void fdkVbrHints();
    void oggLimitsFollowTheBitrate();
    void profileNeedsStereo_data();
    void profileNeedsStereo();
    void codecList_data();
    void codecList();
};

// A settings file as the program stores it: the four TAK keys in "tak", the
// resampling keys in "sox", the rest in "Settings" (which "settings" names
// too). Every value differs from its default.
void TestCodecSettings::readsTheStoredSpellings()
{
    // The key spellings, odd ones such as "DFKMethod", "WMAQaulity" and "LAmeEncode" included, are
    // the file format itself. Changing one here or in the model would leave values in existing
    // settings files unread.
    const IniFile ini = IniFile::fromText(QStringLiteral(
        "[Settings]\n"
        "FDKProfile=4\nDFKMethod=1\nFDKBitrate=96\nFDKVBR=2\nFDKGapp=1\n"
        "FAACBitrate=320\n"
        "FHGEncode=1\nFHGBitrate=64\nFHGQuality=3\nFHGProfile=2\n"
        "NeroEncode=2\nNeroQuality2=80\nNeroBitrate=192\nNeroProfile=3\n"
        "QaacEncode=1\nQaacQuality=91\nQaacBitrate=256\nQaacProfile=0\nQaacHE=1\nQaacND=1\n"
        "AftenEncode=1\nAftenQuality=500\nAftenBitrate=448\nAfternDlg=-12\n"
        "LAmeEncode=1\nLameBit=192\nLameVBR2=4\nLameQ=7\nLameTag=2\n"
        "MPC=650\n"
        "OggEncode=1\nOggQuality=3\nOggBitrate=96\nOggManaged=1\nOggMin=64\nOggMax=128\n"
        "OpusEnc=2\nOpusBitrate=64\nOpusQuality=5\n"
        "WMAMethod=0\nWMAQaulity=5\nWMABitrate=64\nWMACodec=2\n"
        "FlacComp=8\nFlacEMS=1\n"
        "MAC=4\n"
        "WPMethod=1\nWPCorrect=0\nWPExtra=0\n"
        "Depth=2\n"
        // The keys the program writes to "settings" land in this same section.
        "aftendlg2=1\nLameQBar=400\nlamechannel=3\nlamelabelwright=0\nOggTag=1\nOpusTag=1\n"
        "WPBitrate=512\nflactag=0\nflacverify=1\nflaccllvl=11\nflaccltag=0\nlossywav=4\n"
        "lossyextra=1\n"
        "[tak]\ntakpreset=1\nlevel=2\nmd5=1\nverify=1\n"
        "[sox]\nSample=3\nChannel=2\n"));
    // List indexes and bar positions arrive as int, check boxes as bool and edits as the text that
    // was typed. So NeroQuality2=80 is compared as a number, but QaacQuality=91 as a string.
    const CodecSettings s = CodecSettings::readFrom(ini);

    QCOMPARE(s.fdkProfile, 4);
    QCOMPARE(s.fdkMethod, 1);
    QCOMPARE(s.fdkBitrate, QStringLiteral("96"));
    QCOMPARE(s.fdkVbr, 2);
    QCOMPARE(s.fdkGapless, 1);
    QCOMPARE(s.ffmpegAacBitrate, QStringLiteral("320"));
    QCOMPARE(s.fhgMethod, 1);
    QCOMPARE(s.fhgBitrate, QStringLiteral("64"));
    QCOMPARE(s.fhgQuality, QStringLiteral("3"));
    QCOMPARE(s.fhgProfile, 2);
    QCOMPARE(s.neroMethod, 2);
    QCOMPARE(s.neroQuality, 80);
    QCOMPARE(s.neroBitrate, QStringLiteral("192"));
    QCOMPARE(s.neroProfile, 3);
    QCOMPARE(s.qaacMethod, 1);
    QCOMPARE(s.qaacQuality, QStringLiteral("91"));
    QCOMPARE(s.qaacBitrate, QStringLiteral("256"));
    // The key says profile, but the value is the encoding quality, which the run's summary prints
    // as "Encoding quality".
    QCOMPARE(s.qaacEncodingQuality, 0);
    QCOMPARE(s.qaacHe, true);
    QCOMPARE(s.qaacNoDelay, true);
    QCOMPARE(s.ac3Method, 1);
    QCOMPARE(s.ac3Quality, QStringLiteral("500"));
    QCOMPARE(s.ac3Bitrate, QStringLiteral("448"));
    // Two keys with similar names feed this pair: "aftendlg2" is the on/off flag and "AftenDlg"
    // the value, here -12, kept as text.
    QCOMPARE(s.ac3Dialog, true);
    QCOMPARE(s.ac3DialogValue, QStringLiteral("-12"));
    QCOMPARE(s.lameMethod, 1);
    QCOMPARE(s.lameBitrate, QStringLiteral("192"));
    QCOMPARE(s.lameVbr, QStringLiteral("4"));
    // The bar counts in hundredths of the edit's value, so 400 belongs to the VBR text "4". Edit
    // and bar are stored under separate keys, "LameVBR2" and "LameQBar".
    QCOMPARE(s.lameVbrBar, 400);
    QCOMPARE(s.lameQuality, QStringLiteral("7"));
    QCOMPARE(s.lameTagMode, 2);
    QCOMPARE(s.lameChannelMode, 3);
    QCOMPARE(s.lameUseTagTool, false);
    // Stored in hundredths as well: 650 is shown as 6.50.
    QCOMPARE(s.mpcQuality, 650);
    QCOMPARE(s.oggMethod, 1);
    QCOMPARE(s.oggQuality, QStringLiteral("3"));
    QCOMPARE(s.oggBitrate, QStringLiteral("96"));
    QCOMPARE(s.oggManaged, true);
    QCOMPARE(s.oggMinBitrate, QStringLiteral("64"));
    QCOMPARE(s.oggMaxBitrate, QStringLiteral("128"));
    QCOMPARE(s.oggUseTagTool, true);
    QCOMPARE(s.opusMethod, 2);
    QCOMPARE(s.opusBitrate, QStringLiteral("64"));
    QCOMPARE(s.opusComplexity, QStringLiteral("5"));
    QCOMPARE(s.opusUseTagTool, true);
    QCOMPARE(s.wmaMethod, 0);
    QCOMPARE(s.wmaQuality, 5);
    QCOMPARE(s.wmaBitrate, QStringLiteral("64"));
    QCOMPARE(s.wmaCodec, 2);
    QCOMPARE(s.flacLevel, 8);
    QCOMPARE(s.flacEms, true);
    QCOMPARE(s.flacUseTagTool, false);
    QCOMPARE(s.flacVerify, true);
    QCOMPARE(s.flacclLevel, 11);
    QCOMPARE(s.flacclUseTagTool, false);
    QCOMPARE(s.macLevel, 4);
    QCOMPARE(s.takPreset, 1);
    QCOMPARE(s.takLevel, 2);
    QCOMPARE(s.takMd5, true);
    QCOMPARE(s.takVerify, true);
    QCOMPARE(s.wavPackMethod, 1);
    QCOMPARE(s.wavPackBitrate, QStringLiteral("512"));
    QCOMPARE(s.wavPackCorrection, false);
    QCOMPARE(s.wavPackExtra, false);
    QCOMPARE(s.lossyWavQuality, 4);
    QCOMPARE(s.lossyWavExtra, true);
    // The three decoder settings are list indexes and not rates or counts; Sample=2, for example,
    // stands for 44100 in the summary label.
    QCOMPARE(s.sampleRate, 3);
    QCOMPARE(s.channels, 2);
    QCOMPARE(s.bitDepth, 2);
}

void TestCodecSettings::missingFileGivesDefaults()
{
    // A fresh directory holds no settings.ini, and nothing here creates one, so the load has no
    // file to read. The directory is removed when the object goes out of scope.
    QTemporaryDir dir;
    const CodecSettings loaded = LoadCodecSettings(dir.filePath(QStringLiteral("settings.ini")));
    QCOMPARE(storedText(loaded), storedText(CodecSettings()));
    // The defaults the window shows with nothing stored.
    QCOMPARE(loaded.lameMethod, int(CodecLists::LameVbr));
    // These values are spelled out because the comparison above would still pass if a default
    // changed on both sides.
    QCOMPARE(loaded.flacLevel, 5);
    QCOMPARE(loaded.mpcQualityText(), QStringLiteral("5.00"));
    QCOMPARE(loaded.neroQualityText(), QStringLiteral("50"));
    // The stored text leaves this bitrate out, so it needs a check of its own.
    QCOMPARE(loaded.dcaBitrate, QStringLiteral("1504"));
    QCOMPARE(loaded.takPreset, 4);
    QCOMPARE(loaded.wavPackCorrection, true);
    QCOMPARE(loaded.sampleRate, 0);
}

void TestCodecSettings::saveAndLoadKeepEveryValue()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    // Many values sit at an end of their range, where an off-by-one in the range check would show:
    // FlacComp, MAC and takpreset are 0, and MPC is 1000, the last position before the fallback at
    // 1001. "0,5" checks that an edit's text with a comma comes back unchanged.
    const CodecSettings changed = CodecSettingsFromKeys(QStringLiteral(
        "DFKMethod=1;FDKVBR=5;FHGQuality=2;NeroQuality2=0;QaacHE=1;AftenQuality=0;"
        "LameVBR2=0,5;LameQBar=50;lamelabelwright=0;MPC=1000;OggMin=32;OpusTag=1;WMACodec=3;"
        "FlacComp=0;flaccllvl=0;MAC=0;takpreset=0;verify=1;WPBitrate=24;lossywav=7;"
        "Sample=8;Channel=3;Depth=3"));
    QVERIFY(SaveCodecSettings(file, changed));
    const CodecSettings loaded = LoadCodecSettings(file);
    QCOMPARE(storedText(loaded), storedText(changed));
    // Guards the comparison above. If the keys were ignored when the model was built, both sides
    // would hold the defaults and the round trip would prove nothing.
    QVERIFY(storedText(loaded) != storedText(CodecSettings()));
}

void TestCodecSettings::sectionsOfTheKeys()
{
    IniFile ini;
    CodecSettings().writeTo(ini);
    // The list is compared whole, so an added, missing or reordered key fails. "md5" and "verify"
    // are plain names that rely on their section; FLAC's own flag is stored as "flacverify".
    QCOMPARE(ini.keys(QStringLiteral("tak")),
             QStringList({"takpreset", "level", "md5", "verify"}));
    // "Depth" is not with the other two decoder keys.
    QCOMPARE(ini.keys(QStringLiteral("sox")), QStringList({"Sample", "Channel"}));
    // The section is asked for once as "Settings" and once as "settings". Both must find their
    // key, because section names are matched without regard to case.
    QVERIFY(ini.hasKey(QStringLiteral("Settings"), QStringLiteral("Depth")));
    QVERIFY(ini.hasKey(QStringLiteral("settings"), QStringLiteral("lossyextra")));
    // dcaenc's bitrate is not stored.
    QVERIFY(!ini.toText().contains(QStringLiteral("1504")));
}

// A list index outside its list or a bar outside its range reads as the
// default; edits take any text.
void TestCodecSettings::damagedValuesFallBack_data()
{
    // Each row pairs INI text with the stored text of the model it must produce. As the whole
    // model is compared, a bad value has to fall back without disturbing any other setting.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    // One past the end: 8 is accepted in the stored spellings test, 9 is not.
    QTest::newRow("flac level 9") << "[Settings]\nFlacComp=9" << storedText(CodecSettings());
    QTest::newRow("negative method") << "[Settings]\nLAmeEncode=-1" << storedText(CodecSettings());
    // This bar starts at 1, so 0 is out of range here although it is a valid index for the lists.
    QTest::newRow("fdk vbr 0") << "[Settings]\nFDKVBR=0" << storedText(CodecSettings());
    QTest::newRow("mpc beyond the bar") << "[Settings]\nMPC=1001" << storedText(CodecSettings());
    // Text that does not parse as a number must give the default preset, 4, and not the 0 that a
    // failed conversion would yield, since 0 is itself a valid preset.
    QTest::newRow("not a number") << "[tak]\ntakpreset=fast" << storedText(CodecSettings());
    // The expected model is the default one with a single edit changed, which shows that text is
    // kept as it is even where a number would be usual.
    CodecSettings anyText;
    anyText.lameBitrate = QStringLiteral("abc");
    QTest::newRow("edit takes any text") << "[Settings]\nLameBit=abc" << storedText(anyText);
}

void TestCodecSettings::damagedValuesFallBack()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(storedText(CodecSettings::readFrom(IniFile::fromText(text))), stored);
}

void TestCodecSettings::savingKeepsOtherKeys()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    // The file is filled first, with keys the codec settings do not own, so that saving has to
    // merge into existing content and not replace it.
    IniFile before(file);
    before.writeString(QStringLiteral("Settings"), QStringLiteral("Temp"), QStringLiteral("/t/"));
    // "seetings" is a section of its own, apart from "Settings". Its spelling has to survive the
    // save as it stands.
    before.writeString(QStringLiteral("seetings"), QStringLiteral("modesliderindex"),
                       QStringLiteral("1"));
    QVERIFY(before.save());
    QVERIFY(SaveCodecSettings(file, CodecSettings()));
    // Read again from disk, because the earlier object still holds both values in memory whatever
    // the save did to the file.
    const IniFile after(file);
    QCOMPARE(after.readString(QStringLiteral("Settings"), QStringLiteral("Temp")),
             QStringLiteral("/t/"));
    QCOMPARE(after.readString(QStringLiteral("seetings"), QStringLiteral("modesliderindex")),
             QStringLiteral("1"));
}

void TestCodecSettings::enabledControls_data()
{
    // The settings column uses the stored key names without their sections. The other two columns
    // name the controls that must be usable or greyed out under those settings; controls missing
    // from both are not checked in that row.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    // Splits a blank-separated list of control names. Skipping empty parts keeps a doubled or
    // trailing blank from adding an empty name to be looked up.
    auto list = [](const char *names) {
        return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    QTest::newRow("fdk cbr") << "DFKMethod=0" << list("FDKBitrateEdit")
                             << list("FDKVBREdit FDKVBRBar FDKVBRBitEdit");
    QTest::newRow("fdk vbr") << "DFKMethod=1" << list("FDKVBREdit FDKVBRBar FDKVBRBitEdit")
                             << list("FDKBitrateEdit");
    QTest::newRow("fhg cbr") << "FHGEncode=0" << list("FHGBitrateEdit FHGProfileList")
                             << list("FHGQualityEdit");
    QTest::newRow("fhg vbr") << "FHGEncode=1" << list("FHGQualityEdit")
                             << list("FHGBitrateEdit FHGProfileList");
    QTest::newRow("nero quality") << "NeroEncode=0" << list("NeroQualityEdit NeroQualityBar")
                                  << list("NeroBitrateEdit");
    QTest::newRow("nero cbr") << "NeroEncode=2" << list("NeroBitrateEdit")
                              << list("NeroQualityEdit NeroQualityBar");
    QTest::newRow("qaac tvbr") << "QaacEncode=1" << list("QaacvQualityEdit")
                               << list("QaacBitrateEdit");
    QTest::newRow("qaac cvbr") << "QaacEncode=2" << list("QaacBitrateEdit")
                               << list("QaacvQualityEdit");
    QTest::newRow("ac3 quality") << "AftenEncode=0" << list("AftenQualityEdit AftenQualityBar")
                                 << list("AftenBitrateEdit AftenDialogEdit");
    QTest::newRow("ac3 cbr dialnorm") << "AftenEncode=1;aftendlg2=1"
                                      << list("AftenBitrateEdit AftenDialogEdit")
                                      << list("AftenQualityEdit AftenQualityBar");
    // Two rules meet in this row. The method decides between bitrate and VBR controls, while the
    // tag list depends on lamelabelwright: it is off with the tag tool in use, the default, and on
    // in the next row, where the key is 0.
    QTest::newRow("lame vbr tool") << "LAmeEncode=2" << list("LameVBREdit LameVBRBar")
                                   << list("LameBitrateEdit LameTagList");
    QTest::newRow("lame abr switches") << "LAmeEncode=1;lamelabelwright=0"
                                       << list("LameBitrateEdit LameTagList")
                                       << list("LameVBREdit LameVBRBar");
    // Adjacent literals are joined without a separator, so the blank after "OggMinBitrateEdit" is
    // needed to keep the two names apart.
    QTest::newRow("ogg quality") << "OggEncode=0" << list("OggQualityEdit")
                                 << list("OggBitrateEdit OggManagedBitrateBtn OggMinBitrateEdit "
                                         "OggMaxBitrateEdit");
    QTest::newRow("ogg bitrate") << "OggEncode=1"
                                 << list("OggBitrateEdit OggManagedBitrateBtn OggMinBitrateEdit "
                                         "OggMaxBitrateEdit")
                                 << list("OggQualityEdit");
    // Turning managed bitrate on disables the minimum and maximum edits. They are usable in plain
    // bitrate mode only, as the row before shows.
    QTest::newRow("ogg managed") << "OggEncode=1;OggManaged=1"
                                 << list("OggBitrateEdit OggManagedBitrateBtn")
                                 << list("OggQualityEdit OggMinBitrateEdit OggMaxBitrateEdit");
    QTest::newRow("wma quality") << "WMAMethod=0" << list("WMAQualityList")
                                 << list("WMABitrateEdit");
    QTest::newRow("wma bitrate") << "WMAMethod=1" << list("WMABitrateEdit")
                                 << list("WMAQualityList");
    QTest::newRow("wavpack lossless") << "WPMethod=0" << QStringList()
                                      << list("WavPackBitrateEdit WavPackCorrectionBtn");
    QTest::newRow("wavpack hybrid") << "WPMethod=1"
                                    << list("WavPackBitrateEdit WavPackCorrectionBtn")
                                    << QStringList();
    // The options button follows the chosen lossyWAV quality, where 0 means not used. The codec
    // plays no part here; the lossyWavControls test adds that condition.
    QTest::newRow("lossywav chosen") << "lossywav=2" << list("LossyWAVEncoderOptBtn")
                                     << QStringList();
    QTest::newRow("lossywav not used") << "lossywav=0" << QStringList()
                                       << list("LossyWAVEncoderOptBtn");
    // Controls without a rule must count as enabled, whatever the settings are.
    QTest::newRow("no rule") << "" << list("FLACCompList TAKPresetList CodecSettingsCloseBtn")
                             << QStringList();
}

void TestCodecSettings::enabledControls()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    const CodecSettings s = CodecSettingsFromKeys(settings);
    for (const QString &name : enabled)
        QVERIFY2(s.controlEnabled(name), qPrintable(name));
    for (const QString &name : disabled) {
        // A control that can be disabled must also appear in DependentControlNames. A new rule
        // therefore needs its name in that list as well.
        QVERIFY2(DependentControlNames().contains(name), qPrintable(name));
        QVERIFY2(!s.controlEnabled(name), qPrintable(name));
    }
}

void TestCodecSettings::lossyWavControls_data()
{
    // "list" says whether a lossyWAV quality can be picked for the codec, "extra" whether the
    // extra options can be used. The second also needs a quality other than 0, which is what
    // separates the two ALAC rows.
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("list");
    QTest::addColumn<bool>("extra");
    QTest::newRow("alac not used") << etFFmpegALAC << "" << true << false;
    QTest::newRow("alac chosen") << etFFmpegALAC << "lossywav=1" << true << true;
    QTest::newRow("flac") << etFLAC << "lossywav=3" << true << true;
    QTest::newRow("flaccl") << etFLACCL << "lossywav=3" << true << true;
    QTest::newRow("ape") << etAPE << "lossywav=3" << true << true;
    QTest::newRow("tak") << etTAK << "lossywav=3" << true << true;
    QTest::newRow("tta") << etTTA << "lossywav=3" << true << true;
    QTest::newRow("wavpack lossless") << etWavPack << "lossywav=3" << true << true;
    // Hybrid mode takes lossyWAV away from WavPack, although its lossless mode allows it with the
    // same quality.
    QTest::newRow("wavpack hybrid") << etWavPack << "lossywav=3;WPMethod=1" << false << false;
    // The stored quality is 3 in this and the next two rows, yet both answers are false: the
    // setting is shared by all codecs, and the kind decides whether it applies.
    QTest::newRow("lame") << etLAME << "lossywav=3" << false << false;
    QTest::newRow("aiff") << etAIFF << "lossywav=3" << false << false;
    QTest::newRow("wav") << etWAV << "lossywav=3" << false << false;
}

void TestCodecSettings::lossyWavControls()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, settings);
    QFETCH(bool, list);
    QFETCH(bool, extra);
    const CodecSettings s = CodecSettingsFromKeys(settings);
    QCOMPARE(s.lossyWavListEnabled(kind), list);
    QCOMPARE(s.lossyWavExtraEnabled(kind), extra);
}

// "HE AAC mode" and "TVBR" exclude each other, whichever is chosen last.
void TestCodecSettings::qaacHeWarning_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("change"); // "method=N" or "he=0/1"
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("he");
    QTest::addColumn<bool>("warned");
    // TVBR wins in both conflicts. Here HE is refused and the method stays 1; in the next row TVBR
    // is accepted and HE is switched off. Each case warns once.
    QTest::newRow("he while tvbr") << "QaacEncode=1" << "he=1" << 1 << false << true;
    QTest::newRow("tvbr while he") << "QaacHE=1" << "method=1" << 1 << false << true;
    QTest::newRow("he while abr") << "QaacEncode=0" << "he=1" << 0 << true << false;
    QTest::newRow("cvbr while he") << "QaacHE=1" << "method=2" << 2 << true << false;
    QTest::newRow("tvbr without he") << "" << "method=1" << 1 << false << false;
    // Switching HE off under TVBR is no conflict, so the warning must depend on the new value and
    // not on the setter being called.
    QTest::newRow("he off while tvbr") << "QaacEncode=1" << "he=0" << 1 << false << false;
}

void TestCodecSettings::qaacHeWarning()
{
    QFETCH(QString, settings);
    QFETCH(QString, change);
    QFETCH(int, method);
    QFETCH(bool, he);
    QFETCH(bool, warned);
    CodecSettings s = CodecSettingsFromKeys(settings);
    // Stands in for the message box and records each call as text, in the form
    // "message|title|text".
    RecordingPrompt prompt;
    // Takes what follows the equals sign: "method=2" gives 2 and "he=1" gives 1, which is then
    // turned into a bool for the HE setter.
    const int value = change.section(QLatin1Char('='), 1).toInt();
    if (change.startsWith(QLatin1String("he")))
        s.setQaacHe(value != 0, prompt);
    else
        s.setQaacMethod(value, prompt);
    QCOMPARE(s.qaacMethod, method);
    QCOMPARE(s.qaacHe, he);
    const QStringList expected =
        warned ? QStringList{QStringLiteral("message|Warning|TVBR is not available with HE AAC mode.")}
               : QStringList();
    // Comparing the full list of calls also catches a second warning, or one raised where none is
    // due.
    QCOMPARE(prompt.calls, expected);
}

void TestCodecSettings::barsWriteTheirEdits()
{
    // One model goes through all the steps, so each check has to follow its own setter before the
    // next call overwrites the value.
    CodecSettings s;
    // Position divided by 100, without padding: 250 gives "2.5", 900 gives "9" and 5 gives "0.05".
    // The point in these texts depends on the default locale in force.
    s.setLameVbrBar(250);
    QCOMPARE(s.lameVbr, QStringLiteral("2.5"));
    QCOMPARE(s.lameVbrBar, 250);
    s.setLameVbrBar(900);
    QCOMPARE(s.lameVbr, QStringLiteral("9"));
    s.setLameVbrBar(5);
    QCOMPARE(s.lameVbr, QStringLiteral("0.05"));
    // Musepack divides by 100 too but always shows two decimals, so 725 becomes "7.25" and 0
    // becomes "0.00".
    s.setMpcQualityBar(725);
    QCOMPARE(s.mpcQualityText(), QStringLiteral("7.25"));
    s.setMpcQualityBar(0);
    QCOMPARE(s.mpcQualityText(), QStringLiteral("0.00"));
    // This bar and the two after it are not scaled: the position is the number shown.
    s.setNeroQualityBar(73);
    QCOMPARE(s.neroQualityText(), QStringLiteral("73"));
    s.setAc3QualityBar(1023);
    QCOMPARE(s.ac3Quality, QStringLiteral("1023"));
    // The edit's text and the bar must agree in both directions: setting the bar wrote "1023", and
    // asking for the position gives 1023 again.
    QCOMPARE(s.ac3QualityBar(), 1023);
    s.setFdkVbrBar(1);
    QCOMPARE(s.fdkVbrText(), QStringLiteral("1"));

    // A real goes into an edit with the locale's decimal separator.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The bars are set again after the locale change, because lameVbr holds text that was
    // formatted when its setter ran.
    s.setLameVbrBar(250);
    s.setMpcQualityBar(725);
    const QString lame = s.lameVbr;
    const QString mpc = s.mpcQualityText();
    // Restored before the comparisons, since a failing QCOMPARE leaves the function at once and
    // would otherwise pass the German locale on to the tests that follow.
    QLocale::setDefault(previous);
    QCOMPARE(lame, QStringLiteral("2,5"));
    QCOMPARE(mpc, QStringLiteral("7,25"));
}

void TestCodecSettings::fdkVbrHints_data()
{
    // The positions cover the whole bar, 1 to 5. Some hints are ranges, so they are fixed texts
    // and cannot be computed from the position.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("hint");
    QTest::newRow("1") << 1 << "32 kbps/channel";
    QTest::newRow("2") << 2 << "40 kbps/channel";
    QTest::newRow("3") << 3 << "48-56 kbps/channel";
    QTest::newRow("4") << 4 << "64 kbps/channel";
    QTest::newRow("5") << 5 << "80-96 kbps/channel";
}

void TestCodecSettings::fdkVbrHints()
{
    QFETCH(int, position);
    QFETCH(QString, hint);
    CodecSettings s;
    s.setFdkVbrBar(position);
    QCOMPARE(s.fdkVbrHint(), hint);
}

void TestCodecSettings::oggLimitsFollowTheBitrate()
{
    CodecSettings s;
    s.oggBitrate = QStringLiteral("192");
    // The bitrate edit holds text, which is turned into a number for both limits. With 192 the
    // maximum cannot go below 192 and the minimum cannot go above it, so minimum <= bitrate <=
    // maximum holds.
    QCOMPARE(s.oggMaxLimitMinimum(), 192);
    QCOMPARE(s.oggMinLimitMaximum(), 192);
}

void TestCodecSettings::profileNeedsStereo_data()
{
    // Profile indexes are counted in each codec's own list: HE v2 is 2 for FDK but 3 for FHG and
    // Nero, where 2 is plain HE.
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("stereo");
    QTest::newRow("fdk lc") << etFDKAAC << "FDKProfile=0" << false;
    QTest::newRow("fdk he v2") << etFDKAAC << "FDKProfile=2" << true;
    QTest::newRow("fdk mpeg-2 he v2") << etFDKAAC << "FDKProfile=7" << false;
    QTest::newRow("fhg hev2") << etFHGAAC << "FHGProfile=3" << true;
    QTest::newRow("fhg he") << etFHGAAC << "FHGProfile=2" << false;
    QTest::newRow("nero hev2") << etNeroAAC << "NeroProfile=3" << true;
    // FDKProfile=2 would need stereo for FDK AAC but must not count for QAAC. The LAME row does
    // the same with three foreign profiles at once.
    QTest::newRow("qaac he") << etQAAC << "QaacHE=1;FDKProfile=2" << false;
    QTest::newRow("lame") << etLAME << "FDKProfile=2;FHGProfile=3;NeroProfile=3" << false;
}

void TestCodecSettings::profileNeedsStereo()
{
    QFETCH(TEncoderType, kind);
    QFETCH(QString, settings);
    QFETCH(bool, stereo);
    QCOMPARE(CodecSettingsFromKeys(settings).profileNeedsStereo(kind), stereo);
}

// The codec list: items, kinds and the settings window's caption per index.
void TestCodecSettings::codecList_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("item");
    QTest::addColumn<TEncoderType>("kind");
    QTest::addColumn<QString>("caption");
    // Puts the common start in front of each caption, including its two blanks after "for", which
    // are part of the expected text. The item text doubles as the row's name.
    auto row = [](int index, const char *item, TEncoderType kind, const char *caption) {
        QTest::newRow(item) << index << QString::fromUtf8(item) << kind
                            << QStringLiteral("Settings for  ") + QString::fromUtf8(caption);
    };
    // The first number is the position in the list, so inserting a codec shifts the rows after it
    // and also changes the count and the upper bound in the test below.
    row(0, "[Lossy] [*.m4a] Fraunhofer FDK AAC", etFDKAAC, "FDKAAC");
    row(1, "[Lossy] [*.m4a] FFMpeg AAC", etFFMpegAAC, "FFMpeg AAC");
    row(2, "[Lossy] [*.m4a] Fraunhofer AAC (*)", etFHGAAC, "FHGAAC");
    row(3, "[Lossy] [*.m4a] Nero AAC Encoder", etNeroAAC, "NeroAAC");
    row(4, "[Lossy] [*.m4a] Qaac (Apple AAC Encoder Frontend) (*)", etQAAC, "QAAC");
    row(5, "[Lossy] [*.ac3] FFMpeg AC3", etFFMpegAC3, "AC3");
    row(6, "[Lossy] [*.mp3] Lame", etLAME, "MP3");
    row(7, "[Lossy] [*.mpc] MusePack", etMPC, "Musepack");
    row(8, "[Lossy] [*.ogg] Ogg Vorbis", etOgg, "Ogg Vorbis");
    row(9, "[Lossy] [*.opus] Opus", etOpus, "Opus");
    row(10, "[Lossy] [*.wma] WMA", etWMA, "WMA");
    row(11, "[Lossy] [*.dts] dcaenc", etDCA, "dcaenc");
    row(12, "[Lossless] [*.m4a] Apple Lossless Audio Codec", etFFmpegALAC, "ALAC");
    row(13, "[Lossless] [*.flac] Free Lossless Audio Codec", etFLAC, "FLAC");
    row(14, "[Lossless] [*.flac] FLACCL", etFLACCL, "FLACCL");
    row(15, "[Lossless] [*.ape] Monkey's Audio", etAPE, "Monkey's Audio");
    row(16, "[Lossless] [*.tak] Tom's lossless Audio Kompressor", etTAK, "TAK");
    row(17, "[Lossless] [*.tta] True Audio", etTTA, "TTA");
    row(18, "[Lossless/hybrid] [*.wv] WavPack", etWavPack, "WavPack");
    row(19, "[Uncompressed] [*.aiff] AIFF", etAIFF, "AIFF");
    row(20, "[Uncompressed] [*.wav] WAV", etWAV, "WAV");
}

void TestCodecSettings::codecList()
{
    QFETCH(int, index);
    QFETCH(QString, item);
    QFETCH(TEncoderType, kind);
    QFETCH(QString, caption);
    QCOMPARE(CodecListItems().value(index), item);
    // Starts as a kind that no row uses, so a call that returns true without filling in the result
    // is caught by the next comparison.
    TEncoderType found = etSox;
    QVERIFY(KindForCodecIndex(index, &found));
    QCOMPARE(found, kind);
    // The way back from kind to index has to give the same row, which holds only while each kind
    // appears once in the list.
    QCOMPARE(CodecIndexForKind(kind), index);
    QCOMPARE(CodecSettingsCaption(index), caption);
    QCOMPARE(CodecListItems().size(), 21);
    // Valid indexes run from 0 to 20. The values just outside must be refused; -1 is also what Qt
    // lists report when nothing is selected.
    QVERIFY(!KindForCodecIndex(-1, &found));
    QVERIFY(!KindForCodecIndex(21, &found));
}

// Starts a QCoreApplication only, so the test needs no display; controls appear here just as
// names. The moc include after it is required because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestCodecSettings)
#include "tst_codecsettings.moc"
