#include "builders/FileJobBuilder.h"

#include "app/GeneralSettings.h"
#include "app/LogWriter.h"
#include "builders/CodecList.h"
#include "builders/CopyStage.h"
#include "builders/DecodePlan.h"
#include "builders/EffectsStage.h"
#include "builders/ExistingFileIndex.h"
#include "builders/RenameList.h"
#include "builders/TagSwitches.h"
#include "common/TextHelpers.h"
#include "engine/OutputCheck.h"
#include "engine/UnitEncoder.h"
#include "intake/SourceFacts.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

// "/tmp//" becomes "/tmp", while a lone "/" stays because an empty folder would name something
// else. Paths are later built as folder + "/" + name.
QString withoutTrailingSeparators(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The division drops the part second, so 2999 ms gives "2". The index must stay plain decimal
// text, since entryIndexOf reads it back.
JobValues jobValues(const FileListEntry &entry, int index, const QString &displayName)
{
    return JobValues{entry.SourceFile, QString::number(index), displayName,
                     QString::number(entry.LengthMs / 1000)};
}

int entryIndexOf(const JobValues &values)
{
    return values.fileIndex.toInt();
}

// Leaves the output path unset; each caller fills it in before making the stage. The start and
// length are filled even without a cut, so the cut flag has to travel with them.
DecodeRequest decodeRequest(const FileListEntry &entry, const SourceFacts &facts,
                            const DecodeOptions &options, bool audioOnly, bool cut)
{
    DecodeRequest request;
    request.source = entry.SourceFile;
    request.pcmSwitch = DecodePcmSwitch(options.bitDepth, facts.firstBitDepth);
    request.audioOnly = audioOnly;
    request.trackId = entry.TrackId;
    // The channel count of the chosen stream is looked up only when the decoder forces stereo;
    // otherwise the field keeps its initial value.
    if (DecoderForcesStereo(options))
        request.sourceChannels = ChosenStreamChannels(entry, facts);
    request.cut = cut;
    request.startMs = entry.StartMs;
    request.lengthMs = entry.EndMs - entry.StartMs;
    return request;
}

} // namespace

FileJobSettings FileJobSettings::from(const GeneralSettings &general, const QString &outputFolder,
                                      bool sameAsSource, TEncoderType codec, RunMethod method,
                                      const CodecSettings &codecSettings,
                                      const CustomOptions &customOptions,
                                      const EffectsSettings &effects,
                                      const NamingTagWindow &customTags, const ToolTable &tools)
{
    FileJobSettings s;
    s.method = method;
    s.codec = codec;
    s.general = general;
    // Kept beside the untouched general.tempFolder. Code that builds temporary paths here uses
    // this trimmed form.
    s.tempFolder = withoutTrailingSeparators(general.tempFolder);
    s.dontUseTrimming = general.dontUseTrimming;
    s.naming = OutputNamingSettings::from(general, outputFolder, sameAsSource, codec, method,
                                          customTags);
    s.codecSettings = codecSettings;
    s.customOptions = customOptions;
    s.decode = DecodeOptionsFor(codec, codecSettings, customOptions);
    s.effects = effects;
    s.replayGain.enabled = general.replayGain;
    s.replayGain.targetLevel = general.replayGainValue;
    s.replayGain.autoLower = general.replayGainAutoLower;
    s.replayGain.losslessToLossless = general.replayGainLosslessToLossless;
    s.tools = tools;
    return s;
}

TagSettings FileJobSettings::tagSettings() const
{
    TagSettings settings;
    settings.general = general;
    // The trimmed folder replaces the raw one, so the tag code and appendTagToolStage start from
    // the same folder text.
    settings.general.tempFolder = tempFolder;
    settings.codec = codecSettings;
    settings.custom = naming.customTags.values;
    settings.tools = tools;
    return settings;
}

// The tracks of a cue sheet can share one source file, whose name would not tell them apart, so
// their tags are shown instead, as in "03 - Artist - Album - Title". An empty tag leaves its
// separators in place.
QString EntryDisplayName(const FileListEntry &entry)
{
    if (!entry.isCueTrack())
        return QFileInfo(entry.SourceFile).fileName();
    const TTagInfo &tags = entry.Tags;
    return QStringList{tags.TrackNumber, tags.SafeArtist, tags.SafeAlbum, tags.SafeTitle}.join(
        QStringLiteral(" - "));
}

