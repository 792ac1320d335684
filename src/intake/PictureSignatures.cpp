#include "intake/PictureSignatures.h"

QString Mp4CoverImageType(const QByteArray &data)
{
    if (data.startsWith("\xFF\xD8"))
        return QStringLiteral("jpg");
    if (data.startsWith("\x89\x50"))
        return QStringLiteral("png");
    if (data.startsWith("BM"))
        return QStringLiteral("bmp");
    if (data.startsWith("GI"))
        return QStringLiteral("gif");
    return QString();
}

QString FindApePicture(const QByteArray &value, QByteArray *picture)
{
    struct Signature {
        QByteArray bytes;
        const char *type;
    };
    static const Signature signatures[] = {{QByteArray("\xFF\xD8", 2), "jpg"},
                                           {QByteArray("\x89PNG", 4), "png"},
                                           {QByteArray("BM", 2), "bmp"},
                                           {QByteArray("GIF8", 4), "gif"}};
    const int zero = value.indexOf('\0');
    if (zero < 0)
        return QString();
    int best = -1;
    const char *type = nullptr;
    for (const Signature &s : signatures) {
        const int at = value.indexOf(s.bytes, zero + 1);
        if (at >= 0 && (best < 0 || at < best)) {
            best = at;
            type = s.type;
        }
    }
    if (best < 0)
        return QString();
    if (picture)
        *picture = value.mid(best);
    return QString::fromLatin1(type);
}
