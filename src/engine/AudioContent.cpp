/*
 * Decodes one audio stream of a file from its first packet to its last and reduces the samples to
 * a hash that can be compared with another decode. DecodeAudioContent opens the input, picks the
 * stream and feeds its packets to the decoder; drain collects the frames that come out and hands
 * them to one Summing, which lays them out interleaved and hashes them as it goes. The FFmpeg
 * library must have loaded before any helper here is used, so that check comes first. A failure on
 * the way ends the decode with an error text and no digest, so a partial decode never passes for a
 * whole one.
 */
#include "engine/AudioContent.h"

#include "engine/FfmpegLibrary.h"
#include "engine/MediaInput.h"

#include <QVector>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <memory>

// Decoding a whole stream costs a read of the file and its decode on the
// calling thread (one decoder thread: the checks of several outputs run side
// by side already).

namespace
{

// Dereferences the loader's result unchecked, so it may be called only once LoadFfmpeg has
// succeeded; DecodeAudioContent makes sure of that before it creates a Summing or one of the
// owning pointers below.
const FfmpegApi &av()
{
    return *LoadFfmpeg();
}

// FFmpeg's free functions take the address of a pointer and set it to null. Here that is the
// deleter's own by-value copy, which is enough because unique_ptr forgets its pointer anyway.
struct InputCloser {
    void operator()(AVFormatContext *context) const { av().avformat_close_input(&context); }
};
struct CodecFree {
    void operator()(AVCodecContext *context) const { av().avcodec_free_context(&context); }
};
struct PacketFree {
    void operator()(AVPacket *packet) const { av().av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame *frame) const { av().av_frame_free(&frame); }
};

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av().av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Leaves ok at its default of false, so the result carries only the reason.
AudioContent failure(const QString &why)
{
    AudioContent result;
    result.error = why;
    return result;
}

// count samples in
// the canonical form, appended to out: integers as 32-bit values with their
// bits at the top (the low keepBits masked away), floating point as its
// IEEE bits; little-endian, as the machines the program runs on are.

void appendCanonical(AVSampleFormat format, const uint8_t *from, int count,
                     quint32 mask, quint32 *to)
{
    // The caller passes the packed variant of the format, also for a single plane of planar audio,
    // so the planar formats need no cases of their own.
    switch (format) {
    case AV_SAMPLE_FMT_U8:
        // Unsigned 8-bit audio has its silence at 128; taking that off first makes it signed like
        // the wider formats. A byte of 200 becomes 72, stored as 0x48000000.
        for (int i = 0; i < count; ++i)
            to[i] = (quint32(int(from[i]) - 128) << 24) & mask;
        break;
    case AV_SAMPLE_FMT_S16: {
        const auto *samples = reinterpret_cast<const qint16 *>(from);
        // A sample of -2 becomes 0xFFFE0000: sign-extended, then shifted so that its 16 bits fill
        // the upper half.
        for (int i = 0; i < count; ++i)
            to[i] = (quint32(qint32(samples[i])) << 16) & mask;
        break;
    }
    case AV_SAMPLE_FMT_S32: {
        const auto *samples = reinterpret_cast<const quint32 *>(from);
        for (int i = 0; i < count; ++i)
            to[i] = samples[i] & mask;
        break;
    }
    case AV_SAMPLE_FMT_FLT: {
        const auto *samples = reinterpret_cast<const quint32 *>(from);
        // The mask counts integer bits, so floating-point samples pass through whole.
        for (int i = 0; i < count; ++i)
            to[i] = samples[i];
        break;
    }
    case AV_SAMPLE_FMT_S64:
    case AV_SAMPLE_FMT_DBL: {
        const auto *samples = reinterpret_cast<const quint64 *>(from);
        for (int i = 0; i < count; ++i) {
            const quint64 value = samples[i];
            // Each sample takes two words, the low half first, so the target needs room for twice
            // count.
            to[2 * i] = quint32(value);
            to[2 * i + 1] = quint32(value >> 32);
        }
        break;
    }
    default:
        break;
    }
}

struct HashFree {
    void operator()(AVMurMur3 *hash) const { av().av_free(hash); }
};

// Keeps a running hash, so memory holds one frame's samples at a time rather than the whole
// stream; the two buffers are reused from frame to frame. The mask has to be set before the first
// add, since samples already hashed cannot be masked afterwards.
struct Summing {
    std::unique_ptr<AVMurMur3, HashFree> hash{av().av_murmur3_alloc()};
    QVector<quint32> interleaved;
    QVector<quint32> channel;
    qint64 frames = 0;
    int sampleRate = 0;
    int channels = 0;
    quint32 mask = ~0u;

