#include "app/LogBundle.h"

#include "app/LogFiles.h"
#include "app/UserPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <zip.h>

#include <memory>

namespace {

struct StagedFile {
    QString name; // bare file name inside "bugs" and inside the archive
    QString path;
};

using StagedFiles = QVector<StagedFile>;

// Writes one page into the staging folder as a log file is written (UTF-8,
// LF) and lists it.
void StagePage(const QDir &bugs, const QString &name, const QStringList &lines, StagedFiles &files)
{
    const QString path = bugs.filePath(name);
    if (WriteLogText(path, lines))
        files.append({name, path});
}

StagedFiles StageFiles(const QDir &bugs, const LogBundlePages &pages,
                       const QString &settingsFolder, const QString &title)
{
    StagedFiles files;
    StagePage(bugs, title + QStringLiteral(".txt"), pages.main, files);
    const QDir settings(settingsFolder);
    for (int slot = 1; slot <= LogSlotCount; ++slot) {
        const QString source = settings.filePath(SlotLogFileName(slot));
        if (!QFileInfo(source).isFile())
            continue;
        const QString name = QStringLiteral("encoder") + QString::number(slot) + QStringLiteral(".txt");
        if (QFile::copy(source, bugs.filePath(name)))
            files.append({name, bugs.filePath(name)});
    }
    StagePage(bugs, QStringLiteral("deleted.txt"), pages.deleted, files);
    StagePage(bugs, QStringLiteral("cmd.txt"), pages.commands, files);
    StagePage(bugs, QStringLiteral("comp.txt"), pages.compression, files);
    StagePage(bugs, QStringLiteral("merge.txt"), pages.merge, files);
    return files;
}

bool AddEntry(zip_t *archive, const StagedFile &file)
{
    zip_source_t *source = zip_source_file(archive, QFile::encodeName(file.path).constData(), 0, -1);
    if (!source)
        return false;
    const zip_int64_t index =
        zip_file_add(archive, file.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    return zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) == 0;
}

// Writes the archive; on any failure the half-made archive is discarded and
// no file is left.
void WriteArchive(const QString &zipPath, const StagedFiles &files)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return;
    for (const StagedFile &file : files) {
        if (!AddEntry(archive, file)) {
            zip_discard(archive);
            return;
        }
    }
    if (zip_close(archive) != 0)
        zip_discard(archive);
}

} // namespace

QString DefaultDesktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString LogBundleFileName()
{
    return QStringLiteral("logs.zip");
}

bool CreateLogBundle(const LogBundlePages &pages, const QString &settingsFolder,
                     const QString &desktopFolder, const QString &title, UserPrompt &prompt)
{
    // A desktop folder that is named by the system but not made yet is
    // created, so that the bundle has somewhere to go.
    if (desktopFolder.isEmpty() || !QDir().mkpath(desktopFolder))
        return false;
    const QDir desktop(desktopFolder);
    // Only a staging folder made here is filled and removed again.
    if (!desktop.mkdir(QStringLiteral("bugs")))
        return false;
    const QDir bugs(desktop.filePath(QStringLiteral("bugs")));
    const StagedFiles files = StageFiles(bugs, pages, settingsFolder, title);

    const QString zipPath = desktop.filePath(LogBundleFileName());
    if (QFileInfo::exists(zipPath))
        QFile::remove(zipPath);
    WriteArchive(zipPath, files);

    QDir(bugs).removeRecursively();

    if (!QFileInfo(zipPath).isFile())
        return false;
    prompt.message(QStringLiteral("Info"), QStringLiteral("Created logs.zip in desktop folder."),
                   UserPrompt::Icon::Information);
    return true;
}
