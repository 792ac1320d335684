#include "builders/SourceAudioFormat.h"

#include <QFile>
#include <QIODevice>
#include <QtEndian>

namespace
{

using Format = SourceAudioFormat;

constexpr int MaxChunks = 64;
constexpr int MaxFlacBlocks = 1024;
// An INFO list longer than this names more than the writing software.
constexpr qint64 MaxPlainInfoBytes = 4096;
constexpr quint16 WavePcm = 1;
constexpr quint16 WaveExtensible = 0xFFFE;
// The KSDATAFORMAT_SUBTYPE_PCM GUID after its first two bytes (0x0001).
const QByteArray PcmSubFormatTail = QByteArray::fromHex("000000001000800000aa00389b71");

quint32 le32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 le16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

QByteArray readAt(QIODevice &device, qint64 offset, qint64 length)
{
    if (!device.seek(offset))
        return QByteArray();
    return device.read(length);
}

// The channel mask ffmpeg writes for one and two channels.
quint32 standardMask(int channels)
{
    return channels == 1 ? 0x4u : channels == 2 ? 0x3u : 0u;
}

bool readFmt(const QByteArray &fmt, Format &format)
{
    if (fmt.size() < 16)
        return false;
    const quint16 tag = le16(fmt, 0);
    format.channels = le16(fmt, 2);
    format.sampleRate = int(le32(fmt, 4));
    format.bits = le16(fmt, 14);
    const int blockAlign = le16(fmt, 12);
    if (format.channels <= 0 || format.sampleRate <= 0 ||
        blockAlign != format.channels * ((format.bits + 7) / 8))
        return false;
    if (tag == WavePcm) {
        format.integerPcm = true;
    } else if (tag == WaveExtensible && fmt.size() >= 40) {
        format.extensible = true;
        format.integerPcm = le16(fmt, 24) == WavePcm && fmt.mid(26, 14) == PcmSubFormatTail &&
                            le16(fmt, 18) == format.bits &&
                            le32(fmt, 20) == standardMask(format.channels);
    }
    return true;
}

// An INFO list that holds nothing but ISFT.
bool plainInfoList(const QByteArray &list)
{
    if (!list.startsWith("INFO"))
        return false;
    int at = 4;
    while (at + 8 <= list.size()) {
        if (list.mid(at, 4) != "ISFT")
            return false;
        const qint64 length = le32(list, at + 4);
        at += 8 + int(qMin<qint64>(length + (length & 1), list.size()));
    }
    return true;
}

Format readWav(QIODevice &device)
{
    Format format;
    const qint64 size = device.size();
    qint64 at = 12;
    bool haveFmt = false;
    bool haveData = false;
    qint64 dataBytes = 0;
    for (int chunk = 0; chunk < MaxChunks; ++chunk) {
        const QByteArray header = readAt(device, at, 8);
        if (header.size() < 8)
            break;
        const QByteArray id = header.left(4);
        const qint64 length = le32(header, 4);
        const qint64 body = at + 8;
        if (id == "fmt ") {
            if (haveFmt || !readFmt(readAt(device, body, qMin<qint64>(length, 40)), format))
                return Format();
            haveFmt = true;
        } else if (id == "data") {
            if (haveData || body + length > size)
                return Format();
            haveData = true;
            dataBytes = length;
        } else if (id == "LIST") {
            if (length > MaxPlainInfoBytes || !plainInfoList(readAt(device, body, length)))
                format.otherChunks = true;
        } else if (id != "fact" && id != "JUNK" && id != "junk" && id != "PAD " && id != "FLLR") {
            format.otherChunks = true;
        }
        at = body + length + (length & 1);
    }
    if (!haveFmt || !haveData)
        return Format();
    const qint64 frameBytes = qint64(format.channels) * ((format.bits + 7) / 8);
    if (dataBytes % frameBytes != 0)
        return Format();
    format.container = Format::Container::Wav;
    return format;
}

Format readFlac(QIODevice &device)
{
    Format format;
    bool haveInfo = false;
    qint64 at = 4;
    for (int block = 0; block < MaxFlacBlocks; ++block) {
        const QByteArray header = readAt(device, at, 4);
        if (header.size() < 4)
            return Format();
        const int type = quint8(header.at(0)) & 0x7F;
        const bool last = quint8(header.at(0)) & 0x80;
        const qint64 length = qFromBigEndian<quint32>(header.constData()) & 0xFFFFFF;
        const qint64 body = at + 4;
        if (type == 0) {
            const QByteArray info = readAt(device, body, 18);
            if (info.size() < 18)
                return Format();
            const auto byte = [&info](int i) { return quint32(quint8(info.at(i))); };
            format.sampleRate = int((byte(10) << 12) | (byte(11) << 4) | (byte(12) >> 4));
            format.channels = int(((byte(12) >> 1) & 7) + 1);
            format.bits = int((((byte(12) & 1) << 4) | (byte(13) >> 4)) + 1);
            haveInfo = true;
        } else if (type == 4) {
            const QByteArray vendor = readAt(device, body, 4);
            if (vendor.size() < 4)
                return Format();
            const QByteArray count = readAt(device, body + 4 + le32(vendor, 0), 4);
            if (count.size() < 4)
                return Format();
            format.flacComments += int(qMin<quint32>(le32(count, 0), 1u << 24));
        } else if (type == 2 || type == 5 || type == 6) {
            format.flacKeptBlocks = true;
        } else if (type == 127) {
            return Format();
        }
        at = body + length;
        if (last)
            break;
    }
    if (!haveInfo || format.sampleRate <= 0)
        return Format();
    format.integerPcm = true;
    format.container = Format::Container::Flac;
    return format;
}

} // namespace

SourceAudioFormat ReadSourceAudioFormat(QIODevice &device)
{
    const QByteArray magic = readAt(device, 0, 12);
    if (magic.startsWith("RIFF") && magic.mid(8, 4) == "WAVE")
        return readWav(device);
    if (magic.startsWith("fLaC"))
        return readFlac(device);
    return SourceAudioFormat();
}

SourceAudioFormat SourceAudioFormatOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SourceAudioFormat();
    return ReadSourceAudioFormat(file);
}

bool IsWavPackFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("wvpk");
}
