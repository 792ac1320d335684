#include "builders/Artwork.h"

#include "app/LogWriter.h"
#include "builders/GuidNames.h"
#include "builders/RenameList.h"
#include "common/BoundedFile.h"
#include "common/CommandLine.h"
#include "common/PathExtensions.h"
#include "common/UnitImageResize.h"
#include "common/UnitTagTypes.h"
#include "engine/RunJournal.h"
#include "intake/UnitArtworkExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace
{

constexpr int EmbedArtworkMode = 1;      // "Embed artwork to output file"
constexpr int ExtractArtworkMode = 0;    // "Extract artwork to output folder"
constexpr int ExternalFirstPriority = 1; // "External artwork first"

const char *const kAlbumPictureWords[] = {"FRONT", "BACK", "DISC",   "CD",    "INLAY", "CASE",
                                          "BOX",   "TRAY", "FOLDER", "COVER", "ALBUM"};

bool hasExtension(const QString &fileName, PictureExtensions extensions)
{
    static const QStringList common = {QStringLiteral(".png"), QStringLiteral(".jpeg"),
                                       QStringLiteral(".jpg")};
    static const QStringList wide =
        common + QStringList{QStringLiteral(".gif"), QStringLiteral(".bmp")};
    const QStringList &accepted = extensions == PictureExtensions::Wide ? wide : common;
    for (const QString &extension : accepted) {
        if (fileName.endsWith(extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void logSkipped(LogWriter *log, const QString &path, BoundedFileProblem problem,
                qint64 limitBytes, const QString &errorText = QString())
{
    if (log)
        log->writeLog(LogChannel::Main,
                      QStringLiteral("Artwork skipped: ") +
                          BoundedFileProblemText(path, problem, limitBytes, errorText));
}

// Copies a picture found beside a source; false when it was not copied (a
// picture that could not be taken is logged, a copy that could not be written
// is not: the target's folder decides that, not the picture).
bool copyPicture(const QString &picture, const QString &target, qint64 limitBytes,
                 LogWriter *log)
{
    const BoundedFileRead copy = CopyBoundedFile(picture, target, limitBytes);
    if (copy.problem == BoundedFileProblem::None)
        return true;
    if (copy.problem != BoundedFileProblem::Missing &&
        copy.problem != BoundedFileProblem::WriteFailed)
        logSkipped(log, picture, copy.problem, limitBytes, copy.errorText);
    return false;
}

// The files of a folder in name order, "." and ".." left out.
QFileInfoList folderFiles(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The output path with its extension dropped ("/out/01 - a.mp3" gives
// "/out/01 - a"); a dot in a folder name is not an extension.
QString withoutExtension(const QString &path)
{
    const QFileInfo info(path);
    if (info.suffix().isEmpty())
        return path;
    return path.left(path.size() - info.suffix().size() - 1);
}

bool resizeInPlace(const QString &path, const GeneralSettings &general)
{
    TImageResizer resizer(path, path);
    resizer.Width = general.artworkWidth.trimmed().toInt();
    resizer.Height = general.artworkHeight.trimmed().toInt();
    return resizer.Resize();
}

// The source's picture extracted into the temporary folder. A picture left
// there by an earlier run is removed first, so a failed extraction never
// hands on someone else's cover.
QString extractToTempFolder(const GeneralSettings &general, const ToolTable &tools,
                            const QString &sourcePath, const QString &imageType, int entryIndex,
                            LogWriter *log)
{
    if (!HasEmbeddedPicture(imageType))
        return {};
    const QString base =
        WithoutTrailingSlashes(general.tempFolder) + QLatin1Char('/') + QString::number(entryIndex);
    QFile::remove(base + QLatin1Char('.') + imageType);
    return ExtractEmbeddedPicture(sourcePath, imageType, base, tools, log);
}

} // namespace

bool IsAlbumPictureName(const QString &fileName)
{
    for (const char *word : kAlbumPictureWords) {
        if (fileName.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

qint64 ArtworkLimitBytes(const GeneralSettings &general)
{
    return MegabytesToBytes(general.artworkLimitMb);
}

bool ArtworkCandidateUsable(const QString &path, qint64 limitBytes, LogWriter *log)
{
    const BoundedFileProblem problem = CheckBoundedFile(path, limitBytes);
    if (problem == BoundedFileProblem::None)
        return true;
    if (problem != BoundedFileProblem::Missing)
        logSkipped(log, path, problem, limitBytes);
    return false;
}

QString FindFolderArtwork(const QString &folder, PictureExtensions extensions,
                          qint64 limitBytes, LogWriter *log)
{
    for (const QFileInfo &file : folderFiles(folder)) {
        if (hasExtension(file.fileName(), extensions) && IsAlbumPictureName(file.fileName()) &&
            ArtworkCandidateUsable(file.filePath(), limitBytes, log))
            return file.filePath();
    }
    return {};
}

QStringList FolderAlbumPictures(const QString &folder)
{
    QStringList pictures;
    for (const QFileInfo &file : folderFiles(folder)) {
        if (hasExtension(file.fileName(), PictureExtensions::Common) &&
            IsAlbumPictureName(file.fileName()))
            pictures.append(file.filePath());
    }
    return pictures;
}

bool HasEmbeddedPicture(const QString &imageType)
{
    return !imageType.isEmpty() && imageType != NoPictureMarker();
}

QString ExtractEmbeddedPicture(const QString &sourcePath, const QString &imageType,
                               const QString &destinationBase, const ToolTable &tools,
                               LogWriter *log)
{
    if (!HasEmbeddedPicture(imageType) || !tools.has(ToolRole::PictureTool))
        return {};
    TArtworkExtractor extractor(sourcePath, tools.path(ToolRole::PictureTool), destinationBase);
    RunProbe(extractor, log);
    // The tool names the type it wrote; the entry's type is what was read
    // when the file was added.
    for (const QString &type : {extractor.Reply, imageType}) {
        if (!HasEmbeddedPicture(type))
            continue;
        const QString picture = destinationBase + QLatin1Char('.') + type;
        if (QFileInfo(picture).isFile())
            return picture;
    }
    return {};
}

QString PickArtworkPath(const GeneralSettings &general, const ToolTable &tools,
                        const QString &sourcePath, const QString &imageType, int entryIndex,
                        LogWriter *log)
{
    if (!ArtworkIsEmbedded(general) || !QFileInfo::exists(sourcePath))
        return {};
    const QString folder = QFileInfo(sourcePath).absolutePath();
    const qint64 limit = ArtworkLimitBytes(general);
    if (general.artworkPriority == ExternalFirstPriority) {
        const QString external = FindFolderArtwork(folder, PictureExtensions::Wide, limit, log);
        if (!external.isEmpty())
            return external;
        return extractToTempFolder(general, tools, sourcePath, imageType, entryIndex, log);
    }
    const QString embedded =
        extractToTempFolder(general, tools, sourcePath, imageType, entryIndex, log);
    if (!embedded.isEmpty()) {
        if (general.resizeArtwork)
            resizeInPlace(embedded, general);
        return embedded;
    }
    return FindFolderArtwork(folder, PictureExtensions::Common, limit, log);
}

QString FormatArtwork(ArtworkForm form, const QString &path)
{
    if (path.isEmpty())
        return {};
    switch (form) {
    case ArtworkForm::LameSwitch:
        return QStringLiteral(" --ti ") + QuoteArg(path);
    case ArtworkForm::FlacSwitch:
        return QStringLiteral(" --picture=") + QuoteArg(path);
    case ArtworkForm::OpusSwitch:
        return QStringLiteral(" --picture ") + QuoteArg(path) + QLatin1Char(' ');
    case ArtworkForm::BarePath:
        break;
    }
    return path;
}

QString PickArtwork(ArtworkForm form, const GeneralSettings &general, const ToolTable &tools,
                    const QString &sourcePath, const QString &imageType, int entryIndex,
                    LogWriter *log)
{
    QString path = PickArtworkPath(general, tools, sourcePath, imageType, entryIndex, log);
    if (form == ArtworkForm::FlacSwitch)
        path = FlacReadablePicture(path, general.tempFolder, entryIndex,
                                   ArtworkLimitBytes(general), log);
    return FormatArtwork(form, path);
}

QString FlacReadablePicture(const QString &path, const QString &tempFolder, int entryIndex,
                            qint64 limitBytes, LogWriter *log)
{
    const QChar separator = QLatin1Char('|');
    if (!path.contains(separator))
        return path;
    const QString copy = WithoutTrailingSlashes(tempFolder) + QLatin1Char('/') +
                         QString::number(entryIndex) + QStringLiteral("cover.") +
                         QFileInfo(path).suffix();
    if (copy.contains(separator))
        return {};
    QFile::remove(copy);
    return copyPicture(path, copy, limitBytes, log) ? copy : QString();
}

bool ArtworkIsEmbedded(const GeneralSettings &general)
{
    return general.artwork && general.artworkMode == EmbedArtworkMode;
}

bool ArtworkGoesToOutputFolder(const GeneralSettings &general)
{
    return general.artwork && general.artworkMode == ExtractArtworkMode;
}

ArtworkPlacer::ArtworkPlacer(const GeneralSettings &general, const ToolTable &tools,
                             int existingFileAction, LogWriter *log)
    : m_general(general), m_tools(tools), m_existingFileAction(existingFileAction), m_log(log)
{
}

void ArtworkPlacer::writeMain(const QString &line)
{
    if (m_log)
        m_log->writeLog(LogChannel::Main, line);
}

void ArtworkPlacer::placeBeside(const QString &sourcePath, const QString &imageType,
                                const QString &outputFolder, const QString &finalOutputPath)
{
    if (!ArtworkGoesToOutputFolder(m_general))
        return;
    extractBeside(sourcePath, imageType, finalOutputPath);
    if (m_general.copyExternalArtwork)
        copyExternal(QFileInfo(sourcePath).absolutePath(), outputFolder);
}

QString ArtworkPlacer::extractBeside(const QString &sourcePath, const QString &imageType,
                                     const QString &finalOutputPath)
{
    if (!HasEmbeddedPicture(imageType) || !m_tools.has(ToolRole::PictureTool))
        return {};
    const QString folder = QFileInfo(finalOutputPath).path();
    // The picture tool names the file by the picture's type, which is the
    // entry's as it was read: that name is in the journal before it is written.
    const QString base = NewIntermediateOutputPath(folder, QString());
    AddToRunJournal(m_general.tempFolder, {base + QLatin1Char('.') + imageType});
    const QString written = ExtractEmbeddedPicture(sourcePath, imageType, base, m_tools, m_log);
    if (written.isEmpty())
        return {};
    if (FileExtension(written) != QLatin1Char('.') + imageType)
        AddToRunJournal(m_general.tempFolder, {written});
    return publish(written, withoutExtension(finalOutputPath) + FileExtension(written));
}

QStringList ArtworkPlacer::copyExternal(const QString &sourceFolder, const QString &outputFolder)
{
    const QString target = WithoutTrailingSlashes(outputFolder);
    QStringList placed;
    // Pictures never go over themselves (an output beside its source).
    if (QFileInfo(sourceFolder).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return placed;
    const qint64 limit = ArtworkLimitBytes(m_general);
    for (const QString &picture : FolderAlbumPictures(sourceFolder)) {
        const QString key = QFileInfo(picture).absoluteFilePath() + QLatin1Char('\n') +
                            QFileInfo(target).absoluteFilePath();
        if (m_copied.contains(key))
            continue;
        m_copied.insert(key);
        const QString written =
            NewIntermediateOutputPath(target, QLatin1Char('.') + QFileInfo(picture).suffix());
        AddToRunJournal(m_general.tempFolder, {written});
        if (!copyPicture(picture, written, limit, m_log)) {
            removeWritten(written);
            continue;
        }
        const QString name =
            publish(written, target + QLatin1Char('/') + QFileInfo(picture).fileName());
        if (!name.isEmpty())
            placed.append(name);
    }
    return placed;
}

// The rename tool moves the written picture to its name under the policy:
// the path it took, or empty when it was skipped or could not be moved
// (then the written file is gone too).
QString ArtworkPlacer::publish(const QString &written, const QString &finalPath)
{
    RenameList list;
    list.mode = ExistingFileMode(m_existingFileAction + 1);
    list.intermediatePath = written;
    list.finalPath = finalPath;
    const QString listPath =
        WithoutTrailingSlashes(m_general.tempFolder) + QStringLiteral("/renamepicture.txt");
    QString error;
    if (m_general.tempFolder.isEmpty() || !m_tools.has(ToolRole::RenameTool)) {
        error = QStringLiteral("no temporary folder or rename tool");
    } else if (WriteRenameList(listPath, list, &error)) {
        QProcess tool;
        tool.start(m_tools.path(ToolRole::RenameTool), {QStringLiteral(" "), listPath});
        const bool ended = tool.waitForFinished(30000);
        // One line per step; a name may end in blanks, so lines are not trimmed.
        const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        error = QString::fromUtf8(tool.readAllStandardError()).trimmed();
        if (ended && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0) {
            const QString moved = QStringLiteral("Renamed ") + written + QStringLiteral(" to ");
            for (const QString &line : lines) {
                if (line.startsWith(moved))
                    return line.mid(moved.size());
            }
            // "<picture> already exists, so it is skipped."
            for (const QString &line : lines)
                writeMain(line);
            return {};
        }
        if (!ended)
            tool.kill();
        if (error.isEmpty())
            error = tool.errorString();
    }
    writeMain(QStringLiteral("Could not place the picture ") + finalPath + QStringLiteral(": ") +
              error);
    removeWritten(written);
    return {};
}

void ArtworkPlacer::removeWritten(const QString &written)
{
    if (QFileInfo(written).isFile())
        QFile::remove(written);
}