// One line of an ffmpeg concat list. Inside single quotes nothing can be escaped, so a quote in
// the path closes the text, adds an escaped quote and opens it again: it's.wav becomes file
// 'it'\''s.wav'.
QString MergeListLine(const QString &wavPath)
{
    QString path = wavPath;
    path.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QStringLiteral("file '") + path + QLatin1Char('\'');
}

// --- FileJobBuilder ---

struct FileJobBuilder::Job {
    // A reference into the entry list, so a Job must not outlive the BuildFileJob call that made
    // it.
    const FileListEntry &entry;
    JobValues values;
    QString extension;
    // Only the rename stage gives the output this name; the stages before it work on
    // intermediatePath.
    QString finalPath;
    QString intermediatePath; // every tool of the job writes or works on this file
    QString currentWav;       // the decoded WAV, then the effects output, ...
    QString tempFiles;        // the job's temporary WAVs, each followed by "|"
    QString tags = QStringLiteral(" "); // the encoder's tag switches
    bool cut = false;                   // only a part of the source is converted
    QStringList companions;             // extensions of files written beside the output
    // Stays empty when the encoder reads the source itself, and for copies.
    QString decodedWav;                 // the WAV the decode stage writes
    QString sourceSwitches; // what an encoder reading the source itself needs
    SourceFacts facts;                  // what the source file is
    bool audioOnly = false;
    QVector<EncoderStage> stages;
};

FileJobBuilder::FileJobBuilder(const FileJobSettings &settings,
                               const QVector<FileListEntry> &entries, LogWriter *log)
    : m_settings(settings), m_tagSettings(settings.tagSettings()),
      m_artwork(settings.general, settings.tools, settings.naming.existingFileAction, log),
      m_entries(entries), m_log(log)
{
}

void FileJobBuilder::buildJob(int entryIndex, int, TEncoder &slot, RunData &run)
{
    BuildFileJob(entryIndex, slot, run);
}

void FileJobBuilder::writeMain(const QString &line)
{
    // Without a log the line is dropped and building goes on.
    if (m_log)
        m_log->writeLog(LogChannel::Main, line);
}

void FileJobBuilder::leaveOut(const QString &line, bool byPolicy)
{
    writeMain(line);
    noticeLeftOut(line, byPolicy);
}

void FileJobBuilder::BuildFileJob(int entryIndex, TEncoder &slot, RunData &run)
{
    const FileListEntry &entry = m_entries.at(entryIndex);
    if (!entry.isCueTrack() && !QFileInfo::exists(entry.SourceFile)) {
        leaveOut(entry.SourceFile + QStringLiteral(" doesn't exist, ignored."));
        return;
    }
    const bool cut = m_settings.method == RunMethod::CopyAudio
                         ? CopyCuts(entry)
                         : DecodeCuts(entry, m_settings.dontUseTrimming);
    if (cut && entry.hasAudio() && entry.EndMs <= entry.StartMs) {
        // A cut of no length would give an empty output.
        leaveOut(entry.SourceFile + QStringLiteral(": the part to convert has no length (from ") +
                  QString::number(entry.StartMs) + QStringLiteral(" ms to ") +
                  QString::number(entry.EndMs) + QStringLiteral(" ms), ignored."));
        return;
    }
    Job job{entry, jobValues(entry, entryIndex, EntryDisplayName(entry))};
    job.cut = cut;
    job.extension = OutputExtension(m_settings.naming, entry);
    if (job.extension.isEmpty()) {
        // Copy Audio of a stream with no known container: no output is built.
        leaveOut(entry.SourceFile + QStringLiteral(": the audio stream \"") + entry.TrackCodec +
                  QStringLiteral("\" cannot be copied to a known file type, ignored."));
        return;
    }
    if (m_settings.method == RunMethod::CopyAudio && !CopyExtensionWritable(job.extension)) {
        leaveOut(entry.SourceFile + QStringLiteral(": the audio stream \"") + entry.TrackCodec +
                  QStringLiteral("\" cannot be copied: ffmpeg cannot write \"") + job.extension +
                  QStringLiteral("\" files; convert it with Encode Audio instead. Ignored."));
        return;
    }
    const QStringList companions =
        m_settings.method == RunMethod::EncodeAudio
            ? EncoderCompanionExtensions(m_settings.codec, m_settings.codecSettings)
            : QStringList();
    QString skipped;
    const std::optional<QString> finalPath = ResolveExistingOutput(
        plannedOutputPath(entryIndex, entry, job.extension), job.extension,
        m_settings.naming.existingFileAction, m_log, companions,
        [this](const QString &path) { return claimOf(path); },
        [this](const QString &path) { return existedBeforeRun(path); }, &skipped);
    if (!finalPath) {
        noticeLeftOut(skipped, true);
        return;
    }
    job.finalPath = *finalPath;
    reserve(job.finalPath, companions);
    job.companions = companions;
    const QString outputFolder = QFileInfo(job.finalPath).path();
    job.intermediatePath = NewIntermediateOutputPath(outputFolder, job.extension);
    if (!m_settings.writesNothing)
        createOutputFolder(outputFolder);
    if (!m_settings.writesNothing && ArtworkGoesToOutputFolder(m_settings.general)) {
        m_artwork.placeBeside(entry.SourceFile, entry.Tags.ImageType, outputFolder,
                              job.finalPath);
    }
    job.facts = CurrentSourceFacts(entry);
    job.audioOnly = job.facts.audioOnly;

    if (m_settings.method == RunMethod::CopyAudio)
        appendCopyStage(job, run);
    else
        appendEncodeChain(job, run);
    appendFinishingStages(job, run);
    const int jobIndex = int(run.jobs.size()) - 1;
    for (EncoderStage &stage : job.stages) {
        stage.job = jobIndex;
        slot.AddStage(stage);
    }
}

