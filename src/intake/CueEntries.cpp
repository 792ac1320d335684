#include "intake/CueEntries.h"

#include "app/LogWriter.h"
#include "common/TextHelpers.h"
#include "intake/AudioStreamTexts.h"
#include "intake/DurationCheck.h"
#include "intake/MediaInfoLibrary.h"
#include "intake/MediaQueries.h"
#include "intake/SourceFacts.h"
#include "intake/UnitCueParser.h"

#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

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

// True for a regular file (or a link to one). A directory, a FIFO or a device
// is never opened: reading a FIFO would wait for a writer that never comes.
bool isRegularFile(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// What one audio file of the sheet gives every track cut from it.
struct CueAudioFile {
    AudioStreamTexts texts;
    QString fileSize;
    qint64 durationMs = 0;
    bool lossless = false;
    SourceFacts facts;
};

// Opens one audio file the sheet names and reads what its tracks need; an
// empty text on success, else the main-log line that refuses the sheet.
QString probeAudioFile(const QString &audioPath, const QString &probeTool, CueAudioFile &out)
{
    if (!QFileInfo::exists(audioPath)) {
        return refusal(audioPath,
                       QStringLiteral("file indicated in cue sheet doesn't exist: ") + audioPath);
    }
    if (!isRegularFile(audioPath))
        return refusal(audioPath,
                       QStringLiteral("the file indicated in cue sheet is not a regular file."));
    MediaInfoFile file;
    if (!file.hasInstance())
        return refusal(audioPath, QStringLiteral("mediainfo can't be loaded."));
    if (!file.open(audioPath))
        return refusal(audioPath, QStringLiteral("mediainfo can't open it."));
    const QString streams = file.get(MediaStream::Audio, 0, QStringLiteral("StreamCount"));
    if (!IsDigits(streams))
        return refusal(audioPath, QStringLiteral("it has no audio streams [2]."));
    if (streams.toLongLong() < 1)
        return refusal(audioPath, QStringLiteral("it has no audio streams [1]."));
    out.texts = ReadAudioStreamTexts(file, 0);
    out.fileSize = FileSizeText(file);
    out.durationMs = CheckedDurationMs(file, audioPath, probeTool);
    out.lossless = IsLosslessSource(file, audioPath);
    out.facts = ReadSourceFacts(file, audioPath, 1); // a track is cut from the first stream
    return QString();
}

// The tags every track of the sheet shares: the REM GENRE and REM DATE values.
TTagInfo sheetTags(const TCueSplitter &cue)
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
    return tags;
}

QString trackNumberText(int number)
{
    return (number < 10 ? QStringLiteral("0") : QString()) + QString::number(number);
}

FileListItem trackEntry(const TCueTrackInfo &track, int number, const TTagInfo &shared,
                        const CueAudioFile &audio)
{
    const AudioStreamTexts &texts = audio.texts;
    const QString &audioPath = track.AudioPath;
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
    e.TrackDescriptions = QStringList{
        QStringList{QStringLiteral("1"), texts.codec, texts.bitRate, texts.channels,
                    texts.samplingRate, texts.language, FormatHms(track.LengthMs / 1000),
                    texts.bitDepth + QStringLiteral(" bit"), audio.fileSize}
            .join(QStringLiteral(", "))};
    e.SourceFile = audioPath;
    e.StartMs = track.StartMs;
    e.EndMs = track.EndMs;
    e.OriginalLengthMs = track.LengthMs;
    e.LengthMs = track.LengthMs;
    e.Facts = audio.facts;

    e.Tags = shared;
    e.Tags.Lossless = audio.lossless;
    e.Tags.Title = track.TagInfo.Title;
    e.Tags.Artist = track.TagInfo.Performer;
    e.Tags.Album = track.TagInfo.Album;
    e.Tags.SafeTitle = track.TagInfo.SafeTitle;
    e.Tags.SafeArtist = track.TagInfo.SafePerformer;
    e.Tags.SafeAlbum = track.TagInfo.SafeAlbum;
    e.Tags.Composer = track.TagInfo.Spare;
    e.Tags.TrackNumber = trackNumberText(number);
    return item;
}

} // namespace

QVector<FileListItem> BuildCueEntries(const QString &cuePath, LogWriter *log,
                                      const QString &probeTool)
{
    TCueSplitter cue(cuePath);
    cue.AudioFilePath();
    cue.Parse();
    if (cue.ErrorCode != TCueSplitter::NoError) {
        logMain(log, QStringLiteral("Error with cue ") + cuePath +
                         QStringLiteral(". Error code: ") + QString::number(cue.ErrorCode));
        return {};
    }

    // Every file a track is cut from is checked and measured once, in the
    // order the tracks use them; the first that cannot be used refuses the
    // whole sheet, so no track is ever made from the wrong file.
    QHash<QString, CueAudioFile> files;
    for (const TCueTrackInfo &track : std::as_const(cue.Tracks)) {
        if (files.contains(track.AudioPath))
            continue;
        if (track.AudioPath.isEmpty()) {
            logMain(log, refusal(cuePath,
                                 QStringLiteral("its FILE line leaves the cue sheet's folder: ") +
                                     track.FileName));
            return {};
        }
        CueAudioFile audio;
        const QString problem = probeAudioFile(track.AudioPath, probeTool, audio);
        if (!problem.isEmpty()) {
            logMain(log, problem);
            return {};
        }
        cue.FileLengthsMs.insert(track.AudioPath, audio.durationMs);
        files.insert(track.AudioPath, audio);
    }
    cue.UpdateEndTimes();

    // A track without audio (its start at or past its end: a missing INDEX, a
    // time past the end of its file, a file named again from 0) would give an
    // empty output much later; the sheet is refused now, naming the track.
    for (int i = 0; i < cue.Tracks.size(); ++i) {
        const TCueTrackInfo &track = cue.Tracks.at(i);
        if (track.LengthMs > 0)
            continue;
        logMain(log,
                refusal(cuePath,
                        QStringLiteral("track ") + trackNumberText(i + 1) + QStringLiteral(" (") +
                            track.TagInfo.Title + QStringLiteral(") has no length: it starts at ") +
                            FormatClock(track.StartMs) + QStringLiteral(" and ends at ") +
                            FormatClock(track.EndMs) + QStringLiteral(" of ") + track.AudioPath));
        return {};
    }

    const TTagInfo shared = sheetTags(cue);
    QVector<FileListItem> entries;
    entries.reserve(cue.Tracks.size());
    for (int i = 0; i < cue.Tracks.size(); ++i) {
        const TCueTrackInfo &track = cue.Tracks.at(i);
        entries.append(trackEntry(track, i + 1, shared, files.value(track.AudioPath)));
    }
    return entries;
}
