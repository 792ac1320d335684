#include "ImageFormat.h"

#include <QtEndian>

namespace
{

bool startsWith(const QByteArray &data, const char *magic, int size)
{
    return data.size() >= size && memcmp(data.constData(), magic, size) == 0;
}

quint32 be32(const QByteArray &d, int at)
{
    return qFromBigEndian<quint32>(d.constData() + at);
}
quint16 be16(const QByteArray &d, int at)
{
    return qFromBigEndian<quint16>(d.constData() + at);
}
qint32 le32(const QByteArray &d, int at)
{
    return qFromLittleEndian<qint32>(d.constData() + at);
}
quint16 le16(const QByteArray &d, int at)
{
    return qFromLittleEndian<quint16>(d.constData() + at);
}

ImageSize pngSize(const QByteArray &d)
{
    ImageSize s;
    // Signature, then the IHDR chunk: length, "IHDR", width, height, bit depth, colour type.
    if (d.size() >= 26 && d.mid(12, 4) == "IHDR") {
        s.width = int(be32(d, 16));
        s.height = int(be32(d, 20));
        const int bits = quint8(d.at(24));
        const int colourType = quint8(d.at(25));
        const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
        s.depth = bits * channels;
    }
    return s;
}

ImageSize gifSize(const QByteArray &d)
{
    ImageSize s;
    if (d.size() >= 11) {
        s.width = le16(d, 6);
        s.height = le16(d, 8);
        s.depth = (quint8(d.at(10)) & 0x07) + 1;
    }
    return s;
}

ImageSize bmpSize(const QByteArray &d)
{
    ImageSize s;
    if (d.size() >= 30 && le32(d, 14) >= 40) {
        s.width = qAbs(le32(d, 18));
        s.height = qAbs(le32(d, 22));
        s.depth = le16(d, 28);
    }
    return s;
}

ImageSize jpegSize(const QByteArray &d)
{
    ImageSize s;
    int i = 2;
    while (i + 4 <= d.size()) {
        if (quint8(d.at(i)) != 0xFF) {
            ++i;
            continue;
        }
        const int marker = quint8(d.at(i + 1));
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const int length = be16(d, i + 2);
        const bool frameHeader =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader && i + 10 <= d.size()) {
            s.height = be16(d, i + 5);
            s.width = be16(d, i + 7);
            s.depth = quint8(d.at(i + 4)) * quint8(d.at(i + 9));
            return s;
        }
        if (marker == 0xD9 || marker == 0xDA || length < 2)
            return s;
        i += 2 + length;
    }
    return s;
}

} // namespace

ImageKind DetectImageKind(const QByteArray &data)
{
    if (startsWith(data, "\xFF\xD8\xFF", 3))
        return ImageKind::Jpeg;
    if (startsWith(data, "\x89PNG\r\n\x1A\n", 8))
        return ImageKind::Png;
    if (startsWith(data, "GIF87a", 6) || startsWith(data, "GIF89a", 6))
        return ImageKind::Gif;
    if (startsWith(data, "BM", 2) && data.size() >= 14)
        return ImageKind::Bmp;
    return ImageKind::Unknown;
}

QString ImageExtension(ImageKind kind)
{
    switch (kind) {
    case ImageKind::Jpeg:
        return QStringLiteral("jpg");
    case ImageKind::Png:
        return QStringLiteral("png");
    case ImageKind::Bmp:
        return QStringLiteral("bmp");
    case ImageKind::Gif:
        return QStringLiteral("gif");
    case ImageKind::Unknown:
        break;
    }
    return {};
}

QString ImageMimeType(ImageKind kind)
{
    switch (kind) {
    case ImageKind::Jpeg:
        return QStringLiteral("image/jpeg");
    case ImageKind::Png:
        return QStringLiteral("image/png");
    case ImageKind::Bmp:
        return QStringLiteral("image/bmp");
    case ImageKind::Gif:
        return QStringLiteral("image/gif");
    case ImageKind::Unknown:
        break;
    }
    return {};
}

ImageSize ReadImageSize(const QByteArray &data)
{
    switch (DetectImageKind(data)) {
    case ImageKind::Jpeg:
        return jpegSize(data);
    case ImageKind::Png:
        return pngSize(data);
    case ImageKind::Bmp:
        return bmpSize(data);
    case ImageKind::Gif:
        return gifSize(data);
    case ImageKind::Unknown:
        break;
    }
    return {};
}
