#include "engine/AudioHeaders.h"

#include "engine/FfmpegLibrary.h"

#include <QFile>

namespace
{

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// A FLAC frame ends in a CRC-16 of all its bytes; the CRC over the frame and
// its own CRC then comes out zero. A file may end in tags (APEv2, ID3v1),
// which the parser hands out with the last frame: the frame then ends where
// they begin.
bool flacFrameWhole(const QByteArray &packet)
{
    const FfmpegApi *av = LoadFfmpeg();
    if (!av)
        return false;
    const AVCRC *table = av->av_crc_get_table(AV_CRC_16_ANSI);
    const auto crcIsZero = [&](qsizetype size) {
        return size > 2 && av->av_crc(table, 0, bytes(packet), size_t(size)) == 0;
    };
    if (crcIsZero(packet.size()))
        return true;
    const qsizetype ape = packet.indexOf("APETAGEX");
    if (ape > 0 && crcIsZero(ape))
        return true;
    const qsizetype id3v1 = packet.size() - 128;
    return id3v1 > 0 && packet.mid(id3v1, 3) == "TAG" && crcIsZero(id3v1);
}

// MPEG-1, 2 and 2.5 audio, layers I to III. -1 when the header cannot tell
// (free format, reserved values).
int mpegAudioFrameBytes(const unsigned char *p, qsizetype size)
{
    if (size < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return -1;
    const int version = (p[1] >> 3) & 3;     // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = 3 - ((p[1] >> 1) & 3); // 0: I, 1: II, 2: III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 3 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return -1;
    static const short kbps[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int rates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int rate = rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int bitrate = kbps[mpeg1 ? 0 : 1][layer][bitrateIndex] * 1000;
    if (layer == 0)
        return (12 * bitrate / rate + padding) * 4;
    if (layer == 2 && !mpeg1)
        return 72 * bitrate / rate + padding;
    return 144 * bitrate / rate + padding;
}

int adtsFrameBytes(const unsigned char *p, qsizetype size)
{
    if (size < 7 || p[0] != 0xFF || (p[1] & 0xF6) != 0xF0)
        return -1;
    return ((p[3] & 3) << 11) | (p[4] << 3) | (p[5] >> 5);
}

// AC-3 (bsid up to 10) and E-AC-3 (bsid 11 to 16). An E-AC-3 packet may hold
// dependent frames after the first; the first frame's length is a lower bound.
int ac3FrameBytes(const unsigned char *p, qsizetype size)
{
    if (size < 6 || p[0] != 0x0B || p[1] != 0x77)
        return -1;
    const int bsid = p[5] >> 3;
    if (bsid > 10)
        return bsid <= 16 ? ((((p[2] & 7) << 8) | p[3]) + 1) * 2 : -1;
    const int rateCode = p[4] >> 6;
    const int sizeCode = p[4] & 0x3F;
    if (rateCode == 3 || sizeCode >= 38)
        return -1;
    static const short kbps[19] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                   192, 224, 256, 320, 384, 448, 512, 576, 640};
    const int rate = kbps[sizeCode >> 1];
    const int words = rateCode == 0   ? 2 * rate                          // 48 kHz
                      : rateCode == 1 ? rate * 320 / 147 + (sizeCode & 1) // 44.1 kHz
                                      : 3 * rate;                         // 32 kHz
    return words * 2;
}

// The DTS core frame in its big-endian 16-bit form; an extension substream
// may follow it in the same packet.
int dtsFrameBytes(const unsigned char *p, qsizetype size)
{
    if (size < 8 || p[0] != 0x7F || p[1] != 0xFE || p[2] != 0x80 || p[3] != 0x01)
        return -1;
    return (((p[5] & 3) << 12) | (p[6] << 4) | (p[7] >> 4)) + 1;
}

// Musepack's variable-length numbers: 7 bits a byte, the high bit says more follow.
bool readVarLength(const QByteArray &data, qsizetype &at, qint64 &value)
{
    value = 0;
    for (int i = 0; i < 9 && at < data.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(data.at(at++));
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

} // namespace

bool FrameIsWhole(FrameKind kind, const QByteArray &packet)
{
    const unsigned char *p = bytes(packet);
    const qsizetype size = packet.size();
    int needed = -1;
    switch (kind) {
    case FrameKind::Flac:
        // The sync code says it is a raw frame (and not, say, something a
        // container repacked); only such a frame carries the CRC.
        if (size >= 2 && p[0] == 0xFF && (p[1] & 0xFE) == 0xF8)
            return flacFrameWhole(packet);
        return true;
    case FrameKind::MpegAudio:
        needed = mpegAudioFrameBytes(p, size);
        break;
    case FrameKind::Adts:
        needed = adtsFrameBytes(p, size);
        break;
    case FrameKind::Ac3:
        needed = ac3FrameBytes(p, size);
        break;
    case FrameKind::Dts:
        needed = dtsFrameBytes(p, size);
        break;
    case FrameKind::Other:
        break;
    }
    return needed < 0 || size >= needed;
}

qint64 MusepackSv8Samples(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // A tagger may have put an ID3v2 tag in front: its header gives its
    // size in four 7-bit bytes, and a flag says whether a footer follows.
    const QByteArray id3 = file.peek(10);
    if (id3.size() == 10 && id3.startsWith("ID3")) {
        qint64 size = 10;
        for (int i = 6; i < 10; ++i)
            size += qint64(id3.at(i) & 0x7F) << (7 * (9 - i));
        if (id3.at(5) & 0x10)
            size += 10;
        file.seek(size);
    }
    // "MPCK", then packets: a two-letter key, a variable-length size that
    // counts the key and itself, the payload. The stream header "SH" holds a
    // CRC (4 bytes), the stream version (1), the sample count and the
    // beginning silence.
    const QByteArray start = file.read(4096);
    if (!start.startsWith("MPCK"))
        return -1;
    qsizetype at = 4;
    while (at + 2 < start.size()) {
        const QByteArray key = start.mid(at, 2);
        qsizetype payload = at + 2;
        qint64 size = 0;
        if (!readVarLength(start, payload, size) || size < payload - at)
            return -1;
        if (key == "SH") {
            qsizetype field = payload + 5;
            qint64 samples = 0;
            qint64 silence = 0;
            if (!readVarLength(start, field, samples) || !readVarLength(start, field, silence) ||
                samples <= 0 || silence > samples)
                return -1;
            return samples - silence;
        }
        if (key == "AP" || key == "SE") // audio began without a stream header
            return -1;
        at += size;
    }
    return -1;
}
