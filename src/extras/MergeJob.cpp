#include "extras/MergeJob.h"

#include "app/LogWriter.h"
#include "builders/CodecList.h"
#include "builders/EncoderTemplates.h"
#include "builders/FinishingStages.h"
#include "builders/OutputNaming.h"
#include "builders/RenameList.h"
#include "builders/TagStage.h"
#include "common/CommandLine.h"
#include "engine/OutputCheck.h"
#include "engine/UnitEncoder.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

QString MergeTempPath(const QString &tempFolder, const QString &name)
{
    QString folder = tempFolder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/') + name;
}

QString MergeOutputPath(const QString &chosenName, const QString &extension)
{
    const int slash = int(chosenName.lastIndexOf(QLatin1Char('/')));
    const int dot = int(chosenName.lastIndexOf(QLatin1Char('.')));
    // A dot that starts the file name ("/x/.mp3") is no extension either.
    const QString base = dot > slash + 1 ? chosenName.left(dot) : chosenName;
    return base + extension;
}

bool SaveMergeList(const QString &path, const QStringList &lines, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    for (const QString &line : lines)
        file.write(line.toUtf8() + "\r\n");
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QString MergeConcatArguments(const QString &listPath, const QString &wavPath)
{
    return QStringLiteral(" -y -f concat -safe 0 -i ") + QuoteArg(listPath) +
           QStringLiteral(" -threads 0 -c copy ") + QuoteArg(wavPath);
}

namespace {

void writeMain(LogWriter *log, const QString &line)
{
    if (log)
        log->writeLog(LogChannel::Main, line);
}

void createFolder(const QString &folder, LogWriter *log)
{
    if (QFileInfo(folder).isDir())
        return;
    std::error_code error;
    std::filesystem::create_directories(
        std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (error) {
        writeMain(log, QStringLiteral("Could not create folder: ") + folder +
                           QStringLiteral(". Exception message: ") +
                           QString::fromStdString(error.message()));
    }
}

EncoderStage mergeStage(const MergeJobInput &input, const QString &displayName)
{
    EncoderStage stage;
    stage.source = input.chosenName;
    stage.fileIndex = QStringLiteral("-1");
    stage.displayName = displayName;
    return stage;
}

} // namespace

MergeJobResult BuildMergeJob(const MergeJobInput &input, TEncoder &mergeSlot, RunData &run,
                             LogWriter *log)
{
    const FileJobSettings &s = input.settings;
    const TEncoderType codec = s.codec;
    const QString extension = CodecExtension(codec, s.naming.aacExtension);
    const QStringList companions = EncoderCompanionExtensions(codec, s.codecSettings);

    // A source of the run is never written over: it takes an index instead.
    QVector<FileIdentity> sources;
    for (const QString &source : input.sources)
        sources.append(IdentityOf(source));
    const ClaimCheck claimedBy = [sources](const QString &path) {
        const FileIdentity identity = IdentityOf(path);
        for (const FileIdentity &source : sources) {
            if (identity == source)
                return QStringLiteral("a source of this run");
        }
        return QString();
    };
    const std::optional<QString> resolved =
        ResolveExistingOutput(MergeOutputPath(input.chosenName, extension), extension,
                              s.naming.existingFileAction, log, companions, claimedBy);
    MergeJobResult result;
    if (!resolved)
        return result;
    result.built = true;
    result.outputPath = *resolved;
    const QString outputFolder = QFileInfo(result.outputPath).path();
    result.intermediatePath = NewIntermediateOutputPath(outputFolder, extension);
    if (!s.writesNothing)
        createFolder(outputFolder, log);

    JobRecord record;
    record.source = input.chosenName;
    record.finalPath = result.outputPath;
    record.intermediatePath = result.intermediatePath;
    record.companionExtensions = companions;
    record.expectedMs = input.mergedLengthMs;
    run.jobs.append(record);
    result.job = int(run.jobs.size()) - 1;

    const QString seconds = QString::number(run.mergeTotalDuration);
    const QString mergedWav = MergeTempPath(s.tempFolder, MergedWavFileName);
    const bool wavOutput = !HasEncodeStage(codec);

    // The concat writes the WAV output itself; for the other codecs the
    // merged WAV in the temporary folder, which the encoder reads.
    EncoderStage concat = mergeStage(input, QStringLiteral("Merging to wav"));
    concat.arguments = MergeConcatArguments(MergeTempPath(s.tempFolder, MergeListFileName),
                                            wavOutput ? result.intermediatePath : mergedWav);
    concat.executable = s.tools.path(ToolRole::DecoderTool);
    concat.kind = etFFMpeg;
    concat.duration = seconds;
    concat.label = QStringLiteral("Merging to wav, this may take a while please wait");
    concat.job = result.job;
    mergeSlot.AddStage(concat);
    result.writerStage = mergeSlot.CommandCount() - 1;

    const JobStageValues values{input.chosenName, QStringLiteral("-1"), QStringLiteral("Merging"),
                                seconds};
    if (!wavOutput) {
        const EncodeValues encode =
            MergeEncodeValues(mergedWav, result.intermediatePath,
                              s.customOptions.text(CodecIndexForKind(codec)),
                              s.naming.existingFileAction);
        EncoderStage stage = EncodeStage(codec, s.codecSettings, encode, values, QString(), s.tools);
        stage.job = result.job;
        mergeSlot.AddStage(stage);
        result.writerStage = mergeSlot.CommandCount() - 1;
    }

    // The tag tool refuses a tag file without a type, so a codec of no tag
    // family gets no tag stage.
    if (input.tags.useValues && s.tools.has(ToolRole::TagTool) && s.general.copyTags &&
        MergeTagFamily(codec)) {
        const QString tagFile = MergeTempPath(s.tempFolder, MergeTagFileName);
        if (!WriteMergeTagFile(tagFile, codec, s.general, input.tags))
            writeMain(log, QStringLiteral("Could not write the tag file ") + tagFile);
        EncoderStage stage = TagToolStage(tagFile, result.intermediatePath, values, s.tools);
        stage.job = result.job;
        mergeSlot.AddStage(stage);
    }

    RenameList list;
    list.mode = ExistingFileMode(s.naming.existingFileAction + 1);
    list.intermediatePath = result.intermediatePath;
    list.finalPath = result.outputPath;
    const QString listPath = MergeTempPath(s.tempFolder, MergeRenameListName);
    QString error;
    if (!s.writesNothing && !WriteRenameList(listPath, list, &error))
        writeMain(log, QStringLiteral("Could not write the rename list ") + listPath +
                           QStringLiteral(": ") + error);
    result.publishStage = RenameStage(listPath, values, s.tools.path(ToolRole::RenameTool));
    result.publishStage.job = result.job;
    return result;
}
