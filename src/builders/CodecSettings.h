#pragma once

#include "app/SettingsFields.h"
#include "common/UnitCommonTypes.h"

#include <QString>
#include <QStringList>
#include <QVector>

class IniFile;
class UserPrompt;

// The item lists of the codec settings window. A stored list value is an
// index into one of these.
namespace CodecLists {
const QStringList &FdkProfiles();      // "MPEG-4 AAC LC", ...
const QStringList &FdkMethods();       // "CBR", "VBR"
const QStringList &FdkGaplessModes();  // "iTunSMPB", "ISO standard (edts + sgpd)", "Both"
const QStringList &FfmpegAacBitrates(); // the editable list's items, kbit/s
const QStringList &FhgMethods();       // "CBR", "VBR"
const QStringList &FhgProfiles();      // "Auto", "LC", "HE", "HEV2"
const QStringList &NeroMethods();      // "Quality", "Bitrate", "CBR"
const QStringList &NeroProfiles();     // "Auto", "LC", "HE", "HEv2"
const QStringList &QaacMethods();      // "ABR", "TVBR", "CVBR", "CBR"
const QStringList &QaacQualities();    // "0", "1", "2"
const QStringList &Ac3Methods();       // "Quality", "CBR"
const QStringList &LameMethods();      // "CBR", "ABR", "VBR"
const QStringList &LameTagModes();     // "Create Both", "Id3v1 Only", "Id3v2 Only"
const QStringList &LameChannelModes(); // "Auto", "Simple stereo", ...
const QStringList &OggMethods();       // "Quality", "Bitrate"
const QStringList &OpusMethods();      // "VBR", "CVBR", "CBR"
const QStringList &WmaMethods();       // "Quality", "Bitrate"
const QStringList &WmaQualities();     // "10", "25", "50", "75", "90", "98"
const QStringList &WmaCodecs();        // "Standard", "Professional", "Lossless", "Voice"
const QStringList &FlacLevels();       // "0 - Worst", "1", ..., "8 - Best"
const QStringList &FlacclLevels();     // "0" ... "11"
const QStringList &MacLevels();        // "Fast", "Normal", "High", "Extra", "Insane"
const QStringList &TakPresets();       // "0 - Fastest", "1", "2", "3", "4 - Strongest"
const QStringList &TakLevels();        // "None", "Extra", "Max"
const QStringList &WavPackMethods();   // "Lossless", "Hybrid"
const QStringList &LossyWavQualities(); // "Don't use", "Insane", ...
const QStringList &SampleRates();      // "Original", "48000", "44100", ...
const QStringList &Channels();         // "Original", "Mono", "Stereo", "5.1"
const QStringList &BitDepths();        // "Original", "16", "24", "32"

// The text of item index of a list; empty when the index is outside it.
QString ItemText(const QStringList &items, int index);

// Item indexes the builders test by name.
enum FdkMethod { FdkCbr = 0, FdkVbr = 1 };
enum FhgMethod { FhgCbr = 0, FhgVbr = 1 };
enum NeroMethod { NeroQuality = 0, NeroBitrate = 1, NeroCbr = 2 };
enum QaacMethod { QaacAbr = 0, QaacTvbr = 1, QaacCvbr = 2, QaacCbr = 3 };
enum Ac3Method { Ac3Quality = 0, Ac3Cbr = 1 };
enum LameMethod { LameCbr = 0, LameAbr = 1, LameVbr = 2 };
enum OggMethod { OggQuality = 0, OggBitrate = 1 };
enum OpusMethod { OpusVbr = 0, OpusCvbr = 1, OpusCbr = 2 };
enum WmaMethod { WmaQuality = 0, WmaBitrate = 1 };
enum WavPackMethod { WavPackLossless = 0, WavPackHybrid = 1 };
constexpr int LossyWavNotUsed = 0;
constexpr int FdkProfileHeV2 = 2;
constexpr int FhgProfileHeV2 = 3;
constexpr int NeroProfileHeV2 = 3;

// Ranges of the bars and edits.
constexpr int FdkVbrMin = 1, FdkVbrMax = 5;
constexpr int NeroQualityMax = 100;
constexpr int QaacQualityMax = 127;
constexpr int Ac3QualityMax = 1023;
constexpr int Ac3DialogMin = -31, Ac3DialogMax = -1;
constexpr int LameVbrBarMax = 900;
constexpr int MpcQualityBarMax = 1000;
constexpr int DcaBitrateMin = 32, DcaBitrateMax = 4096;
constexpr int WavPackBitrateMin = 24, WavPackBitrateMax = 9600;
} // namespace CodecLists