// Why a path is not free for an output of this run: another job's output
// took it, or it is one of the run's sources (by its file, so links to a
// source count too). Empty when it is free.
QString FileJobBuilder::claimOf(const QString &path)
{
    // Tested before the disk, since a reserved output may not have been written yet.
    if (m_reserved.contains(path))
        return QStringLiteral("the output of another job of this run");
    const FileIdentity identity = IdentityOf(path);
    // Without a valid identity there is no file to compare, so the path cannot be matched to a
    // source and the source list need not be read.
    if (!identity.valid)
        return QString();
    readSourceFiles();
    if (m_sourceFiles.contains({identity.device, identity.inode}))
        return QStringLiteral("a source of this run");
    return QString();
}

void FileJobBuilder::readSourceFiles()
{
    // Continues where the last call stopped, so entries added to the end of the list later are
    // picked up and earlier ones are not looked up again. A source without a valid identity is
    // counted as read and not retried. Entries must not be inserted before this position.
    for (; m_sourcesRead < m_entries.size(); ++m_sourcesRead) {
        const FileIdentity identity = IdentityOf(m_entries.at(m_sourcesRead).SourceFile);
        if (identity.valid)
            m_sourceFiles.insert({identity.device, identity.inode});
    }
}

// A name this run took answers as it was when taken; any other name as the
// file system has it (the run writes under no other final name).
bool FileJobBuilder::existedBeforeRun(const QString &path) const
{
    // The stored value is whether the path existed when it was reserved. If a.mp3 was free then
    // and a job has written it since, the answer is still false.
    const auto taken = m_reserved.constFind(path);
    return taken != m_reserved.constEnd() ? taken.value() : OutputNameExists(path);
}

void FileJobBuilder::reserve(const QString &finalPath, const QStringList &companionExtensions)
{
    QStringList paths{finalPath};
    for (const QString &extension : companionExtensions)
        paths.append(CompanionPath(finalPath, extension));
    for (const QString &path : std::as_const(paths)) {
        // The first answer is kept. Inserting again for a second job with the same path would
        // record the first job's output as a file from before the run.
        if (!m_reserved.contains(path))
            m_reserved.insert(path, OutputNameExists(path));
    }
}

// Remembers the path of the last entry asked for, so readyToBuild and the BuildFileJob call after
// it work from the same name without computing it twice. The extension is not part of the key, so
// both must pass the one OutputExtension gives for the entry.
QString FileJobBuilder::plannedOutputPath(int entryIndex, const FileListEntry &entry,
                                          const QString &extension)
{
    if (entryIndex != m_plannedEntry) {
        m_plannedEntry = entryIndex;
        m_plannedPath = FinalOutputPath(m_settings.naming, entry, extension);
    }
    return m_plannedPath;
}

