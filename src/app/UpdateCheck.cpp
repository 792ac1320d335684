#include "app/UpdateCheck.h"

#include "common/TextHelpers.h"

#include <QUrl>

QByteArray UpdateUserAgent()
{
    return QByteArrayLiteral("JEDI-VCL");
}

namespace
{
QString joined(QString base, const QString &name)
{
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/') + name;
}

std::optional<QString> singleLine(const QByteArray &reply)
{
    if (reply.isEmpty())
        return std::nullopt;
    const QStringList lines = ReplyLines(reply);
    if (lines.size() != 1)
        return std::nullopt;
    return lines.first();
}

// The fields of a line split at "|" outside double quotes; the quotes of a
// quoted field are removed.
QStringList splitFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char('|') && !quoted) {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.append(field);
    return fields;
}
} // namespace

QString VersionFileUrl(const QString &homePage, const QString &title)
{
    return joined(homePage, title + QStringLiteral("_Version.txt"));
}

QString WhatsNewFileUrl(const QString &homePage, const QString &title)
{
    return joined(homePage, title + QStringLiteral("_Whatsnew.txt"));
}

QStringList ReplyLines(const QByteArray &reply)
{
    return SplitTextLines(QString::fromUtf8(reply));
}

std::optional<int> StartupVersionNumber(const QByteArray &reply)
{
    const std::optional<QString> line = singleLine(reply);
    if (!line || !IsDigits(*line) || line->size() > 9)
        return std::nullopt;
    return line->toInt();
}

std::optional<int> WindowVersionNumber(const QByteArray &reply)
{
    const std::optional<QString> line = singleLine(reply);
    if (!line)
        return std::nullopt;
    bool ok = false;
    const int number = line->trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

QVector<QPair<QString, QString>> ParseComponentLines(const QString &text)
{
    QVector<QPair<QString, QString>> rows;
    const QStringList lines = ReplyLines(text.toUtf8());
    for (const QString &line : lines) {
        const QStringList fields = splitFields(line);
        if (fields.size() == 2)
            rows.append({fields.at(0), fields.at(1)});
    }
    return rows;
}

bool NamesRealUpdateHost(const QString &homePage)
{
    const QString host = QUrl(homePage.trimmed()).host().toLower();
    if (host.isEmpty())
        return false;
    static const QStringList reservedDomains = {
        QStringLiteral("example.com"), QStringLiteral("example.net"),
        QStringLiteral("example.org"), QStringLiteral("example"),
        QStringLiteral("invalid"),     QStringLiteral("test")};
    for (const QString &domain : reservedDomains) {
        if (host == domain || host.endsWith(QLatin1Char('.') + domain))
            return false;
    }
    return true;
}
