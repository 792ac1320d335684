#include "intake/CueEntries.h"

#include "app/LogWriter.h"
#include "common/TextHelpers.h"
#include "intake/AudioStreamTexts.h"
#include "intake/MediaInfoLibrary.h"
#include "intake/MediaQueries.h"
#include "intake/UnitCueParser.h"

#include <QFileInfo>

namespace
{

void logMain(LogWriter *log, const QString &line)
{
    if (log)
        log->writeLog(LogChannel::Main, line);
}

QString refusal(const QString &audioPath, const QString &reason)
{
    return QStringLiteral("Couldn't add ") + audioPath + QStringLiteral(" beause ") + reason;
}

// The tags every track of the sheet shares: the REM GENRE and REM DATE values.
TTagInfo sheetTags(const TCueSplitter &cue, const MediaInfoFile &file, const QString &audioPath)
{
    TTagInfo tags;
    for (const TExtraComments &comment : cue.Info.Comments) {
        const QString name = comment.Name.toLower();
        if (name == QLatin1String("genre"))
            tags.Genre = comment.Value;
        else if (name == QLatin1String("date"))
            tags.Date = comment.Value;
    }
    tags.AlbumArtist = cue.Info.Performer;
    tags.TotalTracks = QString::number(cue.Tracks.size());
    tags.SourceKind = QStringLiteral("cue");
    tags.Lossless = IsLosslessSource(file, audioPath);
    return tags;
}

FileListItem trackEntry(const TCueTrackInfo &track, int number, const TTagInfo &shared,
                        const AudioStreamTexts &texts, const QString &fileSize,
                        const QString &audioPath)
{
    FileListItem item;
    item.Kind = EntryKind::CueTrack;
    item.Caption = QFileInfo(audioPath).fileName() + QStringLiteral(" - ") + track.TagInfo.Title;
    item.BitRate = texts.bitRate;
    item.SamplingRate = texts.samplingRate;
    item.Channels = texts.channels;
    item.BitDepth = texts.bitDepth + QStringLiteral(" bit");
    FileListEntry &e = item.Entry;
    e.TrackId = QStringLiteral("0");
    e.TrackCodec = texts.codec;
    e.CodecList = QStringList{texts.codec};
    e.TrackDescriptions = QStringList{QStringList{QStringLiteral("1"),
                                      texts.codec,
                                      texts.bitRate,
                                      texts.channels,
                                      texts.samplingRate,
                                      texts.language,
                                      FormatHms(track.LengthMs / 1000),
                                      texts.bitDepth + QStringLiteral(" bit"),
                                      fileSize}
                              .join(QStringLiteral(", "))};
    e.SourceFile = audioPath;
    e.StartMs = track.StartMs;
    e.EndMs = track.EndMs;
    e.OriginalLengthMs = track.LengthMs;
    e.LengthMs = track.LengthMs;

    e.Tags = shared;
    e.Tags.Title = track.TagInfo.Title;
    e.Tags.Artist = track.TagInfo.Performer;
    e.Tags.Album = track.TagInfo.Album;
    e.Tags.SafeTitle = track.TagInfo.SafeTitle;
    e.Tags.SafeArtist = track.TagInfo.SafePerformer;
    e.Tags.SafeAlbum = track.TagInfo.SafeAlbum;
    e.Tags.Composer = track.TagInfo.Spare;
    e.Tags.TrackNumber = (number < 10 ? QStringLiteral("0") : QString()) + QString::number(number);
    return item;
}

} // namespace

QVector<FileListItem> BuildCueEntries(const QString &cuePath, LogWriter *log)
{
    TCueSplitter cue(cuePath);
    const QString audioPath = cue.AudioFilePath();
    MediaInfoFile file;
    const bool opened = file.open(audioPath);
    cue.TotalLengthMs = opened ? MediaDurationMs(file) : 0;
    cue.Parse();

    if (cue.ErrorCode != TCueSplitter::NoError) {
        logMain(log, QStringLiteral("Error with cue ") + cuePath +
                         QStringLiteral(". Error code: ") + QString::number(cue.ErrorCode));
        return {};
    }
    if (!QFileInfo(audioPath).isFile()) {
        logMain(log,
                refusal(audioPath,
                        QStringLiteral("file indicated in cue sheet doesn't exist: ") + audioPath));
        return {};
    }
    if (!file.hasInstance()) {
        logMain(log, refusal(audioPath, QStringLiteral("mediainfo can't be loaded.")));
        return {};
    }
    if (!opened) {
        logMain(log, refusal(audioPath, QStringLiteral("mediainfo can't open it.")));
        return {};
    }
    const QString fileSize = FileSizeText(file);
    const QString streams = file.get(MediaStream::Audio, 0, QStringLiteral("StreamCount"));
    if (!IsDigits(streams)) {
        logMain(log, refusal(audioPath, QStringLiteral("it has no audio streams [2].")));
        return {};
    }
    if (streams.toLongLong() < 1) {
        logMain(log, refusal(audioPath, QStringLiteral("it has no audio streams [1].")));
        return {};
    }

    const AudioStreamTexts texts = ReadAudioStreamTexts(file, 0);
    const TTagInfo shared = sheetTags(cue, file, audioPath);
    QVector<FileListItem> entries;
    entries.reserve(cue.Tracks.size());
    for (int i = 0; i < cue.Tracks.size(); ++i)
        entries.append(trackEntry(cue.Tracks.at(i), i + 1, shared, texts, fileSize, audioPath));
    return entries;
}
