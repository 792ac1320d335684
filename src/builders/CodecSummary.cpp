#include "builders/CodecSummary.h"

#include "builders/CodecSettings.h"
#include "builders/EncoderTemplates.h"
#include "engine/SettingsSummary.h"

namespace L = CodecLists;

namespace {

QString kbps(const QString &label, const QString &bitrate)
{
    return label + bitrate + QStringLiteral(" kbps");
}

QString cbrLine(const QString &bitrate)
{
    return kbps(QStringLiteral("CBR: "), bitrate);
}

QString qaacModeText(const CodecSettings &s)
{
    switch (s.qaacMethod) {
    case L::QaacAbr: return kbps(QStringLiteral("ABR: "), s.qaacBitrate);
    case L::QaacTvbr: return QStringLiteral("TVBR: ") + s.qaacQuality;
    case L::QaacCvbr: return kbps(QStringLiteral("CVBR: "), s.qaacBitrate);
    default: return cbrLine(s.qaacBitrate);
    }
}

QString neroModeText(const CodecSettings &s)
{
    switch (s.neroMethod) {
    case L::NeroQuality: return QStringLiteral("Quality: ") + s.neroQualityText();
    case L::NeroBitrate: return kbps(QStringLiteral("ABR: "), s.neroBitrate);
    default: return cbrLine(s.neroBitrate);
    }
}

QString lameModeText(const CodecSettings &s)
{
    switch (s.lameMethod) {
    case L::LameCbr: return cbrLine(s.lameBitrate);
    case L::LameAbr: return kbps(QStringLiteral("ABR: "), s.lameBitrate);
    default: return QStringLiteral("VBR: ") + s.lameVbr;
    }
}

QString ac3ModeText(const CodecSettings &s)
{
    return s.ac3Method == L::Ac3Quality ? QStringLiteral("Quality: ") + s.ac3Quality
                                        : cbrLine(s.ac3Bitrate);
}

QString macLevelText(const CodecSettings &s)
{
    return L::ItemText(L::MacLevels(), s.macLevel);
}

} // namespace

QString CodecSummaryPart(TEncoderType kind, const CodecSettings &s)
{
    switch (kind) {
    case etFDKAAC:
        return s.fdkMethod == L::FdkCbr ? kbps(QStringLiteral("Bitrate: "), s.fdkBitrate)
                                        : QStringLiteral("VBR:") + s.fdkVbrText();
    case etFFMpegAAC:
        return kbps(QStringLiteral("Bitrate: "), s.ffmpegAacBitrate);
    case etFHGAAC:
        return s.fhgMethod == L::FhgCbr ? cbrLine(s.fhgBitrate)
                                        : QStringLiteral("VBR: ") + s.fhgQuality;
    case etNeroAAC:
        return neroModeText(s);
    case etQAAC:
        return qaacModeText(s);
    case etFFMpegAC3:
        return ac3ModeText(s);
    case etLAME:
        return lameModeText(s);
    case etMPC:
        return QStringLiteral("Quality: ") + s.mpcQualityText();
    case etOgg:
        return s.oggMethod == L::OggQuality ? QStringLiteral("Quality: ") + s.oggQuality
                                            : kbps(QStringLiteral("Bitrate: "), s.oggBitrate);
    case etOpus: {
        const QString label = L::ItemText(L::OpusMethods(), s.opusMethod);
        return kbps(label + QStringLiteral(": "), s.opusBitrate);
    }
    case etWMA:
        return s.wmaMethod == L::WmaQuality
                   ? QStringLiteral("Quality: ") + L::ItemText(L::WmaQualities(), s.wmaQuality)
                   : kbps(QStringLiteral("Bitrate: "), s.wmaBitrate);
    case etFLAC:
        return QStringLiteral("Comp. Level: ") + QString::number(s.flacLevel);
    case etFLACCL:
        // The label counts from FLACCompList, not from the FLACCL level list.
        return QStringLiteral("Comp. Level: ") + QString::number(s.flacLevel + 1);
    case etAPE:
        return QStringLiteral("Comp. Level: ") + macLevelText(s);
    case etTAK:
        return QStringLiteral("Preset: ") + L::ItemText(L::TakPresets(), s.takPreset);
    case etWavPack:
        return s.wavPackMethod == L::WavPackLossless
                   ? QStringLiteral("Lossless")
                   : kbps(QStringLiteral("Hybrid: "), s.wavPackBitrate);
    case etDCA:
        return kbps(QStringLiteral("Bitrate: "), s.dcaBitrate);
    default: // Apple Lossless, TTA, AIFF, WAV
        return QStringLiteral("No options");
    }
}

QString CodecSummaryLabel(TEncoderType kind, const CodecSettings &s)
{
    return QStringLiteral("Sample rate: ") + L::ItemText(L::SampleRates(), s.sampleRate) +
           QStringLiteral(" | Channels: ") + L::ItemText(L::Channels(), s.channels) +
           QStringLiteral(" | Bit depth: ") + L::ItemText(L::BitDepths(), s.bitDepth) +
           QStringLiteral(" | ") + CodecSummaryPart(kind, s);
}

