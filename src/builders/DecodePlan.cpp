#include "builders/DecodePlan.h"

namespace
{

using Container = SourceAudioFormat::Container;

// The decoder would write the source's own samples: no other bit depth,
// channel count or rate is asked for. "Original" keeps the source's depth
// only for 16 and 24 bits (anything else becomes 16 bits).
bool keepsFormat(const DecodeOptions &options, const SourceAudioFormat &source)
{
    if (source.bits != 16 && source.bits != 24)
        return false;
    if (options.bitDepth != OriginalItem() && options.bitDepth.toInt() != source.bits)
        return false;
    const QString channels = DecodeChannelSwitch(options, source.channels);
    if (!channels.isEmpty() &&
        channels != QStringLiteral(" -ac ") + QString::number(source.channels))
        return false;
    return options.sampleRate.isEmpty() || options.sampleRate == OriginalItem() ||
           options.sampleRate.toInt() == source.sampleRate;
}

// Encoders that read a WAV's samples and nothing else: they take no tags from
// its other chunks (INFO lists, id3, bext). The encoders run by ffmpeg (and
// the stand-ins, which run it) would copy them; WavPack keeps them in its file.
bool ignoresWavChunks(TEncoderType codec)
{
    return codec == etLAME || codec == etFLAC || codec == etOgg || codec == etOpus ||
           codec == etMPC;
}

} // namespace

bool DecodeCouldBeSpared(const DecodePlanInput &input)
{
    return input.checkDecoding && input.codec != etWAV && input.audioOnly && !input.cut &&
           !input.effects && !input.lossyWav;
}

DecodeRoute PlanDecode(const DecodePlanInput &input)
{
    if (!DecodeCouldBeSpared(input))
        return DecodeRoute::Decoder;
    const SourceAudioFormat &source = input.source;
    if (source.container == Container::Other || !source.integerPcm || source.channels < 1 ||
        source.channels > 2 || !keepsFormat(input.options, source))
        return DecodeRoute::Decoder;
    if (source.container == Container::Wav) {
        // mpcenc reads no WAVE_FORMAT_EXTENSIBLE header (nor ffmpeg's WAV of
        // more than 16 bits).
        if (source.extensible && input.codec == etMPC)
            return DecodeRoute::Decoder;
        return source.otherChunks && !ignoresWavChunks(input.codec)
                   ? DecodeRoute::Decoder
                   : DecodeRoute::EncoderReadsSource;
    }
    switch (input.codec) {
    case etOpus:
    case etOgg:
    // Debian's lame reads a FLAC through libsndfile: the same samples as the
    // decoded WAV (its MP3 is byte for byte the same), and no tags or pictures.
    case etLAME:
        return DecodeRoute::EncoderReadsSource;
    case etFLAC:
        // flac keeps a FLAC's pictures, cue sheet and application blocks, and
        // its comments unless the switches give comments of their own.
        if (!source.flacKeptBlocks && (source.flacComments == 0 || input.tagSwitchesNameComments))
            return DecodeRoute::EncoderReadsSource;
        break;
    default:
        break;
    }
    return input.flacToolPresent ? DecodeRoute::FlacDecoder : DecodeRoute::Decoder;
}

bool CutCouldSeekSource(const DecodePlanInput &input)
{
    return input.checkDecoding && input.cut &&
           (input.options.sampleRate.isEmpty() || input.options.sampleRate == OriginalItem());
}

bool CutSeeksSource(const DecodePlanInput &input)
{
    if (!CutCouldSeekSource(input))
        return false;
    const SourceAudioFormat &source = input.source;
    const bool pcmWav = source.container == Container::Wav && source.integerPcm;
    return pcmWav || source.container == Container::Flac || input.wavPackSource;
}

QString SourceReadingSwitches(TEncoderType codec, const SourceAudioFormat &source)
{
    // flac gives its output the time stamp and permission bits of the file
    // it reads: of the user's source, when no temporary WAV comes between.
    if (codec == etFLAC)
        return QStringLiteral(" --no-preserve-modtime ");
    if (source.container != Container::Flac)
        return QString();
    // opusenc's --discard-comments drops the pictures too.
    if (codec == etOpus || codec == etOgg)
        return QStringLiteral("--discard-comments ");
    return QString();
}

bool FlacSwitchesNameComments(const QString &tagSwitches)
{
    return tagSwitches.contains(QLatin1String("--tag="));
}
