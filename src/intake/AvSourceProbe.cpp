/*
 * Reads a media file's audio streams through FFmpeg and words them as list texts, with a length in
 * milliseconds. ProbeWithAvFormat drives it: it opens the input, has libavformat analyse the
 * start, then walks the streams, handing audio ones to textsOf and taking length, rate and depth
 * from the first. When that gives no length, the input is closed and the path is read again to
 * measure one.
 */
#include "intake/AvSourceProbe.h"

#include "engine/AudioContent.h"
#include "engine/MediaInput.h"
#include "engine/MediaLength.h"
#include "intake/MediaInfoTexts.h"

#include <QHash>

#include <cmath>
#include <memory>

namespace
{

// Bounds the start of the file read for the streams' parameters; a large
// picture ahead of the audio is skipped, not analysed.
constexpr int64_t kProbeBytes = 5 << 20;
constexpr int64_t kAnalyzeMicros = 5 * 1000000LL;

// Lets unique_ptr close the input on every return path. The call clears the pointer it is given,
// here just the operator's own copy.
struct InputCloser {
    void operator()(AVFormatContext *context) const
    {
        LoadFfmpeg()->avformat_close_input(&context);
    }
};

// Other depths become 0, so a 20-bit stream still reads "20" in its text while firstBitDepth is 0.
int exactDepth(int bits)
{
    return bits == 16 || bits == 24 || bits == 32 ? bits : 0;
}

// Bits per sample where the codec keeps them: the raw sample size of a
// lossless stream, the size of a PCM sample; 0 for a lossy stream.
int bitDepthOf(const FfmpegApi &av, const AVCodecParameters *codec)
{
    if (codec->bits_per_raw_sample > 0)
        return codec->bits_per_raw_sample;
    return av.av_get_exact_bits_per_sample(codec->codec_id);
}

// NaN, infinity, zero and negative lengths give 0. The upper bound keeps the product near 9.0e15,
// well inside 64 bits, so llround cannot overflow.
qint64 msOf(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 && seconds < 9.0e12
               ? std::llround(seconds * 1000.0)
               : 0;
}

qint64 durationMsOf(const AVFormatContext *context, const AVStream *stream)
{
    double seconds = 0;
    // The stream's duration counts time-base ticks: 441000 ticks of 1/44100 are 10 s, so 10000 ms.
    // An unset duration is negative in FFmpeg and falls through to the container's, which counts
    // microseconds.
    if (stream->duration > 0 && stream->time_base.den > 0)
        seconds = double(stream->duration) * stream->time_base.num / stream->time_base.den;
    else if (context->duration > 0)
        seconds = double(context->duration) / AV_TIME_BASE;
    return msOf(seconds);
}

AudioStreamTexts textsOf(const FfmpegApi &av, const AVCodecParameters *codec)
{
    const QString zero = QStringLiteral("0");
    const QString unknown = QStringLiteral("unk");
    // Worked out first because the bit rate wording below depends on it.
    const QString format = AvCodecText(QString::fromLatin1(av.avcodec_get_name(codec->codec_id)));
    AudioStreamTexts t;
    t.codec = format.isEmpty() ? unknown : format;
    const QString bitRate = codec->bit_rate > 0
                                ? AudioBitRateText(QString::number(codec->bit_rate), format)
                                : QString();
    t.bitRate = bitRate.isEmpty() ? zero : bitRate;
    const int channels = codec->ch_layout.nb_channels;
    const QString channelText = channels > 0 ? ChannelsText(QString::number(channels)) : QString();
    t.channels = channelText.isEmpty() ? zero : channelText;
    const QString rate =
        codec->sample_rate > 0 ? SamplingRateText(QString::number(codec->sample_rate)) : QString();
    t.samplingRate = rate.isEmpty() ? zero : rate;
    t.language = unknown;
    const int depth = bitDepthOf(av, codec);
    t.bitDepth = depth > 0 ? QString::number(depth) : unknown;
    return t;
}

// The length the first audio stream holds when neither the container nor
// the stream states one (a Shorten file): its packets counted, else, when
// they carry no timing, its samples decoded.
qint64 measuredDurationMs(const QString &path)
{
    const MeasuredAudio measured = MeasureAudio(path);
    if (measured.ok)
        return msOf(measured.seconds);
    const AudioContent content = DecodeAudioContent(path);
    if (!content.ok || content.sampleRate <= 0)
        return 0;
    // The cast keeps the fraction that integer division would drop: 66150 frames at 44100 Hz are
    // 1500 ms, not 1000.
    return msOf(double(content.frames) / content.sampleRate);
}

} // namespace