    Summing() { av().av_murmur3_init(hash.get()); }

    void add(const AVFrame *frame)
    {
        const auto format = AVSampleFormat(frame->format);
        const AVSampleFormat packed = av().av_get_packed_sample_fmt(format);
        const bool planar = av().av_sample_fmt_is_planar(format);
        const int width = av().av_get_bytes_per_sample(format);
        const int words = width == 8 ? 2 : 1;
        const int count = frame->ch_layout.nb_channels;
        const int samples = frame->nb_samples;
        sampleRate = frame->sample_rate;
        channels = count;
        frames += samples;
        if (count <= 0 || samples <= 0)
            return;
        // Sized exactly to this frame, because the hash update below takes its length from the
        // buffer.
        interleaved.resize(qsizetype(samples) * count * words);
        if (!planar) {
            appendCanonical(packed, frame->extended_data[0], samples * count, mask,
                            interleaved.data());
        } else {
            // Planar audio has one buffer per channel, so each is converted by itself and then
            // spread out. In stereo, sample 3 of channel 1 lands in word (3 * 2 + 1) = 7, or in
            // words 14 and 15 when a sample takes two. That way planar and packed frames with
            // equal samples hash alike.
            channel.resize(qsizetype(samples) * words);
            for (int c = 0; c < count; ++c) {
                appendCanonical(packed, frame->extended_data[c], samples, mask, channel.data());
                for (int i = 0; i < samples; ++i) {
                    for (int w = 0; w < words; ++w)
                        interleaved[(qsizetype(i) * count + c) * words + w] = channel[qsizetype(i) * words + w];
                }
            }
        }
        av().av_murmur3_update(hash.get(), reinterpret_cast<const uint8_t *>(interleaved.constData()),
                               size_t(interleaved.size()) * sizeof(quint32));
    }

    // Finishes the hash, so it is called once, after the last add. The 16 bytes are the hash's 128
    // bits.
    QByteArray digest()
    {
        QByteArray result(16, Qt::Uninitialized);
        av().av_murmur3_final(hash.get(), reinterpret_cast<uint8_t *>(result.data()));
        return result;
    }
};

// Every frame the decoder has ready; false with *error on a decode error.
bool drain(AVCodecContext *codec, AVFrame *frame, Summing &summing, QString *error)
{
    for (;;) {
        const int code = av().avcodec_receive_frame(codec, frame);
        // EAGAIN means the decoder wants another packet, EOF that it has been flushed and is
        // empty; both end the draining normally.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return true;
        if (code < 0) {
            *error = QStringLiteral("its audio does not decode (%1)").arg(errorText(code));
            return false;
        }
        summing.add(frame);
        av().av_frame_unref(frame);
    }
}

} // namespace

