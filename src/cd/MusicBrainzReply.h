#pragma once

#include "cd/CddbReply.h"
#include "cd/DiscToc.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVector>

// The pure halves of the MusicBrainz disc lookup: the disc ID and the TOC
// parameter of a table of contents, the request addresses of the web service
// and of the Cover Art Archive, and the reading of the web service's JSON
// reply into releases. The network side is MusicBrainzClient.h.

// One track of the medium that matches the disc.
struct MusicBrainzTrack {
    QString title;
    QString artist; // the track's artist credit as one text
};

// A release that holds the disc: what the window lists when several match
// (title, artist, date, country, track count) and what fills the disc record.
struct MusicBrainzRelease {
    QString id;      // the release's MBID (a UUID, checked)
    QString title;
    QString artist;  // the release's artist credit as one text
    QString date;    // as the service gives it: "1996", "1996-07" or "1996-07-30"
    QString country; // two-letter code, "XE", "XW" or empty
    QString disambiguation;
    int mediumPosition = 1; // the medium that matched, and how many the release has
    int mediumCount = 1;
    QVector<MusicBrainzTrack> tracks;
    // False when the service says the release has no front cover in the
    // Cover Art Archive (so no request is made); true when it has one or
    // does not say.
    bool mayHaveFrontCover = true;

    int trackCount() const { return int(tracks.size()); }
    // "Title - Artist (date, country, N tracks)", for logs and lists.
    QString summary() const;
};

// The outcome of reading a discid reply.
struct MusicBrainzDiscReply {
    bool valid = false;  // the body was a JSON object of a known shape
    QVector<MusicBrainzRelease> releases;
    QString errorText;   // why it is not valid
};

// The most releases read from one reply; further ones are dropped.
constexpr int MusicBrainzMaxReleases = 50;

// The MusicBrainz disc ID of a table of contents (28 characters), computed
// by libdiscid over the disc's first session: a data track at the end (an
// enhanced CD) is left out and, on a multi-session disc, the audio session
// ends 11400 sectors before it, as drives report such discs. Empty for a table libdiscid refuses.
QString MusicBrainzDiscId(const DiscToc &toc);

// The same first session as a table (what MusicBrainzDiscId hashes).
DiscToc MusicBrainzAudioSession(const DiscToc &toc);

// The "toc" parameter of a lookup: first track, last track, lead-out and
// every track's frame offset (sector + 150), blank separated, for the first
// session as above.
QString MusicBrainzTocParameter(const DiscToc &toc);

// The discid request: host + "/ws/2/discid/" + ID + the query asking for
// artist credits and recordings in JSON, without CD stubs, with the TOC for
// a fuzzy match. Invalid for a host that is empty or not http/https, or an
// ID with characters a disc ID does not have.
QUrl MusicBrainzDiscIdUrl(const QString &host, const QString &discId, const DiscToc &toc);

// The front cover's 500-pixel thumbnail: host + "/release/" + MBID +
// "/front-500". Invalid for a release ID that is not a UUID or a bad host.
QUrl CoverArtFrontUrl(const QString &host, const QString &releaseId);

// "SonicMill/1.0.0 ( contact )", the User-Agent the web service asks for.
QString MusicBrainzUserAgent(const QString &contact);

// Reads a discid reply: the exact match shape (a disc with its releases)
// and the fuzzy TOC shape (a release list) alike. For each release the
// medium is the one holding the disc ID, else the first with as many tracks
// as the disc's first session, else the first with tracks; releases without
// tracks are dropped.
MusicBrainzDiscReply ParseMusicBrainzDiscReply(const QByteArray &json, const QString &discId,
                                               int audioTrackCount);

// The disc record a release gives, in the shape the CDDB read fills:
// album title, disc artist, year (the date's first four digits), track
// titles and artists (a track without its own credit takes the release's),
// an empty extended-data entry per track, the track count.
TCDDBAlbum MusicBrainzAlbum(const MusicBrainzRelease &release);

// Spaces MusicBrainz requests at least a minimum interval apart: the delay
// a request made now must wait, and marking a request as sent. The clock is
// any monotonic count of milliseconds.
class RequestGate
{
public:
    explicit RequestGate(qint64 intervalMs) : m_interval(intervalMs) {}
    qint64 delayBefore(qint64 nowMs) const;
    void markSent(qint64 nowMs);

private:
    qint64 m_interval;
    qint64 m_last = 0;
    bool m_sent = false;
};
