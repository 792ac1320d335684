#include "app/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString titled(const QString &base, const QString &title)
{
    return withSlash(base) + title + QLatin1Char('/');
}
} // namespace

QString SettingsFolder(const QString &title)
{
    return titled(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), title);
}

QString DocumentsOutputFolder(const QString &title)
{
    return titled(UserDocumentsFolder(), title);
}

QString DefaultTempFolder(const QString &title)
{
    // One folder per user: the system's temporary folder is shared by all.
    return titled(QDir::tempPath(), title + QLatin1Char('-') + QString::number(::geteuid()));
}

QString SharedTempFolderOfOldVersions(const QString &title)
{
    return titled(QDir::tempPath(), title);
}

QString UserDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

AppFolders AppFolders::forTitle(const QString &title, const QString &programDir)
{
    AppFolders folders;
    folders.programDir = programDir;
    while (folders.programDir.size() > 1 && folders.programDir.endsWith(QLatin1Char('/')))
        folders.programDir.chop(1);
    folders.settingsDir = SettingsFolder(title);
    folders.logDir = folders.settingsDir;
    folders.documentsOutputDir = DocumentsOutputFolder(title);
    folders.defaultTempDir = DefaultTempFolder(title);
    return folders;
}

AppFolders AppFolders::forRunningProgram(const QString &title)
{
    return forTitle(title, QCoreApplication::applicationDirPath());
}

QString AppFolders::settingsFile() const
{
    return settingsDir + QStringLiteral("settings.ini");
}

QString AppFolders::placementFile() const
{
    return settingsDir + QStringLiteral("pos.ini");
}

QString AppFolders::customFile() const
{
    return settingsDir + QStringLiteral("custom.ini");
}

// The folders missing on the way are made too (a fresh account may have no
// configuration folder yet), private to the user as the base directory
// rules ask; an existing one keeps its permissions.
void AppFolders::createSettingsDir() const
{
    if (QFileInfo(settingsDir).isDir())
        return;
    QString path;
    for (const QString &part : QDir::cleanPath(settingsDir).split(QLatin1Char('/'))) {
        path += part + QLatin1Char('/');
        if (!part.isEmpty() && !QFileInfo(path).exists())
            ::mkdir(QFile::encodeName(path).constData(), 0700);
    }
}
