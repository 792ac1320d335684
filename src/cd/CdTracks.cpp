#include "cd/CdTracks.h"

#include "common/TextHelpers.h"
#include "engine/TempFolderCleaner.h"

QString RipStateLabel(quint8 state)
{
    switch (state) {
    case rsRipped:
        return QStringLiteral("Ripped");
    case rsRippingError:
        return QStringLiteral("Ripping error");
    case rsRipping:
        return QStringLiteral("Ripping");
    default:
        return QStringLiteral("Waiting");
    }
}

int RipStateImage(quint8 state)
{
    switch (state) {
    case rsRipped:
        return 2;
    case rsRippingError:
        return 3;
    case rsRipping:
        return 0;
    default:
        return 1;
    }
}

QString TwoDigitNumber(int n)
{
    return n < 10 && n >= 0 ? QLatin1Char('0') + QString::number(n) : QString::number(n);
}

TrackLength TrackLengthOf(const DiscToc &toc, int index)
{
    TrackLength length;
    if (index < 0 || index >= toc.trackCount())
        return length;
    const int end = toc.trackEnd(index);
    const int sectors = qMax(0, end - toc.trackStarts.at(index));
    length.minutes = sectors / (75 * 60);
    length.seconds = sectors / 75 % 60;
    length.frames = sectors % 75;
    return length;
}

QString TrackDurationText(const TrackLength &length)
{
    return TwoDigitNumber(length.minutes) + QLatin1Char(':') + TwoDigitNumber(length.seconds) +
           QLatin1Char(':') + TwoDigitNumber(length.frames);
}

QString RipStageFolder(const QString &tempFolder)
{
    QString folder = tempFolder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/') + RipStageFolderName();
}

namespace {
void completeRecord(TTrackInfo &track, const DiscToc &toc, int index, const QString &tempFolder)
{
    const int n = index + 1;
    const TrackLength length = TrackLengthOf(toc, index);
    track.WavPath = RipStageFolder(tempFolder) + QLatin1Char('/') + QString::number(n) +
                    QStringLiteral(".wav");
    track.RipState = rsWaiting;
    track.TrackNumber = toc.firstTrack + index;
    track.dataTrack = toc.isDataTrack(index);
    track.DurationSeconds = length.minutes * 60 + length.seconds;
}
} // namespace

QString UntitledTrackTitle(int trackNumber)
{
    return QStringLiteral("Track ") + TwoDigitNumber(trackNumber);
}

QVector<TTrackInfo> TrackRecordsWithoutLookup(const DiscToc &toc, const QString &tempFolder)
{
    QVector<TTrackInfo> tracks;
    for (int i = 0; i < toc.trackCount(); ++i) {
        TTrackInfo t;
        t.Title = UntitledTrackTitle(i + 1);
        t.TrackNo = QString::number(i + 1);
        completeRecord(t, toc, i, tempFolder);
        tracks.append(t);
    }
    return tracks;
}

QVector<TTrackInfo> TrackRecordsFromAlbum(const DiscToc &toc, const TCDDBAlbum &album,
                                          const QString &tempFolder)
{
    QVector<TTrackInfo> tracks;
    if (album.TrackTitles.isEmpty())
        return tracks;
    // Every track of the disc gets a row, whatever the record holds: a
    // record with fewer titles never costs a track.
    for (int i = 0; i < toc.trackCount(); ++i) {
        TTrackInfo t;
        const bool titled = i < album.TrackTitles.size();
        t.Title = titled ? album.TrackTitles.at(i) : UntitledTrackTitle(i + 1);
        t.Artist = titled && i < album.TrackArtists.size() ? album.TrackArtists.at(i)
                                                           : album.DiscArtist;
        t.Album = album.AlbumTitle;
        t.TrackNo = QString::number(i + 1);
        t.AlbumArtist = album.DiscArtist;
        t.Date = album.Year;
        t.Genre = album.Genre;
        completeRecord(t, toc, i, tempFolder);
        tracks.append(t);
    }
    return tracks;
}

void PrependHiddenTrack(QVector<TTrackInfo> &tracks, int sectors, const QString &tempFolder)
{
    TTrackInfo t;
    if (!tracks.isEmpty()) {
        const TTrackInfo &first = tracks.first();
        t.Album = first.Album;
        t.AlbumArtist = first.AlbumArtist;
        t.Artist = first.AlbumArtist;
        t.Date = first.Date;
        t.Genre = first.Genre;
        t.CoverPath = first.CoverPath;
    }
    t.Title = UntitledTrackTitle(0);
    t.TrackNo = QStringLiteral("0");
    t.TrackNumber = 0;
    t.WavPath = RipStageFolder(tempFolder) + QStringLiteral("/0.wav");
    t.DurationSeconds = sectors / 75;
    tracks.prepend(t);
}

TrackLength RecordLength(const DiscToc &toc, const TTrackInfo &track)
{
    if (track.TrackNumber == 0 && !toc.trackStarts.isEmpty()) {
        const int sectors = toc.trackStarts.first();
        return TrackLength{sectors / (75 * 60), sectors / 75 % 60, sectors % 75};
    }
    return TrackLengthOf(toc, track.TrackNumber - toc.firstTrack);
}

QVector<bool> DefaultTicks(const QVector<TTrackInfo> &tracks)
{
    QVector<bool> ticks;
    for (const TTrackInfo &t : tracks)
        ticks.append(!t.dataTrack);
    return ticks;
}

void ApplyDiscTagEdit(QVector<TTrackInfo> &tracks, DiscTagField field, const QString &text)
{
    for (TTrackInfo &t : tracks) {
        switch (field) {
        case DiscTagField::Album: t.Album = text; break;
        case DiscTagField::Artist: t.Artist = t.AlbumArtist = text; break;
        case DiscTagField::Date: t.Date = text; break;
        case DiscTagField::Genre: t.Genre = text; break;
        }
    }
}

int EffectiveTrackNo(const TTrackInfo &track)
{
    if (IsDigits(track.TrackNo)) {
        bool ok = false;
        const int n = track.TrackNo.toInt(&ok);
        if (ok)
            return n;
    }
    return track.TrackNumber;
}

QString &TrackTagText(TTrackInfo &track, TrackTagField field)
{
    switch (field) {
    case TrackTagField::Title: return track.Title;
    case TrackTagField::Album: return track.Album;
    case TrackTagField::Artist: return track.Artist;
    case TrackTagField::AlbumArtist: return track.AlbumArtist;
    case TrackTagField::Date: return track.Date;
    case TrackTagField::TrackNo: return track.TrackNo;
    case TrackTagField::Genre: return track.Genre;
    case TrackTagField::Comment: return track.Comment;
    }
    return track.Comment;
}

QVector<int> ApplyTrackTagEdit(QVector<TTrackInfo> &tracks, TrackTagField field,
                               const QString &text, int focusedRow,
                               const QList<int> &selectedRows)
{
    const bool focusedOnly = field == TrackTagField::Title || field == TrackTagField::TrackNo;
    const QList<int> rows = focusedOnly ? QList<int>{focusedRow} : selectedRows;
    QVector<int> changed;
    for (int row : rows) {
        if (row < 0 || row >= tracks.size())
            continue;
        TrackTagText(tracks[row], field) = text;
        changed.append(row);
    }
    return changed;
}

