#include "intake/CueEntries.h"

#include "app/LogWriter.h"
#include "common/TextHelpers.h"
#include "intake/AudioStreamTexts.h"
#include "intake/DurationCheck.h"
#include "intake/FileListColumns.h"
#include "intake/MediaInfoLibrary.h"
#include "intake/MediaQueries.h"
#include "intake/SourceFacts.h"
#include "intake/UnitCueParser.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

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
    // The disc's count is the highest audio track number the sheet gives, so
    // a data track before the audio or a track left out changes no number.
    int highest = 0;
    for (const TCueTrackInfo &track : cue.Tracks)
        highest = std::max(highest, track.Number);
    tags.TotalTracks = QString::number(highest);
    tags.SourceKind = QStringLiteral("cue");
    return tags;
}

QString trackNumberText(int number)
{
    return (number < 10 ? QStringLiteral("0") : QString()) + QString::number(number);
}

// "track 03 (Title)".
QString trackName(const TCueTrackInfo &track)
{
    return QStringLiteral("track ") + trackNumberText(track.Number) + QStringLiteral(" (") +
           track.TagInfo.Title + QLatin1Char(')');
}

// Why a parsed track cannot be cut from its file, or nothing for a good one.
QString trackProblem(const TCueTrackInfo &track, qint64 fileLengthMs)
{
    if (!track.Problem.isEmpty())
        return track.Problem;
    if (track.LengthMs > 0)
        return QString();
    if (track.StartMs >= fileLengthMs)
        return QStringLiteral("it starts at ") + FormatClock(track.StartMs) +
               QStringLiteral(", past the end of ") + track.AudioPath + QStringLiteral(" (") +
               FormatClock(fileLengthMs) + QLatin1Char(')');
    return QStringLiteral("it has no length: it starts at ") + FormatClock(track.StartMs) +
           QStringLiteral(" and ends at ") + FormatClock(track.EndMs) + QStringLiteral(" of ") +
           track.AudioPath;
}

// The main-log line of a track left out of its sheet.
QString leftOutLine(const QString &cuePath, const QString &nameAndReason)
{
    return QStringLiteral("Left out of ") + cuePath + QStringLiteral(": ") + nameAndReason;
}

FileListItem trackEntry(const TCueTrackInfo &track, const TTagInfo &shared,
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
    item.BitDepth = BitDepthColumnText(texts.bitDepth);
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
    e.Tags.TrackNumber = trackNumberText(track.Number);
    return item;
}

} // namespace

QVector<FileListItem> BuildCueEntries(const QString &cuePath, LogWriter *log,
                                      const QString &probeTool, QStringList *tracksLeftOut)
{
    TCueSplitter cue(cuePath);
    cue.AudioFilePath();
    cue.Parse();
    if (cue.ErrorCode != TCueSplitter::NoError) {
        // Tracks that were found but cannot be cut are named before the code.
        for (const TCueTrackInfo &track : std::as_const(cue.Tracks))
            logMain(log,
                    leftOutLine(cuePath, trackName(track) + QStringLiteral(": ") + track.Problem));
        logMain(log, QStringLiteral("Error with cue ") + cuePath +
                         QStringLiteral(". Error code: ") + QString::number(cue.ErrorCode));
        return {};
    }

    // Every file a good track is cut from is checked and measured once, in
    // the order the tracks use them; the first that cannot be used refuses
    // the whole sheet, so no track is ever made from the wrong file.
    QHash<QString, CueAudioFile> files;
    for (const TCueTrackInfo &track : std::as_const(cue.Tracks)) {
        if (!track.Problem.isEmpty() || files.contains(track.AudioPath))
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

    // A track without audio (no INDEX, a start that is not a time or lies
    // past the end of its file, a file named again from 0) would give an
    // empty output much later: it is left out now, named with its reason, and
    // the other tracks are added.
    const TTagInfo shared = sheetTags(cue);
    QVector<FileListItem> entries;
    QStringList leftOut;
    entries.reserve(cue.Tracks.size());
    for (const TCueTrackInfo &track : std::as_const(cue.Tracks)) {
        const QString problem = trackProblem(track, cue.FileLengthsMs.value(track.AudioPath));
        if (problem.isEmpty()) {
            entries.append(trackEntry(track, shared, files.value(track.AudioPath)));
            continue;
        }
        leftOut.append(trackName(track) + QStringLiteral(": ") + problem);
        logMain(log, leftOutLine(cuePath, leftOut.constLast()));
    }
    if (entries.isEmpty()) {
        logMain(log, refusal(cuePath, QStringLiteral("none of its tracks can be cut.")));
        return {};
    }
    if (tracksLeftOut)
        *tracksLeftOut += leftOut;
    return entries;
}
