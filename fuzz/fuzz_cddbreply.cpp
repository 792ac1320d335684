// A CDDB server's reply of any bytes: its first line is taken as the reply's
// Content-Type, the rest as its body, which is decoded, scanned as a "query"
// reply and parsed as a "read" record without harm.
#include "cd/CddbReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const int newline = input.indexOf('\n');
    const QByteArray contentType = newline < 0 ? QByteArray() : input.left(newline);
    const QByteArray body = newline < 0 ? input : input.mid(newline + 1);
    const QString text = DecodeCddbReply(body, contentType);
    CddbStatusCode(text);
    const CddbQueryReply query = ScanCddbQueryReply(text);
    for (const QString &match : query.matches) {
        QString category, discId, artist, title;
        CddbReadArguments(match, &category, &discId);
        SplitArtistTitle(match, &artist, &title);
    }
    const TCDDBAlbum album = ParseXmcdRecord(text);
    if (album.TrackCount > CddbMaxTracks || album.TrackTitles.size() != album.TrackCount)
        __builtin_trap(); // the record's promise to the disc window
    return 0;
}
