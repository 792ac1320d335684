#include "engine/MediaLength.h"

#include "engine/AudioHeaders.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/FfmpegLibrary.h"
#include "engine/MediaInput.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

// How the measure works. Every packet of the first audio stream is read to
// the end of the file (nothing is decoded) and its duration counted; the
// demuxer's stream or container duration is never used, because it comes
// from a header. What is counted:
//  - the sum of the packet durations, in the stream's time base. Where that
//    time base is coarser than one sample (Matroska and ASF keep
//    milliseconds), each duration is rounded and the sum drifts, so the span
//    from the first timestamp to the end of the last packet is taken instead;
//  - less the audio in front of the content: packets (or parts) before time
//    zero, or the decoder delay the container signals as samples to skip
//    (both describe the same samples where both are given, so the larger
//    counts); and less the encoder padding at the end that the container
//    marks to discard (LAME's MP3 header, Matroska), unless the last
//    packet's duration already leaves it out (Ogg);
//  - a packet that was read short or flagged corrupt ends the measure; only
//    PCM counts the whole samples it holds, since its duration is its size;
//  - the last packet of a stream cut by a parser (raw FLAC, MP3, ADTS, AC-3,
//    DTS) counts only if its frame is whole (see FrameIsWhole).
// Streams that mark neither delay nor padding (raw AAC, AC-3, an MP3 without
// LAME's header) count them: some tens of milliseconds.

