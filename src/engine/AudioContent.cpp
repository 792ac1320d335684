#include "engine/AudioContent.h"

#include "engine/FfmpegLibrary.h"
#include "engine/MediaInput.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <memory>

// Decoding a whole stream costs a read of the file and its decode on the
// calling thread (one decoder thread: the checks of several outputs run side
// by side already).

namespace
{

const FfmpegApi &av()
{
    return *LoadFfmpeg();
}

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

AudioContent failure(const QString &why)
{
    AudioContent result;
    result.error = why;
    return result;
}

// One sample in the canonical form, appended to out (little-endian).
void appendCanonical(AVSampleFormat format, const uint8_t *sample, quint32 mask, QByteArray &out)
{
    char bytes[8];
    int size = 4;
    switch (format) {
    case AV_SAMPLE_FMT_U8:
        qToLittleEndian<quint32>((quint32(int(*sample) - 128) << 24) & mask, bytes);
        break;
    case AV_SAMPLE_FMT_S16: {
        qint16 value;
        std::memcpy(&value, sample, 2);
        qToLittleEndian<quint32>((quint32(qint32(value)) << 16) & mask, bytes);
        break;
    }
    case AV_SAMPLE_FMT_S32:
        qToLittleEndian<quint32>(qFromUnaligned<quint32>(sample) & mask, bytes);
        break;
    case AV_SAMPLE_FMT_FLT: // its IEEE bits
        std::memcpy(bytes, sample, 4);
        qToLittleEndian<quint32>(qFromUnaligned<quint32>(bytes), bytes);
        break;
    case AV_SAMPLE_FMT_S64:
    case AV_SAMPLE_FMT_DBL:
        std::memcpy(bytes, sample, 8);
        qToLittleEndian<quint64>(qFromUnaligned<quint64>(bytes), bytes);
        size = 8;
        break;
    default:
        return;
    }
    out.append(bytes, size);
}

struct Summing {
    QCryptographicHash hash{QCryptographicHash::Md5};
    QByteArray buffer;
    qint64 frames = 0;
    int sampleRate = 0;
    int channels = 0;
    quint32 mask = ~0u;

    void add(const AVFrame *frame)
    {
        const auto format = AVSampleFormat(frame->format);
        const AVSampleFormat packed = av().av_get_packed_sample_fmt(format);
        const bool planar = av().av_sample_fmt_is_planar(format);
        const int width = av().av_get_bytes_per_sample(format);
        const int count = frame->ch_layout.nb_channels;
        sampleRate = frame->sample_rate;
        channels = count;
        frames += frame->nb_samples;
        buffer.clear();
        buffer.reserve(qsizetype(frame->nb_samples) * count * 8);
        for (int i = 0; i < frame->nb_samples; ++i) {
            for (int c = 0; c < count; ++c) {
                const uint8_t *sample = planar ? frame->extended_data[c] + qsizetype(i) * width
                                               : frame->extended_data[0] +
                                                     (qsizetype(i) * count + c) * width;
                appendCanonical(packed, sample, mask, buffer);
            }
        }
        hash.addData(buffer);
    }
};

// Every frame the decoder has ready; false with *error on a decode error.
bool drain(AVCodecContext *codec, AVFrame *frame, Summing &summing, QString *error)
{
    for (;;) {
        const int code = av().avcodec_receive_frame(codec, frame);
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
    av().avcodec_send_packet(codec.get(), nullptr);
    if (!drain(codec.get(), frame.get(), summing, &error))
        return failure(error);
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
    result.bits = !integer ? 0 : raw > 0 && raw < width ? raw : width;
    result.digest = summing.hash.result();
    return result;
}

bool SameSamples(const AudioContent &a, const AudioContent &b)
{
    return a.ok && b.ok && a.frames == b.frames && a.sampleRate == b.sampleRate &&
           a.channels == b.channels && a.digest == b.digest;
}