// Tells whether an entry's output name can be settled while the list may still grow. It is false
// only when a file is at the planned path that is neither reserved nor a known source, because an
// entry still to come could turn out to be that file.
bool FileJobBuilder::readyToBuild(int entryIndex)
{
    if (m_entriesComplete || m_settings.naming.existingFileAction == SkipIt)
        return true;
    const FileListEntry &entry = m_entries.at(entryIndex);
    const QString extension = OutputExtension(m_settings.naming, entry);
    // BuildFileJob drops such an entry with a log line, so there is no name to wait for.
    if (extension.isEmpty())
        return true;
    const QString path = plannedOutputPath(entryIndex, entry, extension);
    if (m_reserved.contains(path))
        return true;
    const FileIdentity identity = IdentityOf(path);
    // Nothing identifiable is at the path, so no later entry can be found to be the file there.
    if (!identity.valid)
        return true;
    readSourceFiles();
    return m_sourceFiles.contains({identity.device, identity.inode});
}

// A failure is logged and does not stop the job from being built.
void FileJobBuilder::createOutputFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return;
    std::error_code error;
    // encodeName gives the bytes the file system uses for the name. The error_code form reports a
    // file system failure through error instead of throwing.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()),
                                        error);
    if (error) {
        writeMain(QStringLiteral("Could not create folder: ") + folder +
                  QStringLiteral(". Exception message: ") + QString::fromStdString(error.message()));
    }
}

// Appends the stages in the order the data moves: decode, effects, lossyWAV and encoder, tag tool,
// ReplayGain. Each step that makes a new WAV stores it in currentWav for the next one, so the
// calls cannot be reordered.
void FileJobBuilder::appendEncodeChain(Job &job, RunData &run)
{
    const FileListEntry &entry = job.entry;
    if (job.audioOnly)
        run.compressionPairs.append({entry.SourceFile, job.finalPath});
    // Without audio there is nothing to decode, so the entry gets no conversion stages and adds
    // nothing to the total duration.
    if (!entry.hasAudio())
        return;
    const bool wavOutput = m_settings.codec == etWAV;
    const bool effects = EffectsStageApplies(m_settings.effects);

    // Must come before appendDecodeStage, which looks at job.tags when it chooses the decode
    // route.
    job.tags = BuildTagSwitches(m_settings.codec,
                                TagEntry{entry.SourceFile, entryIndexOf(job.values), entry.Tags},
                                m_tagSettings, m_log);
    appendDecodeStage(job, effects);
    run.totalDuration += entry.LengthMs / 1000;

    if (effects) {
        const QString output = wavOutput ? job.intermediatePath
                                         : EffectsOutputPath(m_settings.tempFolder,
                                                             job.values.fileIndex);
        job.stages.append(EffectsStage(m_settings.effects, job.currentWav, output, job.values,
                                       m_settings.tools.path(ToolRole::EffectsTool)));
        job.currentWav = output;
        // With WAV output the effects tool writes the job's result, which must not be listed among
        // the files to delete.
        if (!wavOutput)
            job.tempFiles += output + TempFileSeparator;
    }
    if (!wavOutput)
        appendCodecStages(job);
    // The tag tool and the gain tool work on the finished intermediate file, so they follow the
    // encoder.
    appendTagToolStage(job);

    GainSource gain;
    // A lossless source is reported only when ReplayGain is enabled.
    gain.losslessSource = m_settings.replayGain.enabled && job.facts.lossless;
    gain.losslessTags = entry.Tags.Lossless;
    if (auto stage = ReplayGainStage(m_settings.codec, m_settings.replayGain, gain,
                                     job.intermediatePath, job.values, m_settings.tools))
        job.stages.append(*stage);
}

