/*
 * Finds out at start-up whether the settings files are usable and whether the settings folder
 * takes new files, and picks the folder for the logs. CheckSettingsFolder drives the rest: it
 * collects a warning per unusable file, then probes the settings folder and, if that fails, the
 * fall-backs in order until one passes. Problems are returned as texts in the result, not shown
 * here.
 */
#include "app/SettingsFolderCheck.h"

#include "app/AppFolders.h"
#include "common/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace
{

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString settingsFileWarning(const QString &reason, const QString &title)
{
    return reason + QStringLiteral(". ") + title +
           QStringLiteral(" uses the defaults in its place and leaves the file as it is: "
                          "settings kept there are not saved.");
}

QString logPlaceText(const QString &logDir, const QString &settingsDir)
{
    // Called after the settings folder failed its probe, so equal folders mean that no fall-back
    // passed either.
    if (logDir == settingsDir)
        return QStringLiteral("No log can be written anywhere: this session keeps no logs.");
    return QStringLiteral("The logs are written to ") + logDir + QStringLiteral(" instead.");
}

} // namespace

QStringList FallbackLogFolders(const QString &title)
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value would depend on the working directory, so it counts as unset.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return {withSlash(state) + title + QLatin1Char('/'),
            withSlash(QDir::tempPath()) + title + QStringLiteral("-logs/")};
}

QString FolderWriteProblem(const QString &folder)
{
    // Without its final "/": a file named with one reads as missing.
    const QFileInfo info(QDir::cleanPath(folder));
    if (info.exists() && !info.isDir())
        return folder + QStringLiteral(" is not a folder");
    if (!info.exists() && !QDir().mkpath(folder))
        return folder + QStringLiteral(" cannot be created");
    // Really creating a file also catches what permission bits do not show, such as a read-only
    // file system. The X's become a unique name, so no existing file is touched, and the
    // destructor removes the probe.
    QTemporaryFile probe(withSlash(folder) + QStringLiteral(".write-check-XXXXXX"));
    if (!probe.open())
        return folder + QStringLiteral(" cannot be written: ") + probe.errorString();
    return QString();
}

SettingsFolderCheck CheckSettingsFolder(const AppFolders &folders, const QString &title)
{
    SettingsFolderCheck check;
    folders.createSettingsDir();
    for (const QString &file :
         {folders.settingsFile(), folders.customFile(), folders.placementFile()}) {
        const QString reason = IniFile::unusableReason(file);
        if (!reason.isEmpty())
            check.warnings.append(settingsFileWarning(reason, title));
    }

    const QFileInfo settingsDir(QDir::cleanPath(folders.settingsDir));
    // A folder still missing after createSettingsDir is reported without a probe, because
    // FolderWriteProblem would create it with its parents. A dangling link fails exists() but
    // passes isSymLink(), so it is probed.
    const QString problem =
        settingsDir.exists() || settingsDir.isSymLink()
            ? FolderWriteProblem(folders.settingsDir)
            : folders.settingsDir + QStringLiteral(" cannot be created");
    if (problem.isEmpty()) {
        check.logDir = folders.settingsDir;
        return check;
    }
    // Where no folder takes them, the logs stay pointed at the settings
    // folder, whose writes fail quietly.
    check.logDir = folders.settingsDir;
    for (const QString &fallback : FallbackLogFolders(title)) {
        // The probe creates the folder it tests, so stopping at the first success leaves later
        // fall-backs uncreated.
        if (FolderWriteProblem(fallback).isEmpty()) {
            check.logDir = fallback;
            break;
        }
    }
    const QString text = QStringLiteral("The settings folder ") + problem +
                         QStringLiteral(". Settings changed in this session are not saved. ") +
                         logPlaceText(check.logDir, folders.settingsDir);
    check.warnings.append(text);
    return check;
}