namespace
{

// Bytes libavformat may read ahead to learn a stream's parameters when the
// demuxer does not give them (raw AAC, MP3, FLAC, MPEG-TS), and the most
// bytes it buffers to guess the codec of a stream that asks for it (16-bit
// WAV data is probed for DTS). The defaults (5 MB) make a short file's
// measure several times dearer.
constexpr int64_t kInfoProbeBytes = 1 << 20;
constexpr int64_t kInfoProbeMicros = 5 * AV_TIME_BASE;
constexpr int64_t kReadProbeBytes = 32 << 10;

// The libraries' functions; only called once MeasureAudio has loaded them.
const FfmpegApi &av()
{
    return *LoadFfmpeg();
}

struct InputCloser {
    void operator()(AVFormatContext *context) const { av().avformat_close_input(&context); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

struct PacketFree {
    void operator()(AVPacket *packet) const { av().av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av().av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

int firstAudioStream(const AVFormatContext *context)
{
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return int(i);
    }
    return -1;
}

FrameKind frameKindOf(AVCodecID codec)
{
    switch (codec) {
    case AV_CODEC_ID_FLAC:
        return FrameKind::Flac;
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
        return FrameKind::MpegAudio;
    case AV_CODEC_ID_AAC:
        return FrameKind::Adts;
    case AV_CODEC_ID_AC3:
    case AV_CODEC_ID_EAC3:
        return FrameKind::Ac3;
    case AV_CODEC_ID_DTS:
        return FrameKind::Dts;
    default:
        return FrameKind::Other;
    }
}

// WavPack's block header ("wvpk", then sizes and counts) carries its flags at
// byte 24; bit 3 marks a hybrid (lossy) stream, whose correction file is a
// separate .wvc that this file does not hold.
bool wavPackBlockIsLossless(const AVPacket *packet)
{
    if (packet->size < 28 || memcmp(packet->data, "wvpk", 4) != 0)
        return false; // cannot tell (not a block with its header): claim nothing
    return !(AV_RL32(packet->data + 24) & 0x8);
}

} // namespace

// Whether the stream is lossless. Codecs with both a lossless and a lossy
// mode (WavPack, DTS) are lossless only where this stream shows it.
bool StreamIsLossless(const AVCodecParameters *codec, const AVPacket *firstPacket)
{
    const AVCodecDescriptor *descriptor = av().avcodec_descriptor_get(codec->codec_id);
    if (!descriptor || !(descriptor->props & AV_CODEC_PROP_LOSSLESS))
        return false;
    if (!(descriptor->props & AV_CODEC_PROP_LOSSY))
        return true;
    if (codec->codec_id == AV_CODEC_ID_WAVPACK)
        return firstPacket && wavPackBlockIsLossless(firstPacket);
    if (codec->codec_id == AV_CODEC_ID_DTS)
        return codec->profile == FF_PROFILE_DTS_HD_MA; // known only from a probed stream
    return false;
}

namespace
{

// Whole samples in a PCM packet: its duration is its size.
qint64 pcmSamplesIn(const AVCodecParameters *codec, int bytes)
{
    const int bits = av().av_get_exact_bits_per_sample(codec->codec_id);
    const int channels = codec->ch_layout.nb_channels;
    if (bits <= 0 || channels <= 0)
        return 0;
    return qint64(bytes) * 8 / (qint64(bits) * channels);
}

// A PCM packet that ends inside a sample was cut by the end of the file (some
// demuxers hand out what is left without flagging it).
bool endsInsideASample(const AVCodecParameters *codec, int bytes)
{
    const int bits = av().av_get_exact_bits_per_sample(codec->codec_id);
    const int channels = codec->ch_layout.nb_channels;
    return bits > 0 && channels > 0 && (qint64(bytes) * 8) % (qint64(bits) * channels) != 0;
}

// What the packets of the stream add up to, in its time base.
struct Tally {
    qint64 packets = 0;
    qint64 durationSum = 0;
    qint64 beforeZero = 0;     // the parts of packets that lie before time zero
    qint64 skipSamples = 0;    // the decoder delay the container marks to skip
    qint64 paddingSamples = 0; // the encoder padding it marks to discard at the end
    qint64 lastDuration = 0;
    qint64 unknownDurations = 0; // packets before the first with a duration
    qint64 firstPts = AV_NOPTS_VALUE;
    qint64 lastPts = AV_NOPTS_VALUE;
    qint64 endPts = AV_NOPTS_VALUE;
    bool timestampsInOrder = true; // every packet has a timestamp, none goes back

    void add(const AVPacket *packet)
    {
        ++packets;
        qint64 duration = packet->duration;
        if (duration <= 0) {
            // A parser sometimes learns the frame length only after the first
            // frame; the frames of a stream are of one length but the last.
            duration = lastDuration;
            if (duration <= 0)
                ++unknownDurations;
        } else {
            lastDuration = duration;
        }
        durationSum += duration;

        if (packet->pts == AV_NOPTS_VALUE) {
            timestampsInOrder = false;
        } else {
            if (firstPts == AV_NOPTS_VALUE)
                firstPts = packet->pts;
            if (lastPts != AV_NOPTS_VALUE && packet->pts < lastPts)
                timestampsInOrder = false;
            lastPts = packet->pts;
            endPts = std::max<qint64>(endPts == AV_NOPTS_VALUE ? packet->pts : endPts,
                                      packet->pts + duration);
            if (packet->pts < 0)
                beforeZero += std::min<qint64>(duration, -packet->pts);
        }

        size_t size = 0;
        if (const uint8_t *skip = av().av_packet_get_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
            skip && size >= 8) {
            skipSamples += AV_RL32(skip);
            paddingSamples += AV_RL32(skip + 4);
        }
    }

    // The samples counted; -1 when the packets carry no timing at all.
    // paddingInDurations: the last packet's duration already leaves out the
    // padding marked to discard.
    qint64 samples(AVRational timeBase, int sampleRate, bool paddingInDurations) const
    {
        if (packets == 0)
            return 0;
        // Packets whose duration was unknown take the length the later ones have.
        const qint64 sum = durationSum + unknownDurations * lastDuration;
        const bool coarse = qint64(timeBase.num) * sampleRate > timeBase.den;
        const bool spanned = coarse && timestampsInOrder && endPts != AV_NOPTS_VALUE;
        if (!spanned && lastDuration <= 0)
            return -1;
        const qint64 length = spanned ? endPts - firstPts : sum;
        const qint64 front = spanned ? std::max<qint64>(0, -firstPts) : beforeZero;
        const AVRational perSample{1, sampleRate};
        const qint64 total = av().av_rescale_q(length, timeBase, perSample);
        const qint64 lead = std::max<qint64>(av().av_rescale_q(front, timeBase, perSample), skipSamples);
        const qint64 padding = paddingInDurations ? 0 : paddingSamples;
        return std::max<qint64>(0, total - lead - padding);
    }
};

MeasuredAudio failure(const QString &why)
{
    MeasuredAudio result;
    result.error = why;
    return result;
}

} // namespace

AVFormatContext *OpenMediaInput(const QString &path, QString *error)
{
    // Only local files: a playlist or reference inside a file may name other
    // addresses, which a measure has no business to open.
    AVDictionary *options = nullptr;
    av().av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext *context = nullptr;
    const QByteArray url = "file:" + QFile::encodeName(path);
    const int code = av().avformat_open_input(&context, url.constData(), nullptr, &options);
    av().av_dict_free(&options);
    if (code < 0) {
        *error = QStringLiteral("not a media file that can be read (%1)").arg(errorText(code));
        return nullptr;
    }
    return context;
}

namespace
{

Input openInput(const QString &path, QString *error)
{
    return Input(OpenMediaInput(path, error));
}

// The audio stream at index wanted, or the first when wanted is -1.
int audioStream(const AVFormatContext *context, int wanted)
{
    if (wanted < 0)
        return firstAudioStream(context);
    if (unsigned(wanted) < context->nb_streams &&
        context->streams[wanted]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
        return wanted;
    return -1;
}

} // namespace

// The audio stream wanted (the first for -1), its sample rate known where
// the file lets it be known; the other streams are left unread. -1 when
// there is none.
int ChooseAudioStream(AVFormatContext *context, int wanted)
{
    int index = audioStream(context, wanted);
    const bool streamsComeLater = context->ctx_flags & AVFMTCTX_NOHEADER;
    if ((index < 0 && streamsComeLater) ||
        (index >= 0 && context->streams[index]->codecpar->sample_rate <= 0)) {
        // The header does not give the stream or its sample rate: let
        // libavformat read a bounded start of the file. The packets it reads
        // are kept and handed out again.
        context->probesize = kInfoProbeBytes;
        context->max_analyze_duration = kInfoProbeMicros;
        av().avformat_find_stream_info(context, nullptr);
        index = audioStream(context, wanted);
    }
    context->probesize = kReadProbeBytes;
    for (unsigned i = 0; i < context->nb_streams; ++i)
        context->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    return index;
}

namespace
{

// What reading the stream's packets to the end found.
struct Reading {
    Tally tally;
    qint64 skippedSamples = 0; // PCM passed over by seeking (see skipPcmBulk)
    qint64 partialSamples = 0; // the whole samples of a PCM packet cut short
    bool truncated = false;
    bool seekFailed = false; // the read stands nowhere known: read again without seeking
    Packet first{av().av_packet_alloc()};
};

// The samples of PCM that lie where the bytes map linearly to samples
// (WAV, AIFF, AU, W64) are passed over, not read: the measure halves its
// way towards the last sample a packet can be read from, then reads the
// packets from a little before it to the end as every stream's are read.
// The packet read at sample t counts as there when it starts at t, at the
// byte the linear layout puts t, and holds a whole sample; the bytes before
// it are then in the file. A layout that is not linear (MP4 chunks, Matroska
// blocks) fails that test and is read in full.
constexpr qint64 kPcmTailSamples = 1 << 15;

struct PcmSkip {
    bool sought = false; // the read now stands at the first sample after the skipped ones
    bool failed = false; // a seek failed: the read stands nowhere known
    qint64 samples = 0;  // passed over from the first packet on
};

PcmSkip skipPcmBulk(AVFormatContext *context, int index, const AVPacket *first)
{
    const AVStream *stream = context->streams[index];
    const AVCodecParameters *codec = stream->codecpar;
    const int bits = av().av_get_exact_bits_per_sample(codec->codec_id);
    const int channels = codec->ch_layout.nb_channels;
    const int64_t fileSize = context->pb ? av().avio_size(context->pb) : -1;
    if (bits <= 0 || channels <= 0 || (bits * channels) % 8 != 0 || first->pts < 0 ||
        first->pos < 0 || fileSize <= first->pos ||
        !(context->pb->seekable & AVIO_SEEKABLE_NORMAL) || stream->time_base.num != 1 ||
        stream->time_base.den != codec->sample_rate)
        return {};
    const qint64 frameBytes = qint64(bits) * channels / 8;
    const int64_t start = first->pts;
    int64_t good = start;                                              // a packet was read there
    int64_t beyond = start + (fileSize - first->pos) / frameBytes + 1; // past the file's bytes
    Packet packet(av().av_packet_alloc());
    if (!packet || beyond - good <= kPcmTailSamples)
        return {};
    const auto readableAt = [&](int64_t sample) {
        if (av().av_seek_frame(context, index, sample, AVSEEK_FLAG_ANY | AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        while (av().av_read_frame(context, packet.get()) >= 0) {
            const bool ours = packet->stream_index == index;
            const bool there = ours && packet->pts == sample &&
                               packet->pos == first->pos + (sample - start) * frameBytes &&
                               pcmSamplesIn(codec, packet->size) > 0;
            av().av_packet_unref(packet.get());
            if (ours)
                return there;
        }
        return false;
    };
    while (beyond - good > kPcmTailSamples) {
        const int64_t middle = good + (beyond - good) / 2;
        if (readableAt(middle))
            good = middle;
        else
            beyond = middle;
    }
    PcmSkip skip;
    skip.sought = true;
    skip.failed = av().av_seek_frame(context, index, good, AVSEEK_FLAG_ANY | AVSEEK_FLAG_BACKWARD) < 0;
    skip.samples = good - start;
    return skip;
}

Reading readPackets(AVFormatContext *context, int index, bool maySkipPcm)
{
    const AVCodecParameters *codec = context->streams[index]->codecpar;
    Reading reading;
    // Each packet is counted once the next one has been read, so that the
    // last can be judged whole or not at the end.
    Packet packet(av().av_packet_alloc());
    Packet pending(av().av_packet_alloc());
    if (!packet || !pending || !reading.first)
        return reading;
    bool havePending = false;
    for (;;) {
        const int code = av().av_read_frame(context, packet.get());
        if (code < 0) {
            // A read error ends the measure: the file holds no more than
            // this. It was cut when the error came with the end of the file
            // (a block read short); bytes left over are no audio (junk or a
            // tag after the stream).
            reading.truncated = code != AVERROR_EOF && (!context->pb || av().avio_feof(context->pb));
            break;
        }
        if (packet->stream_index != index) {
            av().av_packet_unref(packet.get());
            continue;
        }
        if ((packet->flags & AV_PKT_FLAG_CORRUPT) || endsInsideASample(codec, packet->size)) {
            // Read short (the file ends inside it) or damaged: the file holds
            // no more than what came before, and of PCM the whole samples in it.
            reading.partialSamples = pcmSamplesIn(codec, packet->size);
            reading.truncated = true;
            av().av_packet_unref(packet.get());
            break;
        }
        if (!reading.first->data) {
            av().av_packet_ref(reading.first.get(), packet.get());
            const PcmSkip skip =
                maySkipPcm ? skipPcmBulk(context, index, reading.first.get()) : PcmSkip();
            if (skip.failed) {
                reading.seekFailed = true;
                return reading;
            }
            if (skip.sought) {
                // The next packets follow the skipped samples.
                reading.skippedSamples = skip.samples;
                av().av_packet_unref(packet.get());
                continue;
            }
        }
        if (havePending) {
            reading.tally.add(pending.get());
            av().av_packet_unref(pending.get());
        }
        av().av_packet_move_ref(pending.get(), packet.get());
        havePending = true;
    }
    if (havePending) {
        // A packet read before a damaged one is whole; so is the last of a
        // stream whose frames cannot tell.
        const FrameKind kind = frameKindOf(codec->codec_id);
        const bool whole =
            reading.truncated || kind == FrameKind::Other ||
            FrameIsWhole(kind, QByteArray::fromRawData(
                                   reinterpret_cast<const char *>(pending->data), pending->size));
        if (whole)
            reading.tally.add(pending.get());
        else
            reading.truncated = true;
    }
    return reading;
}

} // namespace

MeasuredAudio MeasureAudio(const QString &path, int wantedStream)
{
    QString why;
    if (!LoadFfmpeg(&why))
        return failure(why);
    const QFileInfo info(path);
    if (!info.exists())
        return failure(QStringLiteral("the file does not exist"));
    if (!info.isFile())
        return failure(QStringLiteral("not a file"));
    if (info.size() == 0)
        return failure(QStringLiteral("the file is empty"));

    QString error;
    Input input = openInput(path, &error);
    if (!input)
        return failure(error);
    int index = ChooseAudioStream(input.get(), wantedStream);
    if (index < 0)
        return failure(wantedStream < 0
                           ? QStringLiteral("it holds no audio stream")
                           : QStringLiteral("it holds no audio stream %1").arg(wantedStream));
    Reading reading = readPackets(input.get(), index, true);
    if (reading.seekFailed) {
        input = openInput(path, &error);
        if (!input)
            return failure(error);
        index = ChooseAudioStream(input.get(), wantedStream);
        reading = readPackets(input.get(), index, false);
    }
    AVFormatContext *context = input.get();

    const AVStream *stream = context->streams[index];
    const AVCodecParameters *codec = stream->codecpar;
    MeasuredAudio result;
    result.codec = QString::fromUtf8(av().avcodec_get_name(codec->codec_id));
    result.truncated = reading.truncated;
    // Parsers of raw streams fill in the sample rate as they read.
    result.sampleRate = codec->sample_rate;
    if (reading.tally.packets == 0 && reading.skippedSamples == 0 && reading.partialSamples == 0)
        return failure(QStringLiteral("its audio stream holds no packets"));
    if (result.sampleRate <= 0)
        return failure(QStringLiteral("the sample rate of its audio cannot be read"));

    // Ogg ends the last packet at the page's granule position, which leaves
    // the padding out; the skip it also marks tells the decoder the same.
    const bool oggTrimmed = strcmp(context->iformat->name, "ogg") == 0;
    const qint64 counted = reading.tally.samples(stream->time_base, result.sampleRate, oggTrimmed);
    if (counted < 0)
        return failure(QStringLiteral("its audio packets carry no timing"));
    result.samples = reading.skippedSamples + counted + reading.partialSamples;
    if (codec->codec_id == AV_CODEC_ID_MUSEPACK8) {
        // Whole packets bound what a cut file holds; the header bounds the
        // last packet, which is shorter than the others.
        const qint64 total = MusepackSv8Samples(path);
        if (total >= 0)
            result.samples = std::min<qint64>(result.samples, total);
    }

    result.lossless = StreamIsLossless(codec, reading.first->data ? reading.first.get() : nullptr);
    result.seconds = double(result.samples) / result.sampleRate;
    result.ok = result.samples > 0;
    if (!result.ok)
        result.error = QStringLiteral("its audio stream holds no samples");
    return result;
}