// The stage that turns the source into the WAV the next stage reads: ffmpeg,
// flac for a FLAC that only needs unpacking, or none when the encoder reads
// the source itself (see PlanDecode).
void FileJobBuilder::appendDecodeStage(Job &job, bool effects)
{
    const FileJobSettings &s = m_settings;
    const FileListEntry &entry = job.entry;
    DecodePlanInput plan;
    plan.checkDecoding = s.general.checkDecodingNeeded;
    plan.codec = s.codec;
    plan.options = s.decode;
    plan.audioOnly = job.audioOnly;
    plan.cut = job.cut;
    plan.effects = effects;
    plan.lossyWav = LossyWavApplies(s.codec, s.codecSettings);
    plan.flacToolPresent = s.tools.has(ToolRole::FlacEncoder);
    plan.tagSwitchesNameComments = FlacSwitchesNameComments(job.tags);
    // Encoders take the source as a positional argument: only an absolute
    // path can never read as a switch.
    if (DecodeCouldBeSpared(plan) && QFileInfo(entry.SourceFile).isAbsolute())
        plan.source = SourceAudioFormatOf(entry.SourceFile);
    if (CutCouldSeekSource(plan)) {
        plan.source = SourceAudioFormatOf(entry.SourceFile);
        plan.wavPackSource = IsWavPackFile(entry.SourceFile);
    }
    const DecodeRoute route = PlanDecode(plan);
    if (route == DecodeRoute::EncoderReadsSource) {
        job.currentWav = entry.SourceFile; // never among the files to delete
        job.sourceSwitches = SourceReadingSwitches(s.codec, plan.source);
        return;
    }
    // WAV output has no encoder: the last stage before the rename writes the
    // intermediate output itself, the decoder or, with effects, the effects tool.
    const bool wavOutput = s.codec == etWAV;
    const QString output =
        wavOutput && !effects ? job.intermediatePath : NewTemporaryWav(s.tempFolder);
    if (route == DecodeRoute::FlacDecoder) {
        job.stages.append(FlacDecodeStage(entry.SourceFile, output, job.values,
                                          s.tools.path(ToolRole::FlacEncoder)));
    } else {
        DecodeRequest decode = decodeRequest(entry, job.facts, s.decode, job.audioOnly, job.cut);
        decode.seekSource = CutSeeksSource(plan);
        decode.output = output;
        job.stages.append(
            DecodeStage(s.decode, decode, job.values, s.tools.path(ToolRole::DecoderTool)));
    }
    job.currentWav = output;
    job.tempFiles = job.currentWav + TempFileSeparator;
    job.decodedWav = output; // the intermediate itself for WAV output
}

// Shared by single jobs and merge pieces. When lossyWAV applies, currentWav moves on to its
// output, so "/tmp/a.wav" becomes "/tmp/a.lossy.wav"; otherwise the arguments stay untouched.
void AppendLossyWavStage(const FileJobSettings &settings, const JobValues &job,
                         QVector<EncoderStage> &stages, QString &currentWav, QString &tempFiles)
{
    if (!LossyWavApplies(settings.codec, settings.codecSettings))
        return;
    // The stage has to be made before currentWav changes, because it reads the old file.
    stages.append(LossyWavStage(settings.codecSettings, currentWav, settings.tempFolder, job,
                                settings.tools));
    currentWav = LossyWavOutput(currentWav, settings.tempFolder);
    tempFiles += currentWav + TempFileSeparator;
}

// The codec's own stages between the effects stage and ReplayGain: lossyWAV,
// the encoder (reading job.currentWav, writing job.intermediatePath and
// deleting job.tempFiles when it ends) and the tag-tool stage.
void FileJobBuilder::appendCodecStages(Job &job)
{
    const FileJobSettings &s = m_settings;
    AppendLossyWavStage(s, job.values, job.stages, job.currentWav, job.tempFiles);
    EncodeValues values;
    values.input = job.currentWav;
    values.output = job.intermediatePath;
    // The two texts are joined directly, so a blank between them has to come from one of them.
    values.custom = job.sourceSwitches + s.customOptions.text(CodecIndexForKind(s.codec));
    values.tags = job.tags;
    // The policy alone decides here: the encoder writes a freshly named intermediate file, so it
    // does not meet an existing one and ask.
    values.overwrite = s.naming.existingFileAction == OverwriteIt;
    job.stages.append(
        EncodeStage(s.codec, s.codecSettings, values, job.values, job.tempFiles, s.tools));
    // The second pass works on the file the encode stage has just written, so it must come right
    // after it.
    if (s.codec == etFLACCL && FlacclTagPassFollows(s.codecSettings)) {
        job.stages.append(FlacclTagPassStage(values.tags, job.intermediatePath, job.values,
                                             job.tempFiles, s.tools));
    }
}

void FileJobBuilder::appendTagToolStage(Job &job)
{
    const FileJobSettings &s = m_settings;
    if (!TagToolStageFollows(s.codec, s.codecSettings, s.general, s.tools))
        return;
    // The tag file is located by temporary folder and entry index, the same two values
    // BuildTagSwitches was given. Changing either in one place only would make the stage look for
    // another file.
    job.stages.append(TagToolStage(TagFilePath(s.tempFolder, entryIndexOf(job.values)),
                                   job.intermediatePath, job.values, s.tools));
}

