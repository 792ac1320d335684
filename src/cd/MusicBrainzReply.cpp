#include "cd/MusicBrainzReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringList>

namespace
{

bool isHttpHost(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString baseOf(const QString &host)
{
    QString base = host.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!base.isEmpty() && !base.contains(QLatin1String("://")))
        base.prepend(QStringLiteral("https://"));
    return base;
}

// "name" + "joinphrase" of every credited artist, as the service shows them.
QString creditText(const QJsonValue &credit)
{
    QString text;
    for (const QJsonValue &part : credit.toArray()) {
        const QJsonObject o = part.toObject();
        QString name = o.value(QLatin1String("name")).toString();
        if (name.isEmpty())
            name = o.value(QLatin1String("artist")).toObject().value(QLatin1String("name")).toString();
        text += name + o.value(QLatin1String("joinphrase")).toString();
    }
    return text.trimmed();
}

bool mediumHoldsDisc(const QJsonObject &medium, const QString &discId)
{
    if (discId.isEmpty())
        return false;
    for (const QJsonValue &disc : medium.value(QLatin1String("discs")).toArray())
        if (disc.toObject().value(QLatin1String("id")).toString() == discId)
            return true;
    return false;
}

int trackCountOf(const QJsonObject &medium)
{
    return int(medium.value(QLatin1String("tracks")).toArray().size());
}

// The medium of a release that stands for the disc (-1 when none has tracks).
int matchingMedium(const QJsonArray &media, const QString &discId, int audioTrackCount)
{
    for (int i = 0; i < media.size(); ++i)
        if (mediumHoldsDisc(media.at(i).toObject(), discId) && trackCountOf(media.at(i).toObject()) > 0)
            return i;
    for (int i = 0; i < media.size(); ++i)
        if (trackCountOf(media.at(i).toObject()) == audioTrackCount && audioTrackCount > 0)
            return i;
    for (int i = 0; i < media.size(); ++i)
        if (trackCountOf(media.at(i).toObject()) > 0)
            return i;
    return -1;
}

bool readRelease(const QJsonObject &o, const QString &discId, int audioTrackCount,
                 MusicBrainzRelease *release)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    const QJsonArray media = o.value(QLatin1String("media")).toArray();
    const int mediumIndex = matchingMedium(media, discId, audioTrackCount);
    if (mediumIndex < 0)
        return false;
    MusicBrainzRelease r;
    const QString id = o.value(QLatin1String("id")).toString();
    if (uuid.match(id).hasMatch())
        r.id = id;
    r.title = o.value(QLatin1String("title")).toString().trimmed();
    r.artist = creditText(o.value(QLatin1String("artist-credit")));
    r.date = o.value(QLatin1String("date")).toString().trimmed();
    r.country = o.value(QLatin1String("country")).toString().trimmed();
    r.disambiguation = o.value(QLatin1String("disambiguation")).toString().trimmed();
    const QJsonObject medium = media.at(mediumIndex).toObject();
    r.mediumPosition = medium.value(QLatin1String("position")).toInt(mediumIndex + 1);
    r.mediumCount = int(media.size());
    const QJsonValue caa = o.value(QLatin1String("cover-art-archive"));
    if (caa.isObject() && caa.toObject().value(QLatin1String("front")).isBool())
        r.mayHaveFrontCover = caa.toObject().value(QLatin1String("front")).toBool();
    for (const QJsonValue &value : medium.value(QLatin1String("tracks")).toArray()) {
        if (r.tracks.size() >= CddbMaxTracks)
            break;
        const QJsonObject track = value.toObject();
        const QJsonObject recording = track.value(QLatin1String("recording")).toObject();
        MusicBrainzTrack t;
        t.title = track.value(QLatin1String("title")).toString().trimmed();
        if (t.title.isEmpty())
            t.title = recording.value(QLatin1String("title")).toString().trimmed();
        t.artist = creditText(track.value(QLatin1String("artist-credit")));
        if (t.artist.isEmpty())
            t.artist = creditText(recording.value(QLatin1String("artist-credit")));
        if (t.artist.isEmpty())
            t.artist = r.artist;
        r.tracks.append(t);
    }
    *release = r;
    return true;
}
} // namespace

QString MusicBrainzRelease::summary() const
{
    QStringList details;
    if (!date.isEmpty())
        details << date;
    if (!country.isEmpty())
        details << country;
    details << (trackCount() == 1 ? QStringLiteral("1 track")
                                  : QStringLiteral("%1 tracks").arg(trackCount()));
    return title + QStringLiteral(" - ") + artist + QStringLiteral(" (") +
           details.join(QStringLiteral(", ")) + QLatin1Char(')');
}

