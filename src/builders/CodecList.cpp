#include "builders/CodecList.h"

#include "app/GeneralSettings.h"

namespace {

CodecListEntry entry(const char *item, TEncoderType kind, const char *extension,
                     const char *captionName, const char *customKey)
{
    return CodecListEntry{QString::fromUtf8(item), kind, QString::fromLatin1(extension),
                          QString::fromUtf8(captionName), QString::fromLatin1(customKey)};
}

QVector<CodecListEntry> makeEntries()
{
    return {
        entry("[Lossy] [*.m4a] Fraunhofer FDK AAC", etFDKAAC, "", "FDKAAC", "fdk"),
        entry("[Lossy] [*.m4a] FFMpeg AAC", etFFMpegAAC, ".m4a", "FFMpeg AAC", "ffmpegaac"),
        entry("[Lossy] [*.m4a] Fraunhofer AAC (*)", etFHGAAC, "", "FHGAAC", "fhg"),
        entry("[Lossy] [*.m4a] Nero AAC Encoder", etNeroAAC, "", "NeroAAC", "nero"),
        entry("[Lossy] [*.m4a] Qaac (Apple AAC Encoder Frontend) (*)", etQAAC, "", "QAAC",
              "qaac"),
        entry("[Lossy] [*.ac3] FFMpeg AC3", etFFMpegAC3, ".ac3", "AC3", "ac3"),
        entry("[Lossy] [*.mp3] Lame", etLAME, ".mp3", "MP3", "lame"),
        entry("[Lossy] [*.mpc] MusePack", etMPC, ".mpc", "Musepack", "mpc"),
        entry("[Lossy] [*.ogg] Ogg Vorbis", etOgg, ".ogg", "Ogg Vorbis", "ogg"),
        entry("[Lossy] [*.opus] Opus", etOpus, ".opus", "Opus", "opus"),
        entry("[Lossy] [*.wma] WMA", etWMA, ".wma", "WMA", "wma"),
        entry("[Lossy] [*.dts] dcaenc", etDCA, ".dts", "dcaenc", "dcaenc"),
        entry("[Lossless] [*.m4a] Apple Lossless Audio Codec", etFFmpegALAC, "", "ALAC", "alac2"),
        entry("[Lossless] [*.flac] Free Lossless Audio Codec", etFLAC, ".flac", "FLAC", "flac"),
        entry("[Lossless] [*.flac] FLACCL", etFLACCL, ".flac", "FLACCL", "flaccl"),
        entry("[Lossless] [*.ape] Monkey's Audio", etAPE, ".ape", "Monkey's Audio", "ape"),
        entry("[Lossless] [*.tak] Tom's lossless Audio Kompressor", etTAK, ".tak", "TAK", "tak"),
        entry("[Lossless] [*.tta] True Audio", etTTA, ".tta", "TTA", "tta"),
        entry("[Lossless/hybrid] [*.wv] WavPack", etWavPack, ".wv", "WavPack", "wv"),
        entry("[Uncompressed] [*.aiff] AIFF", etAIFF, ".aiff", "AIFF", "aiff"),
        entry("[Uncompressed] [*.wav] WAV", etWAV, ".wav", "WAV", "wav"),
    };
}

} // namespace

const QVector<CodecListEntry> &CodecListEntries()
{
    static const QVector<CodecListEntry> entries = makeEntries();
    return entries;
}

QStringList CodecListItems()
{
    QStringList items;
    for (const CodecListEntry &e : CodecListEntries())
        items.append(e.item);
    return items;
}

bool KindForCodecIndex(int index, TEncoderType *kind)
{
    if (index < 0 || index >= CodecListEntries().size())
        return false;
    *kind = CodecListEntries().at(index).kind;
    return true;
}

int CodecIndexForKind(TEncoderType kind)
{
    const QVector<CodecListEntry> &entries = CodecListEntries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).kind == kind)
            return i;
    }
    return -1;
}

QString CodecExtension(TEncoderType kind, int aacExtensionIndex)
{
    const int index = CodecIndexForKind(kind);
    if (index < 0)
        return QString();
    const QString fixed = CodecListEntries().at(index).extension;
    if (!fixed.isEmpty())
        return fixed;
    const QStringList &aac = GeneralSettingsLists::AacExtensions();
    const int item = aacExtensionIndex >= 0 && aacExtensionIndex < aac.size() ? aacExtensionIndex : 0;
    return QLatin1Char('.') + aac.at(item).toLower();
}

QString CodecSettingsCaption(int codecIndex)
{
    const QString prefix = QStringLiteral("Settings for  ");
    if (codecIndex < 0 || codecIndex >= CodecListEntries().size())
        return prefix;
    return prefix + CodecListEntries().at(codecIndex).captionName;
}