AudioContent DecodeAudioContent(const QString &path, int stream, int keepBits)
{
    QString error;
    if (!LoadFfmpeg(&error))
        return failure(error);
    if (!QFileInfo(path).isFile())
        return failure(QStringLiteral("the file does not exist"));
    // Declared before the codec, and so closed after it; parameters below points into this context
    // and is used until the end.
    std::unique_ptr<AVFormatContext, InputCloser> input(OpenMediaInput(path, &error));
    if (!input)
        return failure(error);
    const int index = ChooseAudioStream(input.get(), stream);
    if (index < 0)
        return failure(QStringLiteral("it holds no audio stream"));
    const AVCodecParameters *parameters = input->streams[index]->codecpar;
    const AVCodec *decoder = av().avcodec_find_decoder(parameters->codec_id);
    if (!decoder)
        return failure(QStringLiteral("no decoder for its audio"));
    std::unique_ptr<AVCodecContext, CodecFree> codec(av().avcodec_alloc_context3(decoder));
    std::unique_ptr<AVPacket, PacketFree> packet(av().av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av().av_frame_alloc());
    if (!codec || !packet || !frame)
        return failure(QStringLiteral("out of memory"));
    if (av().avcodec_parameters_to_context(codec.get(), parameters) < 0)
        return failure(QStringLiteral("its audio parameters cannot be read"));
    codec->thread_count = 1;
    if (const int code = av().avcodec_open2(codec.get(), decoder, nullptr); code < 0)
        return failure(QStringLiteral("its decoder cannot be opened (%1)").arg(errorText(code)));

    Summing summing;
    // With keepBits 16 the mask is ~0xFFFF, that is 0xFFFF0000. Values outside 1 to 31 keep the
    // full mask, which also avoids a shift by 32 bits, undefined for a 32-bit type.
    if (keepBits > 0 && keepBits < 32)
        summing.mask = ~((quint32(1) << (32 - keepBits)) - 1);
    bool sawPacket = false;
    bool lossless = false;
    for (;;) {
        const int code = av().av_read_frame(input.get(), packet.get());
        if (code == AVERROR_EOF)
            break;
        if (code < 0)
            return failure(QStringLiteral("it cannot be read to its end (%1)").arg(errorText(code)));
        if (packet->stream_index == index && (packet->flags & AV_PKT_FLAG_CORRUPT)) {
            av().av_packet_unref(packet.get());
            return failure(QStringLiteral("its audio is damaged"));
        }
        if (packet->stream_index == index) {
            // Losslessness is judged once, from the stream's parameters together with its first
            // packet.
            if (!sawPacket) {
                sawPacket = true;
                lossless = StreamIsLossless(parameters, packet.get());
            }
            const int sent = av().avcodec_send_packet(codec.get(), packet.get());
            av().av_packet_unref(packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN))
                return failure(QStringLiteral("its audio does not decode (%1)").arg(errorText(sent)));
            if (!drain(codec.get(), frame.get(), summing, &error))
                return failure(error);
        } else {
            av().av_packet_unref(packet.get());
        }
    }
    // A null packet tells the decoder that the input has ended, so it gives out the frames it
    // still holds back; without this the end of the audio could be missing from the digest.
    av().avcodec_send_packet(codec.get(), nullptr);
    if (!drain(codec.get(), frame.get(), summing, &error))
        return failure(error);
    // An empty decode counts as a failure; otherwise two streams without samples could compare as
    // equal.
    if (summing.frames == 0)
        return failure(QStringLiteral("its audio stream holds no samples"));

    AudioContent result;
    result.ok = true;
    result.frames = summing.frames;
    result.sampleRate = summing.sampleRate;
    result.channels = summing.channels;
    result.lossless = lossless;
    const int width = av().av_get_bytes_per_sample(codec->sample_fmt) * 8;
    const bool integer = av().av_get_packed_sample_fmt(codec->sample_fmt) != AV_SAMPLE_FMT_FLT &&
                         av().av_get_packed_sample_fmt(codec->sample_fmt) != AV_SAMPLE_FMT_DBL;
    // The decoder knows the bits once it has decoded (24 of a 24-bit PCM
    // or FLAC stream in 32-bit samples).
    const int raw = codec->bits_per_raw_sample > 0 ? codec->bits_per_raw_sample
                                                   : parameters->bits_per_raw_sample;
    // 24 raw bits in 32-bit samples give 24; an unknown raw count (0), or one not below the sample
    // width, gives the width, such as 16 for 16-bit samples.
    result.bits = !integer ? 0 : raw > 0 && raw < width ? raw : width;
    result.digest = summing.digest();
    return result;
}

// Two failed decodes never match. The digest covers only the sample words, so the shape is
// compared too: four mono frames and two stereo frames can hold the same words in the same order.
// Differences in bits or lossless do not count.
bool SameSamples(const AudioContent &a, const AudioContent &b)
{
    return a.ok && b.ok && a.frames == b.frames && a.sampleRate == b.sampleRate &&
           a.channels == b.channels && a.digest == b.digest;
}