// The values of the codec settings window: one member per control, with the
// default the window shows when nothing is stored. The builders read this
// model; the window edits it and keeps no values of its own.
struct CodecSettings {
    // FDK AAC
    int fdkProfile = 0;                     // FDKProfileList
    int fdkMethod = CodecLists::FdkCbr;     // FDKMethodList
    QString fdkBitrate = QStringLiteral("128"); // FDKBitrateEdit
    int fdkVbr = 3;                         // FDKVBRBar; FDKVBREdit shows it
    int fdkGapless = 0;                     // FDKGaplessList
    // FFMpeg AAC
    QString ffmpegAacBitrate = QStringLiteral("128"); // FAACBitrateEdit
    // Fraunhofer AAC
    int fhgMethod = CodecLists::FhgCbr;         // FHGMethodList
    QString fhgBitrate = QStringLiteral("128"); // FHGBitrateEdit
    QString fhgQuality = QStringLiteral("6");   // FHGQualityEdit
    int fhgProfile = 0;                         // FHGProfileList
    // Nero AAC
    int neroMethod = CodecLists::NeroQuality;    // NeroMethodList
    int neroQuality = CodecLists::NeroQualityMax / 2; // NeroQualityBar; NeroQualityEdit shows it
    QString neroBitrate = QStringLiteral("128"); // NeroBitrateEdit
    int neroProfile = 0;                         // NeroProfileList
    // QAAC
    int qaacMethod = CodecLists::QaacAbr;       // QaacEncodeMethodList
    QString qaacQuality = QStringLiteral("64"); // QaacvQualityEdit
    QString qaacBitrate = QStringLiteral("128"); // QaacBitrateEdit
    int qaacEncodingQuality = 2;                // QaacQualityList (no command line uses it)
    bool qaacHe = false;                        // QaacHEBtn
    bool qaacNoDelay = false;                   // QaacNoDelayBtn
    // FFMpeg AC3
    int ac3Method = CodecLists::Ac3Quality;      // AftenEncodeList
    QString ac3Quality = QStringLiteral("240");  // AftenQualityEdit (and its bar)
    QString ac3Bitrate = QStringLiteral("320");  // AftenBitrateEdit
    bool ac3Dialog = false;                      // AftenDialogBtn
    QString ac3DialogValue = QStringLiteral("-31"); // AftenDialogEdit
    // LAME
    int lameMethod = CodecLists::LameVbr;        // LameEncodeList
    QString lameBitrate = QStringLiteral("128"); // LameBitrateEdit
    QString lameVbr = QStringLiteral("2");       // LameVBREdit
    int lameVbrBar = 200;                        // LameVBRBar
    QString lameQuality = QStringLiteral("3");   // LameQualityEdit
    int lameTagMode = 0;                         // LameTagList
    int lameChannelMode = 0;                     // LameChannelList
    bool lameUseTagTool = true;                  // LameUseLabelwrightBtn
    // MusePack
    int mpcQuality = 500;                        // MPCQualityBar; MPCQualityEdit shows it ÷ 100
    // Ogg Vorbis
    int oggMethod = CodecLists::OggQuality;      // OggencodeList
    QString oggQuality = QStringLiteral("6");    // OggQualityEdit
    QString oggBitrate = QStringLiteral("128");  // OggBitrateEdit
    bool oggManaged = false;                     // OggManagedBitrateBtn
    QString oggMinBitrate = QStringLiteral("112"); // OggMinBitrateEdit
    QString oggMaxBitrate = QStringLiteral("160"); // OggMaxBitrateEdit
    bool oggUseTagTool = false;                  // OggUseLabelwrightBtn
    // Opus
    int opusMethod = CodecLists::OpusVbr;        // OpusEncodeMethodList
    QString opusBitrate = QStringLiteral("128"); // OpusBitrateEdit
    QString opusComplexity = QStringLiteral("8"); // OpusCompEdit
    bool opusUseTagTool = false;                 // OpusUseLabelwrightBtn
    // WMA
    int wmaMethod = CodecLists::WmaBitrate;      // WMAMethodList
    int wmaQuality = 3;                          // WMAQualityList
    QString wmaBitrate = QStringLiteral("128");  // WMABitrateEdit
    int wmaCodec = 0;                            // WMACodecList
    // dcaenc (not stored)
    QString dcaBitrate = QStringLiteral("1504"); // DCABitrateEdit (and its bar)
    // FLAC
    int flacLevel = 5;                           // FLACCompList
    bool flacEms = false;                        // FLACEMSBtn
    bool flacUseTagTool = true;                  // FLACUseLabelwrightBtn
    bool flacVerify = false;                     // FLACVerifyBtn
    // FLACCL
    int flacclLevel = 7;                         // FLACCLLevelList
    bool flacclUseTagTool = true;                // FLACCLUseLabelwrightBtn
    // Monkey's Audio
    int macLevel = 1;                            // MACLevelList
    // TAK
    int takPreset = 4;                           // TAKPresetList
    int takLevel = 0;                            // TAKLevelList
    bool takMd5 = false;                         // TAKMd5Btn
    bool takVerify = false;                      // TAKVerifyBtn
    // WavPack
    int wavPackMethod = CodecLists::WavPackLossless; // WavPackMethodList
    QString wavPackBitrate = QStringLiteral("256");  // WavPackBitrateEdit
    bool wavPackCorrection = true;               // WavPackCorrectionBtn
    bool wavPackExtra = true;                    // WavPackExtraBtn
    // lossyWAV (lossless codecs)
    int lossyWavQuality = CodecLists::LossyWavNotUsed; // LossyWAVQualityList
    bool lossyWavExtra = false;                  // LossyWAVEncoderOptBtn
    // decoder options
    int sampleRate = 0;                          // SampleList
    int channels = 0;                            // ChannelList
    int bitDepth = 0;                            // BitDepthList