void FileJobBuilder::appendCopyStage(Job &job, RunData &run)
{
    const FileListEntry &entry = job.entry;
    run.totalDuration += entry.LengthMs / 1000;
    if (!entry.hasAudio())
        return;
    CopyRequest copy;
    copy.source = entry.SourceFile;
    copy.trackId = entry.TrackId;
    copy.extension = job.extension;
    // Only a copy into a WAV file gets a PCM switch, chosen from the source's bit depth.
    if (job.extension == QLatin1String(".wav"))
        copy.sourcePcmSwitch = SourcePcmSwitch(job.facts.firstBitDepth);
    copy.cut = job.cut;
    copy.startMs = entry.StartMs;
    copy.lengthMs = entry.EndMs - entry.StartMs;
    copy.output = job.intermediatePath;
    if (job.audioOnly && !entry.isCueTrack())
        run.compressionPairs.append({entry.SourceFile, job.finalPath});
    job.stages.append(CopyStage(copy, job.values, m_settings.tools.path(ToolRole::DecoderTool)));
}

// The length the output should have, or -1 when none can be stated. A cut from 60000 to 90000 ms
// gives 30000; an uncut entry whose original length is 0 gives -1.
qint64 FileJobBuilder::expectedLengthMs(const Job &job) const
{
    const FileListEntry &entry = job.entry;
    // A copy runs no effects stage, so the speed setting has no bearing on it.
    const bool copy = m_settings.method == RunMethod::CopyAudio;
    if (!copy && changesSpeed())
        return -1; // a speed change makes its own length
    // A video's duration is its longest stream's; its audio streams may be
    // shorter. Its decoded audio stands for the source (see JobRecord).
    if (!job.audioOnly)
        return -1;
    const qint64 ms = job.cut ? entry.EndMs - entry.StartMs : entry.OriginalLengthMs;
    return ms > 0 ? ms : -1;
}

bool FileJobBuilder::changesSpeed() const
{
    // "100" and "100.0" both parse to exactly 100, so comparing doubles is enough. Text that is no
    // number parses as 0 and counts as a change, which turns the length expectation off.
    return EffectsStageApplies(m_settings.effects) &&
           m_settings.effects.speedText.toDouble() != 100.0;
}

// A whole source written without any change of its samples must come out
// with exactly its samples (the check compares them where the output turns
// out to be lossless).
bool FileJobBuilder::keepsEverySample(const Job &job) const
{
    const FileJobSettings &s = m_settings;
    if (s.method == RunMethod::CopyAudio)
        return !job.cut;
    return !job.cut && !EffectsStageApplies(s.effects) && s.decode.sampleRate == OriginalItem() &&
           s.decode.channels == OriginalItem() && s.decode.bitDepth == OriginalItem() &&
           !LossyWavApplies(s.codec, s.codecSettings);
}

// The file whose samples a lossless output must hold exactly: the decoded
// WAV where it is what the encoder reads (the samples of the cut, whatever
// the decoder changed), else the source where nothing changes them.
QString FileJobBuilder::exactSamplesReference(const Job &job) const
{
    if (!job.entry.hasAudio())
        return QString();
    const bool encoderReadsDecode = !job.decodedWav.isEmpty() &&
                                    job.decodedWav != job.intermediatePath &&
                                    job.currentWav == job.decodedWav;
    if (m_settings.method == RunMethod::EncodeAudio && encoderReadsDecode)
        return job.decodedWav;
    return job.facts.lossless && keepsEverySample(job) ? job.entry.SourceFile : QString();
}

