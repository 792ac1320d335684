#include "app/StartupSteps.h"

#include "app/AppFolders.h"
#include "app/Branding.h"
#include "app/LogWriter.h"
#include "app/PlatformActions.h"
#include "app/TempFolderGuard.h"
#include "app/ToolTable.h"
#include "app/UserPrompt.h"
#include "common/Debug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sys/stat.h>

namespace
{
bool folderExists(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}
} // namespace

bool LoadBrandingAtStart(const QString &programDir, UserPrompt &prompt, Branding *branding,
                         StartupStatus &status)
{
    const QString file = programDir + QLatin1Char('/') + BrandingFileName();
    if (!LoadBrandingFile(file, branding)) {
        prompt.message(QStringLiteral("Fatal Error"),
                       QStringLiteral("Can't open the branding file ") + file +
                           QStringLiteral(". Please re-install."),
                       UserPrompt::Icon::Error);
        status.endRequested = true;
        return false;
    }
    SetApplicationTitle(branding->name);
    return true;
}

void CheckToolsAtStart(const ToolTable &tools, UserPrompt &prompt, StartupStatus &status)
{
    if (!CheckToolTable(tools, prompt))
        status.endRequested = true;
}

void DeleteSelfUpdate(const QString &programDir, UserPrompt &prompt)
{
    const QString file = programDir + QStringLiteral("/selfupdate");
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        return;
    if (!QFile::remove(file))
        prompt.message(QStringLiteral("Error"), QStringLiteral("Can't delete selfupdate."),
                       UserPrompt::Icon::Error);
}

void OpenSideStart(const QString &programDir, DesktopActions &desktop)
{
    const QString file = programDir + QStringLiteral("/sidestart");
    if (QFileInfo::exists(file))
        desktop.openUrl(QUrl::fromLocalFile(file));
}

bool PrepareTempFolder(const QString &tempFolder, LogWriter &log)
{
    const QByteArray path = QFile::encodeName(QDir::cleanPath(tempFolder));
    if (!tempFolder.isEmpty() && !folderExists(tempFolder) && !QFileInfo(tempFolder).isSymLink())
        ::mkdir(path.constData(), 0700);
    // The default folder is the user's own, and private even when an
    // earlier version made it readable by others.
    const bool isDefault =
        ComparableFolder(tempFolder) == ComparableFolder(DefaultTempFolder(ApplicationTitle()));
    if (isDefault && TempFolderOwnershipRefusal(tempFolder).isEmpty())
        ::chmod(path.constData(), 0700);
    if (folderExists(tempFolder))
        return true;
    log.writeLog(LogChannel::Main, QStringLiteral("Cannot find temp folder: ") + tempFolder);
    return false;
}

bool WarnIfTempFolderMissing(const QString &tempFolder, UserPrompt &prompt)
{
    const QString refusal = TempFolderOwnershipRefusal(tempFolder);
    if (folderExists(tempFolder) && refusal.isEmpty())
        return false;
    prompt.message(
        QStringLiteral("Warning"),
        refusal.isEmpty()
            ? QStringLiteral("Temporary files folder doesn't exist. Please specify a valid path.")
            : refusal,
        UserPrompt::Icon::Error);
    return true;
}
