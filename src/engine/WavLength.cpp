#include "engine/WavLength.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr int ChunkHeaderBytes = 8;
// Chunk headers scanned before the data chunk is given up on.
constexpr int MaxChunksBeforeData = 64;

quint32 le32(const char *bytes)
{
    return qFromLittleEndian<quint32>(bytes);
}

quint16 le16(const char *bytes)
{
    return qFromLittleEndian<quint16>(bytes);
}

} // namespace

WavFrames MeasureWavFrames(const QString &path)
{
    WavFrames result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const qint64 size = file.size();
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || (!riff.startsWith("RIFF") && !riff.startsWith("RF64")) ||
        riff.mid(8, 4) != "WAVE") {
        result.error = QStringLiteral("not a WAV file");
        return result;
    }
    int blockAlign = 0;
    for (int chunk = 0; chunk < MaxChunksBeforeData; ++chunk) {
        const qint64 start = file.pos();
        const QByteArray header = file.read(ChunkHeaderBytes);
        if (header.size() < ChunkHeaderBytes)
            break;
        const quint32 length = le32(header.constData() + 4);
        if (header.startsWith("fmt ")) {
            const QByteArray format = file.read(16);
            if (format.size() < 16)
                break;
            result.sampleRate = int(le32(format.constData() + 4));
            blockAlign = le16(format.constData() + 12);
        } else if (header.startsWith("data")) {
            if (blockAlign <= 0 || result.sampleRate <= 0)
                break;
            const qint64 held = size - (start + ChunkHeaderBytes);
            // A finished writer's length, unless the file holds less (or the
            // header was never completed: 0, or all bits set in RF64).
            const bool lengthKnown = length != 0 && length != 0xFFFFFFFFu;
            const qint64 bytes = lengthKnown ? qMin<qint64>(length, held) : held;
            result.frames = qMax<qint64>(bytes, 0) / blockAlign;
            return result;
        }
        file.seek(start + ChunkHeaderBytes + length + (length & 1));
    }
    result.error = QStringLiteral("no audio data found");
    return result;
}
