#include "builders/CodecSettings.h"

#include "app/UserPrompt.h"
#include "common/IniFile.h"

#include <QLocale>

#include <functional>

namespace CodecLists {

namespace {
QStringList items(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

QStringList numbered(int first, int last)
{
    QStringList list;
    for (int i = first; i <= last; ++i)
        list.append(QString::number(i));
    return list;
}
} // namespace

#define CODEC_LIST(name, ...)                                                                      \
    const QStringList &name()                                                                      \
    {                                                                                              \
        static const QStringList list = items({__VA_ARGS__});                                      \
        return list;                                                                               \
    }

CODEC_LIST(FdkProfiles, "MPEG-4 AAC LC", "MPEG-4 HE-AAC (SBR)", "MPEG-4 HE-AAC v2 (SBR+PS)",
           "MPEG-4 AAC LD", "MPEG-4 AAC ELD", "MPEG-2 AAC LC", "MPEG-2 HE-AAC (SBR)",
           "MPEG-2 HE-AAC v2 (SBR+PS)")
CODEC_LIST(FdkMethods, "CBR", "VBR")
CODEC_LIST(FdkGaplessModes, "iTunSMPB", "ISO standard (edts + sgpd)", "Both")
CODEC_LIST(FfmpegAacBitrates, "12", "32", "48", "64", "80", "96", "112", "128", "160", "192",
           "224", "256", "320", "620")
CODEC_LIST(FhgMethods, "CBR", "VBR")
CODEC_LIST(FhgProfiles, "Auto", "LC", "HE", "HEV2")
CODEC_LIST(NeroMethods, "Quality", "Bitrate", "CBR")
CODEC_LIST(NeroProfiles, "Auto", "LC", "HE", "HEv2")
CODEC_LIST(QaacMethods, "ABR", "TVBR", "CVBR", "CBR")
CODEC_LIST(QaacQualities, "0", "1", "2")
CODEC_LIST(Ac3Methods, "Quality", "CBR")
CODEC_LIST(LameMethods, "CBR", "ABR", "VBR")
CODEC_LIST(LameTagModes, "Create Both", "Id3v1 Only", "Id3v2 Only")
CODEC_LIST(LameChannelModes, "Auto", "Simple stereo", "Joint stereo", "Forced MS stereo",
           "Dual mono", "Mono", "Left only", "Right only")
CODEC_LIST(OggMethods, "Quality", "Bitrate")
CODEC_LIST(OpusMethods, "VBR", "CVBR", "CBR")
CODEC_LIST(WmaMethods, "Quality", "Bitrate")
CODEC_LIST(WmaQualities, "10", "25", "50", "75", "90", "98")
CODEC_LIST(WmaCodecs, "Standard", "Professional", "Lossless", "Voice")
CODEC_LIST(FlacLevels, "0 - Worst", "1", "2", "3", "4", "5 - Default", "6", "7", "8 - Best")
CODEC_LIST(MacLevels, "Fast", "Normal", "High", "Extra", "Insane")
CODEC_LIST(TakPresets, "0 - Fastest", "1", "2", "3", "4 - Strongest")
CODEC_LIST(TakLevels, "None", "Extra", "Max")
CODEC_LIST(WavPackMethods, "Lossless", "Hybrid")
CODEC_LIST(LossyWavQualities, "Don't use", "Insane", "Extreme", "High", "Standart", "Economic",
           "Portable", "Extraportable")
CODEC_LIST(SampleRates, "Original", "48000", "44100", "32000", "22050", "11025", "8000", "96000",
           "192000")
CODEC_LIST(Channels, "Original", "Mono", "Stereo", "5.1")
CODEC_LIST(BitDepths, "Original", "16", "24", "32")

#undef CODEC_LIST

const QStringList &FlacclLevels()
{
    static const QStringList list = numbered(0, 11);
    return list;
}

QString ItemText(const QStringList &list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

} // namespace CodecLists

// ---------------------------------------------------------------- storage

const QVector<SettingsField<CodecSettings>> &CodecSettingsFields()
{
    using C = CodecSettings;
    using F = SettingsField<C>;
    namespace L = CodecLists;
    const QString S = QStringLiteral("Settings");
    const QString s = QStringLiteral("settings");
    const QString tak = QStringLiteral("tak");
    const QString sox = QStringLiteral("sox");
    auto last = [](const QStringList &list) { return int(list.size()) - 1; };
    static const QVector<F> fields = {
        {S, QStringLiteral("FDKProfile"), &C::fdkProfile, 0, last(L::FdkProfiles())},
        {S, QStringLiteral("DFKMethod"), &C::fdkMethod, 0, last(L::FdkMethods())},
        {S, QStringLiteral("FDKBitrate"), &C::fdkBitrate},
        {S, QStringLiteral("FDKVBR"), &C::fdkVbr, L::FdkVbrMin, L::FdkVbrMax},
        {S, QStringLiteral("FDKGapp"), &C::fdkGapless, 0, last(L::FdkGaplessModes())},
        {S, QStringLiteral("FAACBitrate"), &C::ffmpegAacBitrate},
        {S, QStringLiteral("FHGEncode"), &C::fhgMethod, 0, last(L::FhgMethods())},
        {S, QStringLiteral("FHGBitrate"), &C::fhgBitrate},
        {S, QStringLiteral("FHGQuality"), &C::fhgQuality},
        {S, QStringLiteral("FHGProfile"), &C::fhgProfile, 0, last(L::FhgProfiles())},
        {S, QStringLiteral("NeroEncode"), &C::neroMethod, 0, last(L::NeroMethods())},
        {S, QStringLiteral("NeroQuality2"), &C::neroQuality, 0, L::NeroQualityMax},
        {S, QStringLiteral("NeroBitrate"), &C::neroBitrate},
        {S, QStringLiteral("NeroProfile"), &C::neroProfile, 0, last(L::NeroProfiles())},
        {S, QStringLiteral("QaacEncode"), &C::qaacMethod, 0, last(L::QaacMethods())},
        {S, QStringLiteral("QaacQuality"), &C::qaacQuality},
        {S, QStringLiteral("QaacBitrate"), &C::qaacBitrate},
        {S, QStringLiteral("QaacProfile"), &C::qaacEncodingQuality, 0, last(L::QaacQualities())},
        {S, QStringLiteral("QaacHE"), &C::qaacHe},
        {S, QStringLiteral("QaacND"), &C::qaacNoDelay},
        {S, QStringLiteral("AftenEncode"), &C::ac3Method, 0, last(L::Ac3Methods())},
        {S, QStringLiteral("AftenQuality"), &C::ac3Quality},
        {S, QStringLiteral("AftenBitrate"), &C::ac3Bitrate},
        {s, QStringLiteral("aftendlg2"), &C::ac3Dialog},
        {S, QStringLiteral("AfternDlg"), &C::ac3DialogValue},
        {S, QStringLiteral("LAmeEncode"), &C::lameMethod, 0, last(L::LameMethods())},
        {S, QStringLiteral("LameBit"), &C::lameBitrate},
        {S, QStringLiteral("LameVBR2"), &C::lameVbr},
        {s, QStringLiteral("LameQBar"), &C::lameVbrBar, 0, L::LameVbrBarMax},
        {S, QStringLiteral("LameQ"), &C::lameQuality},
        {S, QStringLiteral("LameTag"), &C::lameTagMode, 0, last(L::LameTagModes())},
        {s, QStringLiteral("lamechannel"), &C::lameChannelMode, 0, last(L::LameChannelModes())},
        {s, QStringLiteral("lamelabelwright"), &C::lameUseTagTool},
        {S, QStringLiteral("MPC"), &C::mpcQuality, 0, L::MpcQualityBarMax},
        {S, QStringLiteral("OggEncode"), &C::oggMethod, 0, last(L::OggMethods())},
        {S, QStringLiteral("OggQuality"), &C::oggQuality},
        {S, QStringLiteral("OggBitrate"), &C::oggBitrate},
        {S, QStringLiteral("OggManaged"), &C::oggManaged},
        {S, QStringLiteral("OggMin"), &C::oggMinBitrate},
        {S, QStringLiteral("OggMax"), &C::oggMaxBitrate},
        {s, QStringLiteral("OggTag"), &C::oggUseTagTool},
        {S, QStringLiteral("OpusEnc"), &C::opusMethod, 0, last(L::OpusMethods())},
        {S, QStringLiteral("OpusBitrate"), &C::opusBitrate},
        {S, QStringLiteral("OpusQuality"), &C::opusComplexity},
        {s, QStringLiteral("OpusTag"), &C::opusUseTagTool},
        {S, QStringLiteral("WMAMethod"), &C::wmaMethod, 0, last(L::WmaMethods())},
        {S, QStringLiteral("WMAQaulity"), &C::wmaQuality, 0, last(L::WmaQualities())},
        {S, QStringLiteral("WMABitrate"), &C::wmaBitrate},
        {S, QStringLiteral("WMACodec"), &C::wmaCodec, 0, last(L::WmaCodecs())},
        {S, QStringLiteral("FlacComp"), &C::flacLevel, 0, last(L::FlacLevels())},
        {S, QStringLiteral("FlacEMS"), &C::flacEms},
        {s, QStringLiteral("flactag"), &C::flacUseTagTool},
        {s, QStringLiteral("flacverify"), &C::flacVerify},
        {s, QStringLiteral("flaccllvl"), &C::flacclLevel, 0, last(L::FlacclLevels())},
        {s, QStringLiteral("flaccltag"), &C::flacclUseTagTool},
        {S, QStringLiteral("MAC"), &C::macLevel, 0, last(L::MacLevels())},
        {tak, QStringLiteral("takpreset"), &C::takPreset, 0, last(L::TakPresets())},
        {tak, QStringLiteral("level"), &C::takLevel, 0, last(L::TakLevels())},
        {tak, QStringLiteral("md5"), &C::takMd5},
        {tak, QStringLiteral("verify"), &C::takVerify},
        {S, QStringLiteral("WPMethod"), &C::wavPackMethod, 0, last(L::WavPackMethods())},
        {s, QStringLiteral("WPBitrate"), &C::wavPackBitrate},
        {S, QStringLiteral("WPCorrect"), &C::wavPackCorrection},
        {S, QStringLiteral("WPExtra"), &C::wavPackExtra},
        {s, QStringLiteral("lossywav"), &C::lossyWavQuality, 0, last(L::LossyWavQualities())},
        {s, QStringLiteral("lossyextra"), &C::lossyWavExtra},
        {sox, QStringLiteral("Sample"), &C::sampleRate, 0, last(L::SampleRates())},
        {sox, QStringLiteral("Channel"), &C::channels, 0, last(L::Channels())},
        {S, QStringLiteral("Depth"), &C::bitDepth, 0, last(L::BitDepths())},
    };
    return fields;
}

const SettingsField<CodecSettings> *CodecSettingsField(const QString &key)
{
    for (const SettingsField<CodecSettings> &field : CodecSettingsFields()) {
        if (field.key.compare(key, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

CodecSettings CodecSettings::readFrom(const IniFile &ini)
{
    return ReadSettingsFields(ini, CodecSettingsFields());
}

void CodecSettings::writeTo(IniFile &ini) const
{
    WriteSettingsFields(ini, CodecSettingsFields(), *this);
}

CodecSettings LoadCodecSettings(const QString &settingsFile)
{
    return CodecSettings::readFrom(IniFile(settingsFile));
}

bool SaveCodecSettings(const QString &settingsFile, const CodecSettings &settings)
{
    IniFile ini(settingsFile);
    settings.writeTo(ini);
    return ini.save();
}

// ---------------------------------------------------------------- edits and bars

QString CodecSettings::fdkVbrText() const
{
    return QString::number(fdkVbr);
}

QString CodecSettings::fdkVbrHint() const
{
    static const QStringList hints = {
        QStringLiteral("32 kbps/channel"), QStringLiteral("40 kbps/channel"),
        QStringLiteral("48-56 kbps/channel"), QStringLiteral("64 kbps/channel"),
        QStringLiteral("80-96 kbps/channel")};
    return CodecLists::ItemText(hints, fdkVbr - CodecLists::FdkVbrMin);
}

QString CodecSettings::neroQualityText() const
{
    return QString::number(neroQuality);
}

QString CodecSettings::mpcQualityText() const
{
    return QLocale().toString(mpcQuality / 100.0, 'f', 2);
}

int CodecSettings::ac3QualityBar() const
{
    return ac3Quality.trimmed().toInt();
}

void CodecSettings::setFdkVbrBar(int position)
{
    fdkVbr = position;
}

void CodecSettings::setNeroQualityBar(int position)
{
    neroQuality = position;
}

void CodecSettings::setAc3QualityBar(int position)
{
    ac3Quality = QString::number(position);
}

void CodecSettings::setLameVbrBar(int position)
{
    lameVbrBar = position;
    lameVbr = QLocale().toString(position / 100.0, 'f', QLocale::FloatingPointShortest);
}

void CodecSettings::setMpcQualityBar(int position)
{
    mpcQuality = position;
}

void CodecSettings::setQaacMethod(int method, UserPrompt &prompt)
{
    qaacMethod = method;
    if (qaacHe && qaacMethod == CodecLists::QaacTvbr) {
        prompt.message(QaacHeWarningCaption, QaacHeWarningText, UserPrompt::Icon::Warning);
        qaacHe = false;
    }
}

void CodecSettings::setQaacHe(bool on, UserPrompt &prompt)
{
    qaacHe = on;
    if (qaacHe && qaacMethod == CodecLists::QaacTvbr) {
        prompt.message(QaacHeWarningCaption, QaacHeWarningText, UserPrompt::Icon::Warning);
        qaacHe = false;
    }
}

// ---------------------------------------------------------------- enabled controls

namespace {

using Rule = std::function<bool(const CodecSettings &)>;

const QVector<QPair<QString, Rule>> &controlRules()
{
    using C = CodecSettings;
    namespace L = CodecLists;
    auto on = [](const char *name, Rule rule) { return qMakePair(QString::fromLatin1(name), rule); };
    static const QVector<QPair<QString, Rule>> rules = {
        on("FDKBitrateEdit", [](const C &s) { return s.fdkMethod == L::FdkCbr; }),
        on("FDKVBREdit", [](const C &s) { return s.fdkMethod == L::FdkVbr; }),
        on("FDKVBRBar", [](const C &s) { return s.fdkMethod == L::FdkVbr; }),
        on("FDKVBRBitEdit", [](const C &s) { return s.fdkMethod == L::FdkVbr; }),
        on("FHGBitrateEdit", [](const C &s) { return s.fhgMethod == L::FhgCbr; }),
        on("FHGProfileList", [](const C &s) { return s.fhgMethod == L::FhgCbr; }),
        on("FHGQualityEdit", [](const C &s) { return s.fhgMethod == L::FhgVbr; }),
        on("NeroQualityEdit", [](const C &s) { return s.neroMethod == L::NeroQuality; }),
        on("NeroQualityBar", [](const C &s) { return s.neroMethod == L::NeroQuality; }),
        on("NeroBitrateEdit", [](const C &s) { return s.neroMethod != L::NeroQuality; }),
        on("QaacvQualityEdit", [](const C &s) { return s.qaacMethod == L::QaacTvbr; }),
        on("QaacBitrateEdit", [](const C &s) { return s.qaacMethod != L::QaacTvbr; }),
        on("AftenQualityEdit", [](const C &s) { return s.ac3Method == L::Ac3Quality; }),
        on("AftenQualityBar", [](const C &s) { return s.ac3Method == L::Ac3Quality; }),
        on("AftenBitrateEdit", [](const C &s) { return s.ac3Method == L::Ac3Cbr; }),
        on("AftenDialogEdit", [](const C &s) { return s.ac3Dialog; }),
        on("LameVBREdit", [](const C &s) { return s.lameMethod == L::LameVbr; }),
        on("LameVBRBar", [](const C &s) { return s.lameMethod == L::LameVbr; }),
        on("LameBitrateEdit", [](const C &s) { return s.lameMethod != L::LameVbr; }),
        on("LameTagList", [](const C &s) { return !s.lameUseTagTool; }),
        on("OggQualityEdit", [](const C &s) { return s.oggMethod == L::OggQuality; }),
        on("OggBitrateEdit", [](const C &s) { return s.oggMethod == L::OggBitrate; }),
        on("OggManagedBitrateBtn", [](const C &s) { return s.oggMethod == L::OggBitrate; }),
        on("OggMinBitrateEdit",
           [](const C &s) { return s.oggMethod == L::OggBitrate && !s.oggManaged; }),
        on("OggMaxBitrateEdit",
           [](const C &s) { return s.oggMethod == L::OggBitrate && !s.oggManaged; }),
        on("WMAQualityList", [](const C &s) { return s.wmaMethod == L::WmaQuality; }),
        on("WMABitrateEdit", [](const C &s) { return s.wmaMethod == L::WmaBitrate; }),
        on("WavPackBitrateEdit", [](const C &s) { return s.wavPackMethod == L::WavPackHybrid; }),
        on("WavPackCorrectionBtn",
           [](const C &s) { return s.wavPackMethod == L::WavPackHybrid; }),
        on("LossyWAVEncoderOptBtn",
           [](const C &s) { return s.lossyWavQuality != L::LossyWavNotUsed; }),
    };
    return rules;
}

} // namespace

const QStringList &DependentControlNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const auto &rule : controlRules())
            list.append(rule.first);
        return list;
    }();
    return names;
}

bool CodecSettings::controlEnabled(const QString &objectName) const
{
    for (const auto &rule : controlRules()) {
        if (rule.first == objectName)
            return rule.second(*this);
    }
    return true;
}

bool CodecSettings::lossyWavListEnabled(TEncoderType kind) const
{
    switch (kind) {
    case etFFmpegALAC:
    case etFLAC:
    case etFLACCL:
    case etAPE:
    case etTAK:
    case etTTA:
        return true;
    case etWavPack:
        return wavPackMethod == CodecLists::WavPackLossless;
    default:
        return false;
    }
}

bool CodecSettings::lossyWavExtraEnabled(TEncoderType kind) const
{
    return lossyWavListEnabled(kind) && lossyWavQuality != CodecLists::LossyWavNotUsed;
}

int CodecSettings::oggMaxLimitMinimum() const
{
    return oggBitrate.trimmed().toInt();
}

int CodecSettings::oggMinLimitMaximum() const
{
    return oggBitrate.trimmed().toInt();
}

bool CodecSettings::profileNeedsStereo(TEncoderType kind) const
{
    switch (kind) {
    case etFDKAAC:
        return fdkProfile == CodecLists::FdkProfileHeV2;
    case etFHGAAC:
        return fhgProfile == CodecLists::FhgProfileHeV2;
    case etNeroAAC:
        return neroProfile == CodecLists::NeroProfileHeV2;
    default:
        return false;
    }
}
