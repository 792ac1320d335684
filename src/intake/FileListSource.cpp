#include "intake/FileListSource.h"

#include "app/GeneralSettings.h"
#include "app/LogWriter.h"
#include "common/TextHelpers.h"
#include "intake/AvSourceProbe.h"
#include "intake/CueEntries.h"
#include "intake/DurationCheck.h"
#include "intake/FileListColumns.h"
#include "intake/FileListFilters.h"
#include "intake/MediaInfoLibrary.h"
#include "intake/MediaInfoTexts.h"
#include "intake/MediaQueries.h"
#include "intake/SourceTags.h"
#include "intake/UnitAudioDurationExtractor.h"
#include "intake/UnitFileInfo.h"
#include "intake/UnitTagReader.h"

#include <QFileInfo>

#include <cmath>

namespace
{

// Collects the log lines of work done away from the list's thread; they are
// written there, in order, when the source is completed.
class CollectingLog : public LogWriter
{
public:
    explicit CollectingLog(QStringList &lines) : m_lines(lines) {}
    void writeLog(LogChannel channel, const QString &line) override
    {
        if (channel == LogChannel::Main)
            m_lines.append(line);
    }
    void addOutputLine(const QString &) override {}

private:
    QStringList &m_lines;
};

void logMain(LogWriter *log, const QString &line)
{
    if (log)
        log->writeLog(LogChannel::Main, line);
}

QString lowerSuffix(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

bool isAvs(const QString &path)
{
    return lowerSuffix(path) == QLatin1String("avs");
}

SourceTagOptions tagOptions(const AddSourceSettings &settings, LogWriter *log)
{
    SourceTagOptions options;
    options.useMediaInfoForVideo = settings.tagsWithMediaInfo;
    options.probeToolPath = settings.probeTool;
    options.pictureToolPath = settings.pictureTool;
    options.log = log;
    return options;
}

// Tags read by libmediainfo for a video source start the picture and probe
// tools, which belong on the list's thread; every other source is read by
// the tag reader alone.
bool tagsNeedTools(const PreparedSource &p, const AddSourceSettings &settings)
{
    return settings.tagsWithMediaInfo && !p.audioOnly;
}

// Whether the file, as far as libmediainfo tells, will be added: then its
// tags are read right away.
bool likelyAccepted(const PreparedSource &p, const AddSourceSettings &settings)
{
    return p.durationMs >= 1 && p.audioCount > 0 && !isAvs(p.path) &&
           LengthFilterRefusal(settings.lengthFilter, settings.lengthSeconds, p.durationMs,
                               QString())
               .isEmpty();
}

bool readPlainTexts(PreparedSource &p, const MediaInfoFile &file)
{
    p.fileSize = PlainFileSizeText(file);
    if (p.fileSize.isNull())
        return false;
    p.audioCount = MediaStreamCount(file, true);
    for (int i = 0; i < p.audioCount; ++i) {
        AudioStreamTexts texts;
        if (!ReadPlainAudioStreamTexts(file, i, texts))
            return false;
        p.streams.append(texts);
    }
    return true;
}

// When libmediainfo finds no audio stream or no valid duration, libavformat
// (what the conversion's ffmpeg reads the file with) gives the missing facts:
// the streams and their texts when the library found none, else only the
// duration. What the library answered is kept wherever it has an answer.
void fillFromAvFormat(PreparedSource &p)
{
    const AvSourceProbe probe = ProbeWithAvFormat(p.path);
    if (!probe.ok)
        return;
    if (p.durationMs < 1)
        p.durationMs = probe.durationMs;
    if (p.audioCount > 0)
        return;
    p.audioCount = int(probe.streams.size());
    p.streams = probe.streams;
    p.audioOnly = !probe.hasVideo && !isAvs(p.path);
    if (p.fileSize.isEmpty())
        p.fileSize = FileSizeTextFromBytes(QString::number(QFileInfo(p.path).size()));
    p.facts.audioOnly = p.audioOnly;
    p.facts.firstBitDepth = probe.firstBitDepth;
    p.facts.firstSampleRate = probe.firstSampleRate;
    p.facts.firstChannels = probe.channels.constFirst();
    p.facts.streamChannels = probe.channels;
}

void prepareFile(PreparedSource &p, const AddSourceSettings &settings)
{
    MediaInfoFile file;
    if (!file.hasInstance()) {
        // No instance: the source is left out without a log line.
        p.leftOutReason = QStringLiteral("the media information library is not available");
        return;
    }
    p.route = PreparedSource::Route::File;
    // The plain open words the texts here; a value only the library can word
    // opens the file again with the library's texts.
    if (!file.openPlain(p.path) || !readPlainTexts(p, file)) {
        file.open(p.path);
        p.fileSize = FileSizeText(file);
        p.streams.clear();
        p.audioCount = MediaStreamCount(file, true);
        // The library cannot have more streams than it reports texts for; the
        // count is kept as it is, the texts of missing streams read as defaults.
        for (int i = 0; i < p.audioCount; ++i)
            p.streams.append(ReadAudioStreamTexts(file, i));
    }
    p.audioOnly = IsAudioOnlySource(file, p.path);
    p.durationMs = CheckedDurationMs(file, p.path, settings.probeTool);
    p.facts = ReadSourceFacts(file, p.path, p.audioCount);
    if (p.audioCount == 0 || p.durationMs < 1)
        fillFromAvFormat(p);

    if (likelyAccepted(p, settings) && !tagsNeedTools(p, settings)) {
        TTagReader reader;
        SourceTagOptions options = tagOptions(settings, nullptr);
        options.openFile = &file;
        ReadSourceTags(reader, p.path, p.audioOnly, options, p.tags);
        p.tagsRead = true;
    }
}

// The probe tool's duration when the library knows none.
bool fallbackDuration(PreparedSource &p, const AddSourceSettings &settings, LogWriter *log,
                      QString &error)
{
    TAudioDurationExtractor extractor(p.path, settings.tempFolder, settings.probeTool);
    if (!extractor.Start()) {
        error = extractor.StartError;
        return false;
    }
    extractor.WaitUntilDone(log);
    if (extractor.DurationMs > 0 && std::isfinite(extractor.DurationMs) &&
        extractor.DurationMs < 9.0e15)
        p.durationMs = std::llround(extractor.DurationMs);
    return true;
}

// The probe tool's ids of the audio streams: "0" for each stream of an
// audio-only source, ffprobe's indexes for a source with video.
bool streamIds(const PreparedSource &p, const AddSourceSettings &settings, LogWriter *log,
               QStringList &ids, QString &error)
{
    if (p.audioOnly) {
        ids = QStringList(qsizetype(p.audioCount), QStringLiteral("0"));
        return true;
    }
    TFileInfo info(p.path, settings.tempFolder, settings.probeTool);
    if (!info.Start()) {
        error = info.StartError;
        return false;
    }
    info.WaitUntilDone(log);
    ids = info.AudioStreamIndexes;
    return true;
}

QString streamId(const PreparedSource &p, const QStringList &ids, int i)
{
    if (p.audioOnly)
        return QStringLiteral("0");
    const QString &id = ids.at(i);
    return DigitsOnly(id.size() < 3 ? id : QString::number(i + 1));
}

QString description(const QString &id, const AudioStreamTexts &t, qint64 durationMs,
                    const QString &fileSize)
{
    return QStringList{id,
                       t.codec,
                       t.bitRate,
                       t.channels,
                       t.samplingRate,
                       t.language,
                       FormatHms(durationMs / 1000),
                       t.bitDepth + QStringLiteral(" bit"),
                       fileSize}
        .join(QStringLiteral(", "));
}

FileListItem fileItem(const PreparedSource &p, const QStringList &ids)
{
    FileListItem item;
    item.Caption = QFileInfo(p.path).fileName();
    item.Kind = p.audioOnly ? EntryKind::AudioOnly : EntryKind::Video;
    FileListEntry &v = item.Entry;
    for (int i = 0; i < p.streams.size(); ++i) {
        const AudioStreamTexts &t = p.streams.at(i);
        const QString id = streamId(p, ids, i);
        if (i == 0) {
            v.TrackId = id;
            v.TrackCodec = t.codec;
        }
        v.CodecList.append(t.codec);
        v.TrackDescriptions.append(description(id, t, p.durationMs, p.fileSize));
        // The row shows the texts of the last stream read.
        item.BitRate = t.bitRate;
        item.SamplingRate = t.samplingRate;
        item.Channels = t.channels;
        item.BitDepth = BitDepthColumnText(t.bitDepth);
    }
    v.SourceFile = p.path;
    v.StartMs = 0;
    v.EndMs = p.durationMs;
    v.OriginalLengthMs = p.durationMs;
    v.LengthMs = p.durationMs;
    v.Tags = p.tags;
    v.Facts = p.facts;
    return item;
}

CompletedSource completeFile(PreparedSource &p, const AddSourceSettings &settings, LogWriter *log)
{
    CompletedSource done;
    const QString fileName = QFileInfo(p.path).fileName();
    if (p.durationMs < 1 && !fallbackDuration(p, settings, log, done.error))
        return done;

    const QString refusal =
        LengthFilterRefusal(settings.lengthFilter, settings.lengthSeconds, p.durationMs, fileName);
    if (!refusal.isEmpty()) {
        logMain(log, refusal);
        done.leftOutReason =
            QStringLiteral("refused by the length filter (") + refusal + QLatin1Char(')');
        return done;
    }
    if (isAvs(p.path)) {
        logMain(log, NoAudioStreamsMessage(fileName));
        done.leftOutReason = QStringLiteral("no audio stream found (a script)");
        return done;
    }
    if (p.durationMs < 1) {
        logMain(log, InvalidDurationMessage(p.path, p.durationMs));
        done.leftOutReason = QStringLiteral("no audio with a valid duration found (not a media "
                                            "file, or a damaged one)");
        return done;
    }
    if (p.audioCount == 0) {
        // A file without audio is left out without a log line.
        done.leftOutReason = QStringLiteral("no audio stream found");
        return done;
    }

    QStringList ids;
    if (!streamIds(p, settings, log, ids, done.error))
        return done;
    if (ids.size() != p.audioCount) {
        done.leftOutReason = QStringLiteral("the probe tool and the media information library "
                                            "disagree on its audio streams");
        return done;
    }

    if (!p.tagsRead) {
        TTagReader reader;
        ReadSourceTags(reader, p.path, p.audioOnly, tagOptions(settings, log), p.tags);
        p.tagsRead = true;
    }
    done.items.append(p.items.isEmpty() ? fileItem(p, ids) : p.items.constFirst());
    return done;
}

} // namespace

AddSourceSettings AddSourceSettings::from(const GeneralSettings &general, const QString &probeTool,
                                          const QString &pictureTool)
{
    AddSourceSettings s;
    s.excludedExtensions = general.excludedExtensions;
    s.ignoreCueSheets = general.ignoreCueSheets;
    s.lengthFilter = general.fileLengthFilter;
    s.lengthSeconds = general.fileLengthSeconds;
    s.tagsWithMediaInfo = general.tagsWithMediaInfo;
    s.tempFolder = general.tempFolder;
    s.probeTool = probeTool;
    s.pictureTool = pictureTool;
    return s;
}

QString NoAudioStreamsMessage(const QString &fileName)
{
    return QStringLiteral("File doesn't have any audio streams: ") + fileName;
}

QString InvalidDurationMessage(const QString &path, qint64 durationMs)
{
    return QStringLiteral("Cannot add file: ") + path +
           QStringLiteral(" [Duration is not valid: ") + QString::number(durationMs) +
           QLatin1Char(']');
}

QString UnreadableNameMessage(const QString &path)
{
    return QStringLiteral("Cannot add file: ") + path +
           QStringLiteral(" [The file name is not valid UTF-8]");
}

PreparedSource PrepareSource(const QString &path, const AddSourceSettings &settings)
{
    PreparedSource p;
    p.path = path;
    const QFileInfo info(path);
    if (!info.isFile()) {
        // A name in another encoding than UTF-8 reaches here with its bytes
        // replaced and cannot be opened; it is named in the log instead of
        // vanishing without a trace.
        if (path.contains(QChar(QChar::ReplacementCharacter))) {
            p.logLines.append(UnreadableNameMessage(path));
            p.leftOutReason = QStringLiteral("its name is not valid UTF-8");
        } else if (!info.exists()) {
            p.leftOutReason = QStringLiteral("not found");
        } else {
            p.leftOutReason = QStringLiteral("not a regular file");
        }
        return p;
    }
    // An unreadable file still goes the usual way (the log says what the
    // tools made of it); its reason is the one reported.
    if (!info.isReadable())
        p.leftOutReason = QStringLiteral("cannot be read (permission denied)");
    if (IsExcludedType(path, settings.excludedExtensions)) {
        p.leftOutReason = QStringLiteral("its type is filtered out (setting \"Filter out audio "
                                         "types\")");
        return p;
    }
    if (lowerSuffix(path) != QLatin1String("cue")) {
        prepareFile(p, settings);
        // An audio-only file that will be added needs nothing more from the
        // list's thread: its row is made here already.
        if (p.route == PreparedSource::Route::File && p.audioOnly && p.tagsRead &&
            p.durationMs >= 1 && p.audioCount > 0)
            p.items.append(fileItem(p, QStringList(qsizetype(p.audioCount), QStringLiteral("0"))));
        return p;
    }
    if (settings.ignoreCueSheets) {
        p.leftOutReason = QStringLiteral("cue sheets are ignored by the settings");
        return p;
    }
    p.route = PreparedSource::Route::CueSheet;
    CollectingLog log(p.logLines);
    p.items += BuildCueEntries(path, &log, settings.probeTool, &p.partsLeftOut);
    if (p.items.isEmpty() && p.leftOutReason.isEmpty()) {
        p.leftOutReason = p.logLines.isEmpty() ? QStringLiteral("the cue sheet gives no track")
                                               : QStringLiteral("the cue sheet cannot be used: ") +
                                                     p.logLines.constLast();
    }
    return p;
}

CompletedSource CompleteSource(PreparedSource &prepared, const AddSourceSettings &settings,
                               LogWriter *log)
{
    for (const QString &line : std::as_const(prepared.logLines))
        logMain(log, line);
    CompletedSource done;
    switch (prepared.route) {
    case PreparedSource::Route::Nothing:
        break;
    case PreparedSource::Route::CueSheet:
        done.items = prepared.items;
        done.partsLeftOut = prepared.partsLeftOut;
        break;
    case PreparedSource::Route::File:
        done = completeFile(prepared, settings, log);
        break;
    }
    if (done.items.isEmpty()) {
        // What was found before the source was read (missing, unreadable,
        // filtered out) is the first cause.
        if (!prepared.leftOutReason.isEmpty())
            done.leftOutReason = prepared.leftOutReason;
        else if (done.leftOutReason.isEmpty())
            done.leftOutReason =
                done.error.isEmpty()
                    ? QStringLiteral("not added")
                    : QStringLiteral("the probe tool could not be started: ") + done.error;
    }
    return done;
}

CompletedSource AddSource(const QString &path, const AddSourceSettings &settings, LogWriter *log)
{
    PreparedSource prepared = PrepareSource(path, settings);
    return CompleteSource(prepared, settings, log);
}
