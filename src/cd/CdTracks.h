#pragma once

#include "cd/CddbReply.h"
#include "cd/DiscToc.h"

#include <QList>
#include <QString>
#include <QVector>

// The rip state of a track record.
enum TRipState : quint8 {
    rsWaiting = 0,
    rsRipped = 1,
    rsRippingError = 3,
    rsRipping = 5,
};
// "Waiting", "Ripped", "Ripping error", "Ripping".
QString RipStateLabel(quint8 state);
// The state image: Waiting 1, Ripped 2, Ripping error 3, Ripping 0.
int RipStateImage(quint8 state);

// One row of the track list.
struct TTrackInfo {
    QString Title;
    QString Artist;
    QString Album;
    QString TrackNo;
    QString AlbumArtist;
    QString Date;
    QString Genre;
    QString Comment;
    QString CoverPath;
    qint32 DurationSeconds = 0;
    QString WavPath;
    quint8 RipState = rsWaiting;
    bool Selected = false;
    qint32 TrackNumber = 0;
    // A data track: listed, unticked by default, never ripped.
    bool dataTrack = false;
    // Filled by the rip: the track's AccurateRip checksums and verdict.
    bool checksumsKnown = false;
    quint32 accurateRipV1 = 0;
    quint32 accurateRipV2 = 0;
    quint32 copyCrc = 0; // CRC32 of the ripped samples
    quint32 testCrc = 0; // CRC32 of the test read (test and copy)
    bool testAndCopyDiffer = false; // kept although no copy agreed
    QString accurateRipText;
    // The database knows the track and none of its checksums matches.
    bool accurateRipMismatch = false;
};

// The tag boxes of the CD tab.
enum class TrackTagField { Title, Album, Artist, AlbumArtist, Date, TrackNo, Genre, Comment };
// The record's text for a tag box.
QString &TrackTagText(TTrackInfo &track, TrackTagField field);
// A tag box edited to text: the title and the track number belong to the
// focused row only, the other fields to every highlighted row. Rows outside
// the list are left alone. Gives the rows changed, in the order given.
QVector<int> ApplyTrackTagEdit(QVector<TTrackInfo> &tracks, TrackTagField field,
                               const QString &text, int focusedRow,
                               const QList<int> &selectedRows);

// One entry of the rip queue.
struct TTrackIndexes {
    qint32 TrackNumber = 0;
    qint32 ListIndex = 0;
};

// The title of a track nothing names: "Track 01", "Track 02", ...
QString UntitledTrackTitle(int trackNumber);

// n in decimal, with one leading "0" below 10.
QString TwoDigitNumber(int n);

// A track's length in the table: minutes, seconds and frames (75 a second).
struct TrackLength {
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
};
TrackLength TrackLengthOf(const DiscToc &toc, int index);
// "mm:ss:ff"; minutes above 99 keep all their digits.
QString TrackDurationText(const TrackLength &length);

// The folder the rip's WAV files go to: temporary folder + "/RipStage", the
// sub-folder the cleanup of a conversion's start leaves alone.
QString RipStageFolder(const QString &tempFolder);

// The track records of a disc without a lookup record: Title "Track NN",
// TrackNo n and every other field empty, so that tags and names carry no
// made-up text. With a record: one row per track of the disc; a track the
// record has no title for is "Track NN" with the record's disc fields.
QVector<TTrackInfo> TrackRecordsWithoutLookup(const DiscToc &toc, const QString &tempFolder);
QVector<TTrackInfo> TrackRecordsFromAlbum(const DiscToc &toc, const TCDDBAlbum &album,
                                          const QString &tempFolder);

// The track number a record's files and tags use: its TrackNo, or the row's
// track number when TrackNo is empty or not a plain number.
int EffectiveTrackNo(const TTrackInfo &track);

// Puts the row of the hidden audio before track 1 (sectors long) in front
// of the records: track 00, "Track 00", the first row's disc fields.
void PrependHiddenTrack(QVector<TTrackInfo> &tracks, int sectors, const QString &tempFolder);
// A row's length in the table: its track's, or the hidden track's.
TrackLength RecordLength(const DiscToc &toc, const TTrackInfo &track);

// The rows ticked when a disc is read: every audio track; data tracks are
// listed but not ticked (ripping one can only fail).
QVector<bool> DefaultTicks(const QVector<TTrackInfo> &tracks);

// The disc-level boxes of the CD tab: the text given to every row. The disc
// artist is every track's artist and album artist.
enum class DiscTagField { Album, Artist, Date, Genre };
void ApplyDiscTagEdit(QVector<TTrackInfo> &tracks, DiscTagField field, const QString &text);
