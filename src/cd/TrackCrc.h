#pragma once

#include <QByteArray>
#include <QtGlobal>

// The CRC32 of a track's samples (zlib's, the one rip logs give as "Copy
// CRC"), fed in pieces as the track is read.
class TrackCrc
{
public:
    void add(const char *data, qint64 bytes);
    quint32 value() const { return m_crc; }

    static quint32 of(const QByteArray &bytes);

private:
    quint32 m_crc = 0;
};
