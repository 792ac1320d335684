#include "cd/CddbReply.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>

bool TCDDBAlbum::operator==(const TCDDBAlbum &o) const
{
    return TrackArtists == o.TrackArtists && TrackTitles == o.TrackTitles &&
           TrackExtData == o.TrackExtData && DiscExtData == o.DiscExtData &&
           AlbumTitle == o.AlbumTitle && DiscArtist == o.DiscArtist && Year == o.Year &&
           Genre == o.Genre && Reserved == o.Reserved && Generated == o.Generated &&
           DiscLength == o.DiscLength && TrackCount == o.TrackCount;
}

namespace
{

// Resolves the xmcd escapes in one left-to-right pass, so that "\\n" stays a
// backslash followed by "n".
QString unescapeXmcd(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(i + 1);
            if (next == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char('t')) {
                out += QLatin1Char('\t');
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The track number of a key "PREFIXn" (n plain decimal, below the track
// limit), or -1.
int trackKeyIndex(const QString &key, const QString &prefix)
{
    if (!key.startsWith(prefix) || key.size() == prefix.size() || key.size() > prefix.size() + 2)
        return -1;
    bool ok = false;
    const int n = key.mid(prefix.size()).toInt(&ok);
    for (int i = prefix.size(); i < key.size(); ++i) {
        if (!key.at(i).isDigit() || key.at(i).unicode() > '9')
            return -1;
    }
    return ok && n >= 0 && n < CddbMaxTracks ? n : -1;
}

QString commentValue(const QString &line, const QString &key)
{
    return line.mid(key.size() + 1).trimmed();
}

// Windows-1252's characters for the bytes 0x80 .. 0x9f (the rest is Latin-1);
// the five bytes it leaves undefined keep their Latin-1 control character.
const char16_t Cp1252High[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};

QString decodeCp1252(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (const char ch : bytes) {
        const uchar b = uchar(ch);
        *d++ = b >= 0x80 && b < 0xa0 ? QChar(Cp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

QByteArray charsetOf(const QByteArray &contentType)
{
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset=")) {
            QByteArray value = p.mid(8).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value.toLower();
        }
    }
    return {};
}

} // namespace

void SplitArtistTitle(const QString &value, QString *artist, QString *title)
{
    const int at = value.indexOf(QLatin1String(" / "));
    if (at < 0) {
        artist->clear();
        *title = value.trimmed();
        return;
    }
    *artist = value.left(at).trimmed();
    *title = value.mid(at + 3).trimmed();
}

TCDDBAlbum ParseXmcdRecord(const QString &text)
{
    TCDDBAlbum album;
    // Values by key in first-seen order; continuation lines append.
    QHash<QString, QString> values;
    const QString generatedKey = QStringLiteral("# Generated");
    const QString discLengthKey = QStringLiteral("# Disc length");
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('#'))) {
            if (line.startsWith(generatedKey))
                album.Generated = commentValue(line, generatedKey);
            else if (line.startsWith(discLengthKey))
                album.DiscLength = commentValue(line, discLengthKey);
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue; // a status line, the closing ".", garbage
        values[line.left(eq)] += line.mid(eq + 1);
    }
    auto value = [&](const QString &key) { return unescapeXmcd(values.value(key).trimmed()); };

    SplitArtistTitle(value(QStringLiteral("DTITLE")), &album.DiscArtist, &album.AlbumTitle);
    album.Year = value(QStringLiteral("DYEAR"));
    album.Genre = value(QStringLiteral("DGENRE"));
    album.DiscExtData = value(QStringLiteral("EXTD"));

    const QString titleKey = QStringLiteral("TTITLE");
    const QString extKey = QStringLiteral("EXTT");
    int tracks = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int n = trackKeyIndex(it.key(), titleKey);
        if (n >= 0)
            tracks = qMax(tracks, n + 1);
    }
    for (int n = 0; n < tracks; ++n) {
        const QString key = titleKey + QString::number(n);
        const QString raw = value(key);
        QString artist;
        QString title;
        SplitArtistTitle(raw, &artist, &title);
        if (!raw.contains(QLatin1String(" / ")))
            artist = album.DiscArtist;
        album.TrackArtists.append(artist);
        album.TrackTitles.append(title);
        album.TrackExtData.append(value(extKey + QString::number(n)));
    }
    album.TrackCount = tracks;
    return album;
}

QString DecodeCddbReply(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    if (charset == "utf-8" || charset == "utf8")
        return QString::fromUtf8(body);
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "latin-1" ||
        charset == "iso8859-1" || charset == "us-ascii")
        return QString::fromLatin1(body);
    if (charset == "windows-1252" || charset == "cp1252")
        return decodeCp1252(body);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    return utf8.hasError() ? decodeCp1252(body) : text;
}

