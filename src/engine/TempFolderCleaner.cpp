#include "engine/TempFolderCleaner.h"

#include "app/AppFolders.h"
#include "app/LogWriter.h"
#include "app/TempFolderGuard.h"
#include "common/Debug.h"
#include "engine/RunJournal.h"
#include "common/PathExtensions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

QString RipStageFolderName()
{
    return QStringLiteral("RipStage");
}

namespace {

struct Cleanup {
    LogWriter *log = nullptr;
    bool mayDelete = false;
    int count = 0;

    void write(LogChannel channel, const QString &line) const
    {
        if (log)
            log->writeLog(channel, line);
    }

    void deleteFile(const QString &path)
    {
        if (!mayDelete)
            return;
        if (QFile::remove(path)) {
            write(LogChannel::Deletion, QStringLiteral("Deleted: ") + path);
            ++count;
        } else {
            write(LogChannel::Deletion, QStringLiteral("Can't delete: ") + path);
        }
    }
};

QFileInfoList folderEntries(const QString &folder)
{
    // Unsorted: the order the file system enumerates. Hidden files are files too.
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                          QDir::System,
                                      QDir::Unsorted);
}

bool sameFolder(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
}

} // namespace

int CleanTempFolder(const QString &tempFolder, const QString &programFolder,
                    bool includeRipStage, LogWriter *log)
{
    Cleanup cleanup;
    cleanup.log = log;
    // An empty text would name the working folder.
    // Nor a folder that is or holds the home, settings or program folder
    // (a settings file edited by hand can name one).
    const QString refusal =
        tempFolder.isEmpty()
            ? QString()
            : TempFolderRefusal(tempFolder,
                                TempFolderSurroundings::forProgram(
                                    programFolder, SettingsFolder(ApplicationTitle())));
    cleanup.mayDelete =
        !tempFolder.isEmpty() && !sameFolder(tempFolder, programFolder) && refusal.isEmpty();
    cleanup.write(LogChannel::Main, QStringLiteral("Started deleting temp files..."));
    cleanup.write(LogChannel::Main, QStringLiteral("Temp Folder: ") + tempFolder);
    if (!refusal.isEmpty())
        cleanup.write(LogChannel::Main, QStringLiteral("Temp folder not cleaned: ") + refusal);
    const QString base = WithoutTrailingSlashes(tempFolder);
    // A work folder is the program's own: every file in it is one of its
    // scratch files. In the private default folder, which only the program
    // uses, the names it gave its scratch files before it had work folders
    // are its own too. A folder the user chose may hold anything of theirs
    // (a "{GUID}.tmp" of another program): there only what a killed run's
    // journal names goes, and that is RemoveLeftoverRuns's part.
    const bool ownFolder = !tempFolder.isEmpty() && IsWorkFolder(base);
    const bool privateDefault =
        !tempFolder.isEmpty() && sameFolder(tempFolder, DefaultTempFolder(ApplicationTitle()));
    if (!tempFolder.isEmpty()) {
        for (const QFileInfo &entry : folderEntries(tempFolder)) {
            QCoreApplication::processEvents();
            if (entry.fileName() == RipStageFolderName())
                continue;
            const QString path = base + QLatin1Char('/') + entry.fileName();
            if (!ownFolder) {
                if (privateDefault && IsScratchFileName(entry.fileName()) && entry.isFile() &&
                    !entry.isSymLink() && entry.ownerId() == ::geteuid())
                    cleanup.deleteFile(path);
                continue;
            }
            if (entry.isFile() || entry.isSymLink())
                cleanup.deleteFile(path);
            else
                cleanup.write(LogChannel::Main, QStringLiteral("Cannot find to delete: ") + path);
        }
        if (includeRipStage && ownFolder) {
            const QString ripStage = base + QLatin1Char('/') + RipStageFolderName();
            for (const QFileInfo &entry : folderEntries(ripStage)) {
                QCoreApplication::processEvents();
                if (entry.isFile() || entry.isSymLink())
                    cleanup.deleteFile(ripStage + QLatin1Char('/') + entry.fileName());
            }
        }
    }
    cleanup.write(LogChannel::Main,
                  QStringLiteral("Deleted ") + QString::number(cleanup.count) +
                      QStringLiteral(" file(s)."));
    cleanup.write(LogChannel::Main, QStringLiteral("Finished deleting temp files."));
    cleanup.write(LogChannel::Main, QString());
    return cleanup.count;
}

int RemoveWorkFolder(const QString &workFolder, const QString &programFolder, LogWriter *log)
{
    if (workFolder.isEmpty() || !IsWorkFolder(WithoutTrailingSlashes(workFolder)))
        return 0;
    const int count = CleanTempFolder(workFolder, programFolder, true, log);
    QDir(workFolder).removeRecursively();
    return count;
}
