#pragma once

#include "cd/DiscToc.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

// AccurateRip verification: the track checksums of a rip, the disc's IDs
// from its table of contents, the database's dBAR response and the verdict
// per track.

// The v1 and v2 checksums of one track, fed with its PCM (16-bit stereo,
// little-endian) as it is ripped. Every stereo sample is one 32-bit value
// (right channel in the high half) multiplied by its 1-based position; v1
// keeps the low 32 bits of each product, v2 adds the high 32 bits too. The
// first track leaves out its first five sectors less one sample (2939
// samples), the last track its last five sectors (2940 samples).
class AccurateRipChecksum
{
public:
    AccurateRipChecksum() = default;
    AccurateRipChecksum(qint64 totalSamples, bool firstTrack, bool lastTrack);
    void add(const char *pcm, qint64 bytes);
    quint32 v1() const { return m_v1; }
    quint32 v2() const { return m_v2; }

private:
    qint64 m_position = 0; // samples added so far
    qint64 m_from = 1;     // the first counted position
    qint64 m_to = 0;       // the last counted position
    quint32 m_v1 = 0;
    quint32 m_v2 = 0;
    QByteArray m_carry;    // bytes of an incomplete sample
};

// The disc's AccurateRip identity: audio track count, the two IDs and the
// CDDB disc ID. Data tracks (an enhanced CD's closing one, a mixed-mode CD's
// first) are not counted and the audio tracks are numbered from 1; the
// disc's lead-out ends the sums, also on an enhanced CD, whose audio session
// ends before its data session. The CDDB ID counts every track.
struct AccurateRipDiscId {
    int trackCount = 0;
    quint32 id1 = 0;
    quint32 id2 = 0;
    quint32 cddbId = 0;

    // "dBAR-nnn-xxxxxxxx-yyyyyyyy-zzzzzzzz.bin"
    QString fileName() const;
    // host + "/accuraterip/" + the last three hex digits of id1, last first,
    // as folders + "/" + fileName(); host without a trailing "/".
    QString url(const QString &host) const;
};
AccurateRipDiscId ComputeAccurateRipDiscId(const DiscToc &toc);

// The audio tracks AccurateRip counts and where each ends (the lead-out, or
// the next track, or, on a multi-session disc, 11400 sectors before the data
// track of the second session).
int AccurateRipAudioTrackCount(const DiscToc &toc);
int AccurateRipTrackEnd(const DiscToc &toc, int index);

// One submission of the database: a confidence and a checksum per track.
struct AccurateRipEntry {
    int confidence = 0;
    quint32 crc = 0;
    quint32 frame450Crc = 0;
};
struct AccurateRipSubmission {
    int trackCount = 0;
    quint32 id1 = 0;
    quint32 id2 = 0;
    quint32 cddbId = 0;
    QVector<AccurateRipEntry> tracks;
};
// Parses a dBAR response: chunks of a 13-byte header (track count, the two
// IDs and the CDDB ID, little-endian) followed by 9 bytes per track
// (confidence, checksum, frame-450 checksum). Nothing for a malformed body.
std::optional<QVector<AccurateRipSubmission>> ParseAccurateRipResponse(const QByteArray &body);

// The outcome for one track.
struct AccurateRipVerdict {
    // NotInDatabase: the database does not know the disc; TrackNotInDatabase:
    // it knows the disc but holds no checksum for this track.
    enum Kind { Accurate, Mismatch, NotInDatabase, TrackNotInDatabase, NotChecked };
    Kind kind = NotChecked;
    int confidence = 0; // summed over the submissions that match
    int version = 0;    // 1 or 2: the checksum that matched
    QString text() const;
};

// The verdict of a track whose rip gave v1 and v2, against the database's
// submissions for its disc (nullopt: the disc is not in the database). index
// is the track's 0-based place on the disc: the database keeps a slot for a
// mixed-mode CD's data track 1, and none for its last audio track. A slot
// with neither checksum nor confidence (a data track, a track too short)
// leaves the track not in the database.
AccurateRipVerdict VerifyAccurateRipTrack(const std::optional<QVector<AccurateRipSubmission>> &db,
                                          int index, quint32 v1, quint32 v2);
