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
    track.DurationSeconds = length.minutes * 60 + length.seconds;
}
} // namespace

QVector<TTrackInfo> TrackRecordsWithoutLookup(const DiscToc &toc, const QString &tempFolder)
{
    QVector<TTrackInfo> tracks;
    for (int i = 0; i < toc.trackCount(); ++i) {
        TTrackInfo t;
        t.Title = t.Artist = t.Album = t.AlbumArtist = t.Date = t.Genre = UnknownTagText;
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
    const int rows = qMin(toc.trackCount(), int(album.TrackTitles.size()));
    for (int i = 0; i < rows; ++i) {
        TTrackInfo t;
        t.Title = album.TrackTitles.at(i);
        t.Artist = i < album.TrackArtists.size() ? album.TrackArtists.at(i) : QString();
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

