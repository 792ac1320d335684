#include "WavFormat.h"

#include <QFile>
#include <QtEndian>

WavFormat ReadWavFormat(const QString &path)
{
    WavFormat format;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return format;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || (!head.startsWith("RIFF") && !head.startsWith("RF64")) ||
        head.mid(8, 4) != "WAVE")
        return format;
    // Walk the chunks up to "fmt "; a few are enough in any real file.
    for (int guard = 0; guard < 64; ++guard) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return format;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray fmt = file.read(16);
            if (fmt.size() < 16)
                return format;
            format.channels = qFromLittleEndian<quint16>(fmt.constData() + 2);
            format.sampleRate = static_cast<int>(qFromLittleEndian<quint32>(fmt.constData() + 4));
            return format;
        }
        // Chunks are padded to an even size.
        if (!file.seek(file.pos() + size + (size & 1)))
            return format;
    }
    return format;
}
