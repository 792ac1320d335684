#include "cd/TrackCrc.h"

#include <zlib.h>

void TrackCrc::add(const char *data, qint64 bytes)
{
    const auto *p = reinterpret_cast<const Bytef *>(data);
    while (bytes > 0) {
        const uInt n = uInt(qMin<qint64>(bytes, 1 << 30));
        m_crc = quint32(crc32(m_crc, p, n));
        p += n;
        bytes -= n;
    }
}

quint32 TrackCrc::of(const QByteArray &bytes)
{
    TrackCrc crc;
    crc.add(bytes.constData(), bytes.size());
    return crc.value();
}