void FileJobBuilder::appendFinishingStages(Job &job, RunData &run)
{
    JobRecord record;
    record.source = job.entry.SourceFile;
    record.finalPath = job.finalPath;
    record.intermediatePath = job.intermediatePath;
    record.companionExtensions = job.companions;
    record.tempFiles = job.tempFiles;
    record.decodedWav = job.decodedWav;
    record.expectedMs = job.entry.hasAudio() ? expectedLengthMs(job) : -1;
    record.lengthFromDecode = !job.audioOnly && !changesSpeed();
    // The header's figure above stands in until the source's packets have
    // been measured (the chosen stream, the part the job converts).
    const bool copy = m_settings.method == RunMethod::CopyAudio;
    record.lengthFromSource = job.entry.hasAudio() && (copy || !changesSpeed());
    record.sourceStream = IsDigits(job.entry.TrackId) ? job.entry.TrackId.toInt() : -1;
    if (job.cut) {
        record.sourceStartMs = job.entry.StartMs;
        record.sourceEndMs = job.entry.EndMs;
    }
    record.exactSamplesOf = exactSamplesReference(job);
    run.jobs.append(record);
    RenameList list;
    list.mode = ExistingFileMode(m_settings.naming.existingFileAction + 1);
    list.intermediatePath = job.intermediatePath;
    list.finalPath = job.finalPath;
    const QString listPath = RenameListPath(m_settings.tempFolder, job.values.fileIndex);
    QString error;
    if (!WriteRenameList(listPath, list, &error))
        writeMain(QStringLiteral("Could not write the rename list ") + listPath +
                  QStringLiteral(": ") + error);
    job.stages.append(
        RenameStage(listPath, job.values, m_settings.tools.path(ToolRole::RenameTool)));
}

// --- MergePartBuilder ---

MergePartBuilder::MergePartBuilder(const FileJobSettings &settings,
                                   const QVector<FileListEntry> &entries, LogWriter *log)
    : m_settings(settings), m_entries(entries), m_log(log)
{
}

void MergePartBuilder::buildJob(int entryIndex, int, TEncoder &slot, RunData &run)
{
    BuildMergePart(entryIndex, slot, run);
}

// Resets the three together. If m_haveFirst stayed true, the next merge would be converted to the
// format of the previous one.
void MergePartBuilder::clearMergeList()
{
    m_mergeList.clear();
    m_mergedMs = 0;
    m_haveFirst = false;
}

qint64 MergePartBuilder::mergedLengthMs() const
{
    const bool speedChange = EffectsStageApplies(m_settings.effects) &&
                             m_settings.effects.speedText.toDouble() != 100.0;
    // -1 stands for an unknown length: after a speed change, with a piece of unknown length, or
    // before any piece has been added.
    return speedChange || m_mergedMs <= 0 ? -1 : m_mergedMs;
}

void MergePartBuilder::writeMain(const QString &line)
{
    if (m_log)
        m_log->writeLog(LogChannel::Main, line);
}

void MergePartBuilder::leaveOut(const QString &line)
{
    writeMain(line);
    noticeLeftOut(line);
}

