/*
 * Finds the channels and sample rate by stepping from chunk to chunk up to the data chunk.
 * ParseWavHeader keeps nothing between calls and starts again at the first byte, so a caller adds
 * bytes and retries while it gets NeedMore, as ReadWavFormat does.
 */
#include "WavFormat.h"

#include <QFile>

namespace {

// Ends the walk through the chunks of a header that never reaches the samples.
constexpr int MaxHeaderBytes = 1 << 20;

// Little-endian fields; the caller has checked that the bytes are there.
quint32 le32(const QByteArray &bytes, qint64 at)
{
    // Starts at the highest byte: 44 AC 00 00 gives 0xAC44, or 44100.
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uchar>(bytes.at(at + i));
    return value;
}

quint16 le16(const QByteArray &bytes, qint64 at)
{
    return static_cast<quint16>(static_cast<uchar>(bytes.at(at)) | (static_cast<uchar>(bytes.at(at + 1)) << 8));
}

} // namespace

WavHeaderState ParseWavHeader(const QByteArray &bytes, WavFormat *format, int *dataOffset)
{
    if (bytes.size() < 12)
        return WavHeaderState::NeedMore;
    if ((!bytes.startsWith("RIFF") && !bytes.startsWith("RF64")) || bytes.mid(8, 4) != "WAVE")
        return WavHeaderState::NotWav;
    // Chunks begin after the 12-byte RIFF header. A 16-byte "fmt " chunk at 12 puts the next one
    // at 36; if that is "data", the samples start at 44. 64 bits keep a huge chunk size from
    // wrapping the position.
    qint64 pos = 12;
    WavFormat found;
    while (pos <= MaxHeaderBytes) {
        if (bytes.size() < pos + 8)
            return WavHeaderState::NeedMore;
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = le32(bytes, pos + 4);
        if (id == "data") {
            // Refuses a data chunk that comes before "fmt ", and a rate too large for int, which
            // turns negative. The outputs are set only on Done.
            if (found.channels <= 0 || found.sampleRate <= 0)
                return WavHeaderState::NotWav;
            *format = found;
            *dataOffset = static_cast<int>(pos + 8);
            return WavHeaderState::Done;
        }
        if (id == "fmt ") {
            if (bytes.size() < pos + 16)
                return WavHeaderState::NeedMore;
            // Offsets count from the chunk's id: 8 bytes of id and size, then a 2-byte format tag.
            found.channels = le16(bytes, pos + 10);
            found.sampleRate = static_cast<int>(le32(bytes, pos + 12));
        }
        // Chunks are padded to an even size.
        pos += 8 + static_cast<qint64>(size) + (size & 1);
    }
    return WavHeaderState::NotWav;
}

WavFormat ReadWavFormat(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray head;
    WavFormat format;
    int dataOffset = 0;
    // A header still incomplete at the end of the file or after 1 MiB gives zeros.
    while (head.size() < MaxHeaderBytes && !file.atEnd()) {
        head += file.read(4096);
        switch (ParseWavHeader(head, &format, &dataOffset)) {
        case WavHeaderState::Done: return format;
        case WavHeaderState::NotWav: return {};
        case WavHeaderState::NeedMore: break;
        }
    }
    return {};
}
