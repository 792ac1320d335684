#include "cd/CdJobBuilder.h"

#include "app/LogWriter.h"
#include "builders/CodecList.h"
#include "builders/CopyStage.h"
#include "builders/DecodeStage.h"
#include "builders/FinishingStages.h"
#include "builders/RenameList.h"
#include "builders/TagSwitches.h"
#include "common/TextHelpers.h"
#include "engine/UnitEncoder.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

QString withoutTrailingSeparators(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

TrackTagValues tagValuesOf(const TTrackInfo &t)
{
    TrackTagValues v;
    v.Title = t.Title;
    v.Artist = t.Artist;
    v.Album = t.Album;
    v.TrackNo = QString::number(EffectiveTrackNo(t));
    v.AlbumArtist = t.AlbumArtist;
    v.Date = t.Date;
    v.Genre = t.Genre;
    v.Comment = t.Comment;
    v.CoverPath = t.CoverPath;
    return v;
}

// A tag value in a file name: without the characters a name cannot hold
// and without line breaks. A value made only of such characters is kept as
// it is, less its slashes, which would leave the output folder.
QString namePart(const QString &text)
{
    QString part = WithoutLineBreaks(RemoveInvalidFileNameChars(text));
    part.remove(QLatin1Char('/'));
    return part;
}

// "NN - Artist - Album - Title", leaving out the parts that are empty (an
// unknown disc's tracks have a title only) rather than leaving " -  - ".
QString trackName(const TTrackInfo &track, QString (*part)(const QString &))
{
    QStringList parts{TwoDigitNumber(EffectiveTrackNo(track))};
    for (const QString *value : {&track.Artist, &track.Album, &track.Title}) {
        const QString text = part(*value);
        if (!text.trimmed().isEmpty())
            parts.append(text);
    }
    return parts.join(QStringLiteral(" - "));
}

QString asItIs(const QString &text)
{
    return text;
}

} // namespace

CdJobBuilder::CdJobBuilder(const FileJobSettings &settings, const QVector<TTrackInfo> &tracks,
                           LogWriter *log)
    : m_settings(settings), m_tracks(tracks), m_log(log)
{
    for (int row = 0; row < m_tracks.size(); ++row) {
        if (m_tracks.at(row).Selected)
            m_selected.append(row);
    }
}

void CdJobBuilder::buildJob(int entryIndex, int, TEncoder &slot, RunData &run)
{
    BuildCdTrackJob(m_selected.at(entryIndex), int(m_tracks.size()), slot, run);
}

void CdJobBuilder::writeMain(const QString &line)
{
    if (m_log)
        m_log->writeLog(LogChannel::Main, line);
}

QString CdJobBuilder::DisplayName(const TTrackInfo &track)
{
    return trackName(track, asItIs);
}

QString CdJobBuilder::finalPathOf(const TTrackInfo &track) const
{
    const QString name = trackName(track, namePart);
    return withoutTrailingSeparators(m_settings.naming.outputFolder) + QLatin1Char('/') + name +
           CodecExtension(m_settings.codec, m_settings.naming.aacExtension);
}