QStringList EncoderSummaryLines(TEncoderType kind, const CodecSettings &s)
{
    switch (kind) {
    case etFDKAAC:
        return {QStringLiteral("Encoder: FDKAAC"),
                QStringLiteral("Profile: ") + L::ItemText(L::FdkProfiles(), s.fdkProfile),
                QStringLiteral("Bitrate: ") + s.fdkBitrate,
                QStringLiteral("Gapless: ") + L::ItemText(L::FdkGaplessModes(), s.fdkGapless)};
    case etFFMpegAAC:
        return {QStringLiteral("Encoder: FFMpeg AAC"),
                kbps(QStringLiteral("Bitrate: "), s.ffmpegAacBitrate)};
    case etFHGAAC:
        if (s.fhgMethod == L::FhgCbr)
            return {QStringLiteral("Encoder: FHG AAC"), cbrLine(s.fhgBitrate),
                    QStringLiteral("Profile: ") + L::ItemText(L::FhgProfiles(), s.fhgProfile)};
        return {QStringLiteral("Encoder: FHG AAC"), QStringLiteral("VBR: ") + s.fhgQuality};
    case etNeroAAC:
        return {QStringLiteral("Encoder: Nero AAC"), neroModeText(s),
                QStringLiteral("Profile: ") + L::ItemText(L::NeroProfiles(), s.neroProfile)};
    case etQAAC:
        return {QStringLiteral("Encoder: QAAC"), qaacModeText(s),
                QStringLiteral("Encoding quality: ") +
                    L::ItemText(L::QaacQualities(), s.qaacEncodingQuality),
                QStringLiteral("HE AAC mode: ") + BoolText(s.qaacHe)};
    case etFFMpegAC3:
        return {QStringLiteral("Encoder: FFMpeg AC3"), ac3ModeText(s)};
    case etLAME:
        return {QStringLiteral("Encoder: Lame"), lameModeText(s),
                QStringLiteral("Algorithm quality: ") + s.lameQuality};
    case etMPC:
        return {QStringLiteral("Encoder: MPC"), QStringLiteral("Quality: ") + s.mpcQualityText()};
    case etOgg:
        if (s.oggMethod == L::OggQuality)
            return {QStringLiteral("Encoder: Ogg Vorbis"),
                    QStringLiteral("Quality: ") + s.oggQuality};
        return {QStringLiteral("Encoder: Ogg Vorbis"),
                kbps(QStringLiteral("Bitrate: "), s.oggBitrate),
                QStringLiteral("Managed bitrate: ") + BoolText(s.oggManaged)};
    case etOpus: {
        const QString mode = s.opusMethod == L::OpusVbr
                                 ? kbps(QStringLiteral("VBR: "), s.opusBitrate)
                                 : L::ItemText(L::OpusMethods(), s.opusMethod) +
                                       QStringLiteral(": ") + s.opusBitrate;
        return {QStringLiteral("Encoder: Opus"), mode,
                QStringLiteral("Complexity: ") + s.opusComplexity};
    }
    case etWMA: {
        const QString mode = s.wmaMethod == L::WmaQuality
                                 ? QStringLiteral("Quality: ") +
                                       L::ItemText(L::WmaQualities(), s.wmaQuality)
                                 : QStringLiteral("Bitrate: ") + s.wmaBitrate;
        return {QStringLiteral("Encoder: WMAEncoder"), mode,
                QStringLiteral("Codec: ") + L::ItemText(L::WmaCodecs(), s.wmaCodec)};
    }
    case etFFmpegALAC:
        return {QStringLiteral("Encoder: ALAC")};
    case etFLAC:
        return {QStringLiteral("Encoder: FLAC"),
                QStringLiteral("Compression Level: ") + QString::number(s.flacLevel),
                QStringLiteral("Exhaustive model search: ") + BoolText(s.flacEms)};
    case etFLACCL:
        return {QStringLiteral("Encoder: FLACCL"),
                QStringLiteral("Compression Level: ") + QString::number(s.flacLevel + 1)};
    case etAPE:
        return {QStringLiteral("Encoder: Monkey's Audio"),
                QStringLiteral("Compression Level: ") + macLevelText(s)};
    case etTAK:
        return {QStringLiteral("Encoder: TAK"),
                QStringLiteral("Preset: ") + L::ItemText(L::TakPresets(), s.takPreset)};
    case etTTA:
        return {QStringLiteral("Encoder: TTA")};
    case etWavPack: {
        QStringList lines = {QStringLiteral("Encoder: WavPack")};
        if (s.wavPackMethod == L::WavPackLossless) {
            lines.append(QStringLiteral("Lossless"));
        } else {
            lines.append(kbps(QStringLiteral("Hybrid: "), s.wavPackBitrate));
            lines.append(QStringLiteral("Create correction file: ") +
                         BoolText(s.wavPackCorrection));
        }
        lines.append(QStringLiteral("Extra encode processing: ") + BoolText(s.wavPackExtra));
        return lines;
    }
    case etAIFF:
        return {QStringLiteral("Encoder: AIFF")};
    case etWAV:
        return {QStringLiteral("Encoder: Wav")};
    case etDCA:
        return {QStringLiteral("Encoder: dcaenc"), QStringLiteral("Bitrate: ") + s.dcaBitrate};
    default:
        return {};
    }
}

QStringList LossyWavSummaryLines(TEncoderType kind, const CodecSettings &s)
{
    if (!LossyWavApplies(kind, s))
        return {};
    return {QStringLiteral("lossyWAV quality: ") +
                L::ItemText(L::LossyWavQualities(), s.lossyWavQuality),
            QStringLiteral("Using extra options for lossWAV: ") + BoolText(s.lossyWavExtra)};
}
