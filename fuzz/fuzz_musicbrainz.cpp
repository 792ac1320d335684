// A MusicBrainz discid reply of any bytes (the web service's JSON, with each
// release's Cover Art Archive facts): its releases, their summaries and the
// disc records they give are read without harm. The first byte is the disc's
// audio track count.
#include "cd/MusicBrainzReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int audioTracks = data[0] % 100;
    const QByteArray json(reinterpret_cast<const char *>(data + 1), int(size - 1));
    // The disc ID the seeds' media hold.
    const QString discId = QStringLiteral("m.wjLfLe7XrMz1c_iAL6qo06Q4w-");
    const MusicBrainzDiscReply reply = ParseMusicBrainzDiscReply(json, discId, audioTracks);
    if (reply.releases.size() > MusicBrainzMaxReleases)
        __builtin_trap();
    for (const MusicBrainzRelease &release : reply.releases) {
        release.summary();
        const TCDDBAlbum album = MusicBrainzAlbum(release);
        if (album.TrackTitles.size() != album.TrackCount ||
            album.TrackArtists.size() != album.TrackCount)
            __builtin_trap();
        CoverArtFrontUrl(QStringLiteral("https://coverartarchive.org"), release.id);
    }
    return 0;
}