int CddbStatusCode(const QString &line)
{
    if (line.size() < 3)
        return 500;
    for (int i = 0; i < 3; ++i) {
        if (line.at(i) < QLatin1Char('0') || line.at(i) > QLatin1Char('9'))
            return 500;
    }
    return line.left(3).toInt();
}

CddbQueryReply ScanCddbQueryReply(const QString &text)
{
    CddbQueryReply reply;
    const QStringList lines =
        text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        reply.code = CddbStatusCode(line);
        if (reply.code == 200) {
            reply.matches.append(line.mid(4));
        } else if (reply.code == 210 || reply.code == 211) {
            for (int j = i + 1; j < lines.size() && !lines.at(j).startsWith(QLatin1Char('.')); ++j)
                reply.matches.append(lines.at(j));
            break;
        }
    }
    return reply;
}

bool CddbReadArguments(const QString &match, QString *category, QString *discId)
{
    const QStringList words = match.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return false;
    *category = words.at(0);
    *discId = words.at(1);
    return true;
}

QUrl CddbRequestUrl(const CddbClientId &client, const QString &command,
                    const QString &arguments)
{
    QString server = client.server.trimmed();
    if (server.isEmpty())
        return {};
    if (!server.contains(QLatin1String("://")))
        server.prepend(QLatin1String("http://"));
    const int hostStart = server.indexOf(QLatin1String("://")) + 3;
    while (server.size() > hostStart && server.endsWith(QLatin1Char('/')))
        server.chop(1);
    const QUrl base(server, QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};

    // Each word is percent-encoded on its own; "+" joins words (a blank to
    // the server's CGI), so no value from the network or the settings can add
    // a parameter or a word of its own.
    auto words = [](const QStringList &list) {
        QByteArrayList encoded;
        for (const QString &w : list)
            encoded.append(QUrl::toPercentEncoding(w));
        return encoded.join('+');
    };
    const QStringList commandWords =
        QStringList{QStringLiteral("cddb"), command} +
        arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // hello = user, host, client name and version: four words, as the CDDB
    // protocol has them. The e-mail address gives user and host (a host of
    // "localhost" when it has no "@"); blanks inside a word are encoded.
    const int at = client.email.lastIndexOf(QLatin1Char('@'));
    const QString user = at < 0 ? client.email : client.email.left(at);
    const QString host = at < 0 ? QString() : client.email.mid(at + 1);
    auto word = [](const QString &w, const char *fallback) {
        return w.trimmed().isEmpty() ? QByteArray(fallback) : QUrl::toPercentEncoding(w.trimmed());
    };
    const QByteArray hello = word(user, "user") + '+' + word(host, "localhost") + '+' +
                             word(client.applicationName, "SonicMill") + '+' +
                             word(client.applicationVersion, "0");
    const QByteArray query = "cmd=" + words(commandWords) + "&hello=" + hello + "&proto=6";
    QUrl url(server + QLatin1String("/~cddb/cddb.cgi"), QUrl::StrictMode);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}