DiscToc MusicBrainzAudioSession(const DiscToc &toc)
{
    DiscToc audio = toc;
    const int last = toc.trackCount() - 1;
    if (last >= 1 && toc.isDataTrack(last) && !toc.isDataTrack(last - 1)) {
        audio.trackStarts.removeLast();
        if (audio.dataTracks.size() > last)
            audio.dataTracks.resize(last);
        // On a multi-session disc the audio session ends 11400 sectors
        // before the data track; a one-session image ends it at the track.
        audio.leadOut = toc.trackEnd(last - 1);
        audio.multiSession = false;
    }
    return audio;
}

QString MusicBrainzDiscId(const DiscToc &toc)
{
    return ComputeLibdiscidIds(MusicBrainzAudioSession(toc)).musicBrainzId;
}

QString MusicBrainzTocParameter(const DiscToc &toc)
{
    const DiscToc audio = MusicBrainzAudioSession(toc);
    QStringList parts{QString::number(audio.firstTrack), QString::number(audio.lastTrack()),
                      QString::number(audio.leadOut + LeadInSectors)};
    for (int start : audio.trackStarts)
        parts << QString::number(start + LeadInSectors);
    return parts.join(QLatin1Char(' '));
}

QUrl MusicBrainzDiscIdUrl(const QString &host, const QString &discId, const DiscToc &toc)
{
    static const QRegularExpression idPattern(QStringLiteral("^[A-Za-z0-9._-]{28}$"));
    if (!idPattern.match(discId).hasMatch())
        return QUrl();
    QUrl url(baseOf(host) + QStringLiteral("/ws/2/discid/") + discId, QUrl::StrictMode);
    if (!isHttpHost(url))
        return QUrl();
    QString query = QStringLiteral("inc=artist-credits+recordings&fmt=json&cdstubs=no");
    if (toc.isValid())
        query += QStringLiteral("&toc=") +
                 MusicBrainzTocParameter(toc).replace(QLatin1Char(' '), QLatin1Char('+'));
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

QUrl CoverArtFrontUrl(const QString &host, const QString &releaseId)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    if (!uuid.match(releaseId).hasMatch())
        return QUrl();
    const QUrl url(baseOf(host) + QStringLiteral("/release/") + releaseId +
                       QStringLiteral("/front-500"),
                   QUrl::StrictMode);
    return isHttpHost(url) ? url : QUrl();
}

QString MusicBrainzUserAgent(const QString &contact)
{
    QString agent = QStringLiteral("SonicMill/" SONICMILL_VERSION);
    // A header value holds one line: control characters are dropped.
    QString clean;
    for (const QChar c : contact)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            clean += c;
    clean = clean.trimmed();
    if (!clean.isEmpty())
        agent += QStringLiteral(" ( ") + clean + QStringLiteral(" )");
    return agent;
}

MusicBrainzDiscReply ParseMusicBrainzDiscReply(const QByteArray &json, const QString &discId,
                                               int audioTrackCount)
{
    MusicBrainzDiscReply reply;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        reply.errorText = error.error != QJsonParseError::NoError
                              ? QStringLiteral("not JSON: ") + error.errorString()
                              : QStringLiteral("not a JSON object");
        return reply;
    }
    const QJsonObject root = document.object();
    const QJsonValue releases = root.value(QLatin1String("releases"));
    if (!releases.isArray()) {
        // A disc the service knows without any release, or another shape.
        if (root.contains(QLatin1String("id")) || root.contains(QLatin1String("release-count"))) {
            reply.valid = true;
            return reply;
        }
        reply.errorText = root.contains(QLatin1String("error"))
                              ? QStringLiteral("service error: ") +
                                    root.value(QLatin1String("error")).toString()
                              : QStringLiteral("no release list in the reply");
        return reply;
    }
    reply.valid = true;
    for (const QJsonValue &value : releases.toArray()) {
        if (reply.releases.size() >= MusicBrainzMaxReleases)
            break;
        MusicBrainzRelease release;
        if (value.isObject() && readRelease(value.toObject(), discId, audioTrackCount, &release))
            reply.releases.append(release);
    }
    return reply;
}

TCDDBAlbum MusicBrainzAlbum(const MusicBrainzRelease &release)
{
    static const QRegularExpression year(QStringLiteral("^\\d{4}"));
    TCDDBAlbum album;
    album.AlbumTitle = release.title;
    album.DiscArtist = release.artist;
    const QRegularExpressionMatch match = year.match(release.date);
    if (match.hasMatch())
        album.Year = match.captured();
    for (const MusicBrainzTrack &track : release.tracks) {
        album.TrackTitles.append(track.title);
        album.TrackArtists.append(track.artist.isEmpty() ? release.artist : track.artist);
        album.TrackExtData.append(QString());
    }
    album.TrackCount = int(release.tracks.size());
    return album;
}

qint64 RequestGate::delayBefore(qint64 nowMs) const
{
    if (!m_sent)
        return 0;
    return qMax<qint64>(0, m_last + m_interval - nowMs);
}

void RequestGate::markSent(qint64 nowMs)
{
    m_sent = true;
    m_last = nowMs;
}
