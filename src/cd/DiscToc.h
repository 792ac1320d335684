#pragma once

#include <QString>
#include <QVector>

// A disc's table of contents as the drive reports it: the start of every
// track and of the lead-out as logical sector addresses (75 sectors a second;
// sector 0 is the first sector after the disc's two-second lead-in, so a
// disc's first track usually starts at 0).
struct DiscToc {
    int firstTrack = 1;          // number of the first track (1 on almost every disc)
    QVector<int> trackStarts;    // one start sector per track, ascending
    QVector<bool> dataTracks;    // true for a data track; empty means all audio
    int leadOut = 0;             // start sector of the lead-out
    // The disc has a second session (an enhanced CD as a drive reports it):
    // the audio session then ends SessionGapSectors before the data track
    // that opens the second one. A disc image is one session.
    bool multiSession = false;

    int trackCount() const { return int(trackStarts.size()); }
    int lastTrack() const { return firstTrack + trackCount() - 1; }
    bool isDataTrack(int index) const
    {
        return index >= 0 && index < dataTracks.size() && dataTracks.at(index);
    }
    int audioTrackCount() const;
    // Where the track at index ends: the next track's start or the lead-out;
    // on a multi-session disc the audio track before the second session's
    // data track ends SessionGapSectors before it.
    int trackEnd(int index) const;
    // The index of the first and the last audio track, -1 without one.
    int firstAudioIndex() const;
    int lastAudioIndex() const;
    // 1 to 99 tracks numbered within 1 .. 99, starts ascending and not
    // negative, the lead-out after the last start.
    bool isValid() const;

    // Builds a table from CDDB-style frame offsets, which count the lead-in
    // (150 more than the sector address): the form xmcd records and most
    // published disc tables use.
    static DiscToc fromFrameOffsets(const QVector<int> &offsets, int leadOutOffset,
                                    int firstTrack = 1);
};

// The lead-out, lead-in and the run-out/lead-in between an enhanced CD's
// audio session and its data session, in sectors.
inline constexpr int LeadInSectors = 150;
inline constexpr int SessionGapSectors = 11400;

// The CDDB disc ID: per track s = (start + 150) div 75 seconds, checksum = the
// sum of the decimal digits of every s modulo 255, t = s(lead-out) - s(first
// track), ID = checksum << 24 | t << 8 | track count.
quint32 CddbDiscIdValue(const DiscToc &toc);
// The same as 8 lowercase hexadecimal digits ("0c025803").
QString CddbDiscId(const DiscToc &toc);
// The arguments that follow the disc ID in a "query", as the CDDB protocol
// gives them: the track count, each track's frame offset (its start sector +
// the 150-sector lead-in) and the disc's length in seconds ((lead-out + 150)
// div 75), blank separated ("3 150 15150 30150 602").
QString CddbQueryArguments(const DiscToc &toc);

// The IDs Debian's libdiscid computes from the same table: its freedb ID and
// the MusicBrainz disc ID (28 characters). Empty for a table libdiscid refuses.
struct LibdiscidIds {
    QString freedbId;
    QString musicBrainzId;
};
LibdiscidIds ComputeLibdiscidIds(const DiscToc &toc);