    static CodecSettings readFrom(const IniFile &ini);
    void writeTo(IniFile &ini) const;

    // --- texts the edits show, derived from a bar ---
    QString fdkVbrText() const;      // FDKVBREdit: the bar position
    QString fdkVbrHint() const;      // FDKVBRBitEdit: "32 kbps/channel", ...
    QString neroQualityText() const; // NeroQualityEdit: the bar position
    QString mpcQualityText() const;  // MPCQualityEdit: position ÷ 100, two decimals
    int ac3QualityBar() const;       // AftenQualityBar: the edit's number

    // --- the dependent-control rules of the window ---
    // Moving a bar writes the edit that follows it.
    void setFdkVbrBar(int position);
    void setNeroQualityBar(int position);
    void setAc3QualityBar(int position);
    void setLameVbrBar(int position); // LameVBREdit := position ÷ 100 (locale separator)
    void setMpcQualityBar(int position);
    // TVBR together with HE AAC mode: warns and unchecks HE AAC mode, whichever
    // of the two changed last.
    void setQaacMethod(int method, UserPrompt &prompt);
    void setQaacHe(bool on, UserPrompt &prompt);
    // Whether a control (by object name) is enabled under the current values.
    // Controls without a rule are always enabled.
    bool controlEnabled(const QString &objectName) const;
    // The lossyWAV list is enabled only for a codec that can take it (Apple
    // Lossless, FLAC, FLACCL, Monkey's Audio, TAK, TTA, WavPack "Lossless");
    // its extra-options box only when a quality is chosen as well.
    bool lossyWavListEnabled(TEncoderType kind) const;
    bool lossyWavExtraEnabled(TEncoderType kind) const;
    // Ogg limits: the bitrate is the least maximum and the greatest minimum.
    int oggMaxLimitMinimum() const;
    int oggMinLimitMaximum() const;

    // FDK "MPEG-4 HE-AAC v2 (SBR+PS)", Fraunhofer "HEV2" or Nero "HEv2" needs
    // stereo input.
    bool profileNeedsStereo(TEncoderType kind) const;
};

// The object names controlEnabled has a rule for.
const QStringList &DependentControlNames();

// The TVBR / HE AAC warning, as the window shows it.
inline const QString QaacHeWarningCaption = QStringLiteral("Warning");
inline const QString QaacHeWarningText = QStringLiteral("TVBR is not available with HE AAC mode.");

CodecSettings LoadCodecSettings(const QString &settingsFile);
bool SaveCodecSettings(const QString &settingsFile, const CodecSettings &settings);

// Where each value is stored. The four TAK keys live in "tak", "Sample" and
// "Channel" in "sox", a group of later keys in "settings" and the rest in
// "Settings" ("settings" and "Settings" name one section).
const QVector<SettingsField<CodecSettings>> &CodecSettingsFields();
// The field of a key (keys compare without case), or nullptr.
const SettingsField<CodecSettings> *CodecSettingsField(const QString &key);
