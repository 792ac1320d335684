#include "intake/FileListColumns.h"

const QStringList &FileListColumnTitles()
{
    static const QStringList titles = {
        QStringLiteral("File Name"),   QStringLiteral("Start"),    QStringLiteral("End"),
        QStringLiteral("Bitrate"),     QStringLiteral("Sample Rate"), QStringLiteral("Channels"),
        QStringLiteral("Bit depth"),   QStringLiteral("Title"),    QStringLiteral("Album"),
        QStringLiteral("Artist"),      QStringLiteral("Genre"),
    };
    return titles;
}

QString DigitsOnly(const QString &text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits.isEmpty() ? text : digits;
}

QString BitDepthColumnText(const QString &bitDepth)
{
    if (bitDepth == QLatin1String("unk"))
        return QStringLiteral("-");
    return bitDepth + QStringLiteral(" bit");
}

namespace
{

char16_t upperAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

} // namespace

int FileListCompareText(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = upperAscii(a.at(i).unicode());
        const char16_t cb = upperAscii(b.at(i).unicode());
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}
