#include "ui/CodecList.h"

#include <array>

namespace {
struct CodecItem {
    const char *caption;
    TEncoderType kind;
};

constexpr std::array<CodecItem, CodecCount> CodecItems = {{
    {"[Lossy] [*.m4a] Fraunhofer FDK AAC", etFDKAAC},
    {"[Lossy] [*.m4a] FFMpeg AAC", etFFMpegAAC},
    {"[Lossy] [*.m4a] Fraunhofer AAC (*)", etFHGAAC},
    {"[Lossy] [*.m4a] Nero AAC Encoder", etNeroAAC},
    {"[Lossy] [*.m4a] Qaac (Apple AAC Encoder Frontend) (*)", etQAAC},
    {"[Lossy] [*.ac3] FFMpeg AC3", etFFMpegAC3},
    {"[Lossy] [*.mp3] Lame", etLAME},
    {"[Lossy] [*.mpc] MusePack", etMPC},
    {"[Lossy] [*.ogg] Ogg Vorbis", etOgg},
    {"[Lossy] [*.opus] Opus", etOpus},
    {"[Lossy] [*.wma] WMA", etWMA},
    {"[Lossy] [*.dts] dcaenc", etDCA},
    {"[Lossless] [*.m4a] Apple Lossless Audio Codec", etFFmpegALAC},
    {"[Lossless] [*.flac] Free Lossless Audio Codec", etFLAC},
    {"[Lossless] [*.flac] FLACCL", etFLACCL},
    {"[Lossless] [*.ape] Monkey's Audio", etAPE},
    {"[Lossless] [*.tak] Tom's lossless Audio Kompressor", etTAK},
    {"[Lossless] [*.tta] True Audio", etTTA},
    {"[Lossless/hybrid] [*.wv] WavPack", etWavPack},
    {"[Uncompressed] [*.aiff] AIFF", etAIFF},
    {"[Uncompressed] [*.wav] WAV", etWAV},
}};
} // namespace

QStringList CodecListCaptions()
{
    QStringList captions;
    for (const CodecItem &item : CodecItems)
        captions.append(QString::fromUtf8(item.caption));
    return captions;
}

TEncoderType EncoderTypeOfCodecIndex(int listIndex)
{
    if (listIndex < 0 || listIndex >= int(CodecItems.size()))
        return etFFMpegAAC;
    return CodecItems.at(size_t(listIndex)).kind;
}