// Exact names come from the table, the PCM and DSD families go by prefix, and an unlisted name is
// upper-cased, so "cook" gives "COOK". The table is built once, under the language's thread-safe
// static initialisation, and only read afterwards, which concurrent probes rely on.
QString AvCodecText(const QString &ffmpegName)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("mp3"), QStringLiteral("MPEG Audio Layer 3")},
        {QStringLiteral("mp2"), QStringLiteral("MPEG Audio Layer 2")},
        {QStringLiteral("mp1"), QStringLiteral("MPEG Audio Layer 1")},
        {QStringLiteral("flac"), QStringLiteral("FLAC")},
        {QStringLiteral("wavpack"), QStringLiteral("WavPack")},
        {QStringLiteral("shorten"), QStringLiteral("Shorten")},
        {QStringLiteral("alac"), QStringLiteral("ALAC")},
        {QStringLiteral("ape"), QStringLiteral("Monkey's Audio")},
        {QStringLiteral("tta"), QStringLiteral("TTA")},
        {QStringLiteral("tak"), QStringLiteral("TAK")},
        {QStringLiteral("aac"), QStringLiteral("AAC")},
        {QStringLiteral("opus"), QStringLiteral("Opus")},
        {QStringLiteral("vorbis"), QStringLiteral("Vorbis")},
        {QStringLiteral("ac3"), QStringLiteral("AC-3")},
        {QStringLiteral("eac3"), QStringLiteral("E-AC-3")},
        {QStringLiteral("dts"), QStringLiteral("DTS")},
        {QStringLiteral("truehd"), QStringLiteral("MLP FBA")},
        {QStringLiteral("wmav2"), QStringLiteral("WMA")},
        {QStringLiteral("wmalossless"), QStringLiteral("WMA")},
    };
    if (ffmpegName.startsWith(QLatin1String("pcm_")))
        return QStringLiteral("PCM");
    if (ffmpegName.startsWith(QLatin1String("dsd_")))
        return QStringLiteral("DSD");
    return names.value(ffmpegName, ffmpegName.toUpper());
}

AvSourceProbe ProbeWithAvFormat(const QString &path)
{
    AvSourceProbe probe;
    const FfmpegApi *av = LoadFfmpeg();
    if (!av)
        return probe;
    QString error;
    std::unique_ptr<AVFormatContext, InputCloser> context(OpenMediaInput(path, &error));
    if (!context)
        return probe;
    // Both limits must be set before avformat_find_stream_info, which reads them from the context.
    context->probesize = kProbeBytes;
    context->max_analyze_duration = kAnalyzeMicros;
    if (av->avformat_find_stream_info(context.get(), nullptr) < 0)
        return probe;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        const AVCodecParameters *codec = stream->codecpar;
        // Cover art also appears as a video stream; without the disposition test a tagged music
        // file would count as video.
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            probe.hasVideo = true;
        if (codec->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        // The list is still empty only at the first audio stream, so this block has to stay ahead
        // of the append below.
        if (probe.streams.isEmpty()) {
            probe.durationMs = durationMsOf(context.get(), stream);
            probe.firstSampleRate = std::max(0, codec->sample_rate);
            probe.firstBitDepth = exactDepth(bitDepthOf(*av, codec));
        }
        probe.streams.append(textsOf(*av, codec));
        const int channels = codec->ch_layout.nb_channels;
        // Appended in step with probe.streams, so one index fits both lists. An unknown count is 2
        // here although the text reads "0".
        probe.channels.append(channels > 0 ? channels : 2);
    }
    probe.ok = !probe.streams.isEmpty();
    if (probe.ok && probe.durationMs < 1) {
        // Closes the first input before the measuring opens the path again; stream and codec
        // pointers from the loop are invalid from here on.
        context.reset();
        probe.durationMs = measuredDurationMs(path);
    }
    return probe;
}