namespace {

// Reads the digits at the start and stops at the first other character: "48000 Hz" gives 48000,
// and text without a leading digit gives 0.
int leadingNumber(const QString &text)
{
    int value = 0;
    for (const QChar c : text.trimmed()) {
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

// Gives an empty switch and an explicit 16-bit one the same text, so that matchFirstPiece does not
// take them for different formats.
QString pcmOrDefault(const QString &pcm)
{
    // ffmpeg writes 16-bit samples into a WAV unless told otherwise.
    return pcm.trimmed().isEmpty() ? QStringLiteral("-acodec pcm_s16le") : pcm.trimmed();
}

} // namespace

// Works out the format from the source facts and the decode options, before any decoding has taken
// place.
MergePartBuilder::PieceFormat MergePartBuilder::decodedFormat(const SourceFacts &facts,
                                                              const QString &pcmSwitch) const
{
    const DecodeOptions &options = m_settings.decode;
    const int sourceRate = facts.firstSampleRate;
    int channels = facts.firstChannels;
    // An unknown channel count is taken as stereo.
    if (channels <= 0)
        channels = 2;
    PieceFormat format;
    format.pcm = pcmOrDefault(pcmSwitch);
    // With the original rate kept, an unknown source rate passes through as it is, and
    // matchFirstPiece has to allow for that.
    format.rate = options.sampleRate == OriginalItem() ? sourceRate : leadingNumber(options.sampleRate);
    // Forced stereo is tested before the channel setting and only sets an upper limit: 6 channels
    // become 2, while 1 stays 1.
    if (DecoderForcesStereo(options))
        format.channels = qMin(channels, 2);
    else if (options.channels == QLatin1String("Mono"))
        format.channels = 1;
    else if (options.channels == QLatin1String("Stereo"))
        format.channels = 2;
    else if (options.channels == QLatin1String("5.1"))
        format.channels = 6;
    else
        format.channels = channels;
    return format;
}

// The first piece sets the format; a later piece of another format is
// converted to it (a concat of mixed formats would play garbled).
void MergePartBuilder::matchFirstPiece(const FileListEntry &entry, const SourceFacts &facts,
                                       DecodeRequest &decode)
{
    const PieceFormat format = decodedFormat(facts, decode.pcmSwitch);
    // Entries rejected earlier in BuildMergePart do not get this far, so the format comes from the
    // first piece that is really decoded.
    if (!m_haveFirst) {
        m_haveFirst = true;
        m_first = format;
        return;
    }
    // If the first piece is 44100 Hz stereo and this one 48000 Hz mono, the request is forced to 2
    // channels and 44100 Hz, and the log line names both.
    QStringList changes;
    if (format.pcm != m_first.pcm) {
        decode.pcmSwitch = m_first.pcm;
        // Takes the text after the first blank, so "-acodec pcm_s24le" is logged as "pcm_s24le".
        changes << m_first.pcm.section(QLatin1Char(' '), 1);
    }
    if (format.channels != m_first.channels) {
        decode.forceChannels = m_first.channels;
        changes << QString::number(m_first.channels) + QStringLiteral(" channel(s)");
    }
    // If the first rate is unknown there is nothing to match. A later piece of unknown rate
    // differs from a known first one and is converted.
    if (m_first.rate > 0 && format.rate != m_first.rate) {
        decode.forceSampleRate = m_first.rate;
        changes << QString::number(m_first.rate) + QStringLiteral(" Hz");
    }
    if (!changes.isEmpty()) {
        writeMain(entry.SourceFile + QStringLiteral(" is converted to ") +
                  changes.join(QStringLiteral(", ")) +
                  QStringLiteral(" to match the first file of the merge."));
    }
}

void MergePartBuilder::BuildMergePart(int entryIndex, TEncoder &slot, RunData &run)
{
    const FileListEntry &entry = m_entries.at(entryIndex);
    if (!QFileInfo::exists(entry.SourceFile)) {
        leaveOut(entry.SourceFile + QStringLiteral(" doesn't exist, ignored."));
        return;
    }
    const SourceFacts facts = CurrentSourceFacts(entry);
    if (!facts.audioOnly) {
        // The merge log's own line says so for all videos; batch mode names each.
        noticeLeftOut(entry.SourceFile + QStringLiteral(": video files are ignored in merging mode."),
                      true);
        return;
    }
    const bool cut = DecodeCuts(entry, m_settings.dontUseTrimming);
    if (cut && entry.hasAudio() && entry.EndMs <= entry.StartMs) {
        leaveOut(entry.SourceFile + QStringLiteral(": the part to convert has no length (from ") +
                  QString::number(entry.StartMs) + QStringLiteral(" ms to ") +
                  QString::number(entry.EndMs) + QStringLiteral(" ms), ignored."));
        return;
    }
    const qint64 seconds = entry.LengthMs / 1000;
    run.totalDuration += seconds;
    run.mergeTotalDuration += seconds;
    if (!entry.hasAudio())
        return;
    const JobValues values =
        jobValues(entry, entryIndex, QFileInfo(entry.SourceFile).fileName());

    DecodeRequest decode = decodeRequest(entry, facts, m_settings.decode, true, cut);
    decode.output = NewTemporaryWav(m_settings.tempFolder);
    matchFirstPiece(entry, facts, decode);
    slot.AddStage(DecodeStage(m_settings.decode, decode, values,
                              m_settings.tools.path(ToolRole::DecoderTool)));
    QString current = decode.output;
    if (EffectsStageApplies(m_settings.effects)) {
        const QString output = EffectsOutputPath(m_settings.tempFolder, values.fileIndex);
        slot.AddStage(EffectsStage(m_settings.effects, current, output, values,
                                   m_settings.tools.path(ToolRole::EffectsTool)));
        current = output;
    }
    QVector<EncoderStage> lossy;
    QString tempFiles;
    AppendLossyWavStage(m_settings, values, lossy, current, tempFiles);
    for (const EncoderStage &stage : lossy)
        slot.AddStage(stage);
    m_mergeList.append(MergeListLine(current));
    const qint64 pieceMs = cut ? entry.EndMs - entry.StartMs : entry.OriginalLengthMs;
    if (pieceMs > 0 && m_mergedMs >= 0)
        m_mergedMs += pieceMs;
    else
        m_mergedMs = -1; // a piece of unknown length
}
