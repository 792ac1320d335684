#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

// The pure halves of the CDDB-over-HTTP client: building the request URL,
// decoding a reply body, scanning a "query" reply and parsing the xmcd record
// a "read" returns. The network side is TCDDBInfo (UnitCddb.h).

// The disc record a successful lookup yields. Track lists hold one entry per
// track title of the record (index n is track n + 1).
struct TCDDBAlbum {
    QStringList TrackArtists;
    QStringList TrackTitles;
    QStringList TrackExtData;
    QString DiscExtData;
    QString AlbumTitle;
    QString DiscArtist;
    QString Year;
    QString Genre;
    QString Reserved;   // carried for the record's layout; always empty
    QString Generated;  // the "# Generated" comment's value
    QString DiscLength; // the "# Disc length" comment's value ("2974 seconds")
    int TrackCount = 0; // the number of track titles

    bool operator==(const TCDDBAlbum &other) const;
};

// The most tracks a disc can hold; track keys beyond it are ignored.
constexpr int CddbMaxTracks = 99;

// Parses an xmcd record (the lines a "read" returns after its status line;
// a status line or the closing "." may be included and are ignored).
// Several lines with the same key are one value, continued: their values are
// joined without separator before the value is trimmed and its escapes
// ("\n", "\t", "\\") are resolved. Track n takes the value of the key
// "TTITLE" + n; the record has as many tracks as its highest TTITLE number + 1
// (at most 99), a missing number in between giving an empty title.
TCDDBAlbum ParseXmcdRecord(const QString &text);

// Splits "Artist / Title" at its first " / " into the two trimmed halves.
// Without the separator the artist is empty and the title is the whole text.
void SplitArtistTitle(const QString &value, QString *artist, QString *title);

// Decodes a reply body by the charset its Content-Type names: UTF-8, the
// Latin-1 names (ISO-8859-1, US-ASCII) and Windows-1252. With no charset, or
// one this client does not know, the body is read as UTF-8 when it is valid
// UTF-8 and as Windows-1252 otherwise.
QString DecodeCddbReply(const QByteArray &body, const QByteArray &contentType);

// The outcome of scanning a "query" reply.
struct CddbQueryReply {
    // The status code of the last line examined (for 210 and 211 the code
    // itself), -2 for a reply without lines; -1 is left to a failed request.
    int code = -2;
    // One match per line: "category discid Artist / Title".
    QStringList matches;
};
CddbQueryReply ScanCddbQueryReply(const QString &text);

// The "read" arguments of a match: its first two blank-separated words
// (category and disc ID). False when the match has fewer than two words.
bool CddbReadArguments(const QString &match, QString *category, QString *discId);

// The first line's status code of a reply, 500 when it does not begin with a
// number.
int CddbStatusCode(const QString &line);

// A request URL: Server + "/~cddb/cddb.cgi?cmd=cddb+" + command + "+" +
// arguments (blanks as "+") + "&hello=" + user + "+" + host + "+" + client
// name + "+" + version (the e-mail address gives user and host) +
// "&proto=6", the CDDB protocol's form. A server without a scheme gets
// "http://"; trailing slashes are dropped. Invalid for a server that is empty
// or names a scheme other than http or https.
struct CddbClientId {
    QString server;
    QString email;
    QString applicationName;
    QString applicationVersion;
};
QUrl CddbRequestUrl(const CddbClientId &client, const QString &command,
                    const QString &arguments);