void CdJobBuilder::createOutputFolder(const QString &folder)
{
    if (m_settings.writesNothing || QFileInfo(folder).isDir())
        return;
    std::error_code error;
    std::filesystem::create_directories(
        std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (error) {
        writeMain(QStringLiteral("Could not create folder: ") + folder +
                  QStringLiteral(". Exception message: ") + QString::fromStdString(error.message()));
    }
}

void CdJobBuilder::BuildCdTrackJob(int row, int trackCount, TEncoder &slot, RunData &run)
{
    const TTrackInfo &track = m_tracks.at(row);
    if (!track.Selected)
        return;
    const FileJobSettings &s = m_settings;
    const QString extension = CodecExtension(s.codec, s.naming.aacExtension);
    const QStringList companions = EncoderCompanionExtensions(s.codec, s.codecSettings);
    QString skipped;
    const std::optional<QString> finalPath = ResolveExistingOutput(
        finalPathOf(track), extension, s.naming.existingFileAction, m_log, companions,
        [this](const QString &path) {
            return m_reserved.contains(path) ? QStringLiteral("the output of another job of this run")
                                             : QString();
        },
        {}, &skipped);
    run.totalDuration += track.DurationSeconds;
    if (!finalPath) {
        noticeLeftOut(skipped, true);
        return;
    }
    m_reserved.insert(*finalPath);
    const QString outputFolder = withoutTrailingSeparators(s.naming.outputFolder);
    createOutputFolder(outputFolder);

    const JobValues values{track.WavPath, QString::number(row), DisplayName(track),
                           QString::number(track.DurationSeconds)};
    const bool wavOutput = s.codec == etWAV;
    // The encoder writes a GUID-named file in the output folder, never a
    // name of the user's ("1.mp3") nor one another rip into the folder uses;
    // the run's journal lists it and the rename stage gives it the final
    // name under the existing-file policy. WAV output has no encoder: the
    // ripped WAV is copied from the run's own folder to such a file, so that
    // the rename is one step inside the output folder there too.
    const QString intermediate = NewIntermediateOutputPath(outputFolder, extension);
    QVector<EncoderStage> stages;
    QString currentWav = track.WavPath;
    QString tempFiles;
    TagSettings tagSettings = s.tagSettings();
    const QString tags = BuildTrackTagSwitches(s.codec, tagValuesOf(track), row, trackCount,
                                               tagSettings);
    if (wavOutput) {
        CopyRequest copy;
        copy.source = track.WavPath;
        copy.extension = extension;
        copy.sourcePcmSwitch = SourcePcmSwitch(16); // the rip's samples
        copy.output = intermediate;
        stages.append(CopyStage(copy, values, s.tools.path(ToolRole::DecoderTool)));
    } else {
        AppendLossyWavStage(s, values, stages, currentWav, tempFiles);
        EncodeValues encode;
        encode.input = currentWav;
        encode.output = intermediate;
        encode.custom = s.customOptions.text(CodecIndexForKind(s.codec));
        encode.tags = tags;
        encode.overwrite = s.naming.existingFileAction == OverwriteIt;
        stages.append(EncodeStage(s.codec, s.codecSettings, encode, values, tempFiles, s.tools));
        if (s.codec == etFLACCL && FlacclTagPassFollows(s.codecSettings))
            stages.append(FlacclTagPassStage(tags, intermediate, values, tempFiles, s.tools));
    }
    if (TrackGetsTagFile(s.codec) && TagToolStageFollows(s.codec, s.codecSettings, s.general, s.tools))
        stages.append(TagToolStage(TagFilePath(s.tempFolder, row), intermediate, values, s.tools));
    // A ripped track has no gain values of its own to copy: the gain tool
    // always measures it.
    if (auto gain = ReplayGainStage(s.codec, s.replayGain, GainSource{false, false}, intermediate,
                                    values, s.tools))
        stages.append(*gain);

    JobRecord record;
    record.source = track.WavPath;
    record.finalPath = *finalPath;
    record.intermediatePath = intermediate;
    record.companionExtensions = companions;
    record.tempFiles = tempFiles;
    // The ripped WAV (canonical header, 4 bytes a sample) gives the exact length.
    const qint64 wavBytes = QFileInfo(track.WavPath).size();
    record.expectedMs = wavBytes > 44 ? (wavBytes - 44) / 4 * 1000 / 44100 : -1;
    if (!LossyWavApplies(s.codec, s.codecSettings))
        record.exactSamplesOf = track.WavPath;
    run.jobs.append(record);
    run.compressionPairs.append({track.WavPath, *finalPath});

    RenameList list;
    list.mode = ExistingFileMode(s.naming.existingFileAction + 1);
    list.intermediatePath = intermediate;
    list.finalPath = *finalPath;
    const QString listPath = RenameListPath(s.tempFolder, values.fileIndex);
    QString error;
    if (!s.writesNothing && !WriteRenameList(listPath, list, &error))
        writeMain(QStringLiteral("Could not write the rename list ") + listPath +
                  QStringLiteral(": ") + error);
    stages.append(RenameStage(listPath, values, s.tools.path(ToolRole::RenameTool)));

    const int jobIndex = int(run.jobs.size()) - 1;
    for (EncoderStage &stage : stages) {
        stage.job = jobIndex;
        slot.AddStage(stage);
    }
}
