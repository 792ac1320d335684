#include "app/TempFolderGuard.h"

#include "common/Debug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <sys/stat.h>
#include <unistd.h>

TempFolderSurroundings TempFolderSurroundings::forProgram(const QString &programDir,
                                                          const QString &settingsDir)
{
    TempFolderSurroundings around;
    around.programDir = programDir;
    around.settingsDir = settingsDir;
    around.homeDir = QDir::homePath();
    return around;
}

TempFolderSurroundings TempFolderSurroundings::forRun(const QString &programDir,
                                                      const QString &settingsDir,
                                                      const QString &outputFolder,
                                                      const QStringList &sources)
{
    TempFolderSurroundings around = forProgram(programDir, settingsDir);
    around.outputFolder = outputFolder;
    around.addSourcesOf(sources);
    return around;
}

void TempFolderSurroundings::addSourcesOf(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        if (!folder.isEmpty() && !sourceFolders.contains(folder))
            sourceFolders.append(folder);
    }
}

QString ComparableFolder(const QString &folder)
{
    if (folder.isEmpty())
        return QString();
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // Resolve links through the deepest part that exists, so that a link to
    // the home folder is seen as the home folder.
    QString existing = path;
    QString rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        const int cut = existing.lastIndexOf(QLatin1Char('/'));
        rest = existing.mid(cut) + rest;
        existing = cut > 0 ? existing.left(cut) : QStringLiteral("/");
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (!canonical.isEmpty())
        path = QDir::cleanPath(canonical + rest);
    return path;
}

namespace
{
// True when outer is inner or one of inner's parents.
bool sameOrHolds(const QString &outer, const QString &inner)
{
    if (outer.isEmpty() || inner.isEmpty())
        return false;
    if (outer == inner || outer == QLatin1String("/"))
        return true;
    return inner.startsWith(outer + QLatin1Char('/'));
}

QString onlyForTemporaryFiles()
{
    return QStringLiteral(" The temp folder is only for temporary files.");
}

QString refusal(const QString &what, const QString &path, bool same)
{
    const QString tail = onlyForTemporaryFiles();
    if (same)
        return QStringLiteral("Please select a folder other than ") + what + QStringLiteral(" (") +
               path + QStringLiteral(").") + tail;
    return QStringLiteral("Please select a folder that does not hold ") + what +
           QStringLiteral(" (") + path + QStringLiteral(").") + tail;
}
} // namespace

QString TempFolderRefusal(const QString &folder, const TempFolderSurroundings &around)
{
    const QString placement = TempFolderPlacementRefusal(folder, around);
    return placement.isEmpty() ? TempFolderOwnershipRefusal(folder) : placement;
}

QString TempFolderPlacementRefusal(const QString &folder, const TempFolderSurroundings &around)
{
    if (folder.trimmed().isEmpty())
        return QStringLiteral("Please select a temp folder.");
    const QString temp = ComparableFolder(folder);
    if (temp == QLatin1String("/"))
        return refusal(QStringLiteral("the root folder"), temp, true);
    const QString program = ComparableFolder(around.programDir);
    if (sameOrHolds(temp, program))
        return QStringLiteral("Please select a folder other than ") + ApplicationTitle() +
               QStringLiteral("'s program folder.");

    // The user's files: a temporary folder may neither be nor hold these
    // folders, nor lie inside the output, a source's or the settings folder
    // (adding that folder would take the program's temporary files for
    // sources). Below the home folder and the system's temporary folder is
    // where temporary folders are: a source or output there does not keep
    // one from being below them too.
    struct Protected {
        QString what;
        QString path;
        bool insideToo;
    };
    const QString home = ComparableFolder(around.homeDir);
    QVector<Protected> folders = {
        {QStringLiteral("your home folder"), home, false},
        {QStringLiteral("the settings folder"), ComparableFolder(around.settingsDir), true},
        {QStringLiteral("the output folder"), ComparableFolder(around.outputFolder), true},
    };
    for (const QString &source : around.sourceFolders)
        folders.append({QStringLiteral("a source folder"), ComparableFolder(source), true});
    for (const Protected &p : std::as_const(folders)) {
        if (sameOrHolds(temp, p.path))
            return refusal(p.what, p.path, temp == p.path);
        const bool sharedParent = p.path == QLatin1String("/") || p.path == home ||
                                  p.path == ComparableFolder(QDir::tempPath());
        if (p.insideToo && !sharedParent && sameOrHolds(p.path, temp))
            return QStringLiteral("Please select a folder outside ") + p.what +
                   QStringLiteral(" (") + p.path + QStringLiteral(").") + onlyForTemporaryFiles();
    }
    return QString();
}

QString TempFolderOwnershipRefusal(const QString &folder)
{
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QString(); // not there yet: made private when it is made
    const QString named = QStringLiteral("The temp folder ") + path;
    if (S_ISLNK(st.st_mode))
        return named + QStringLiteral(" is a symbolic link. Please select a folder of your own.");
    if (!S_ISDIR(st.st_mode))
        return named + QStringLiteral(" is not a folder. Please select a folder of your own.");
    if (st.st_uid != ::geteuid())
        return named +
               QStringLiteral(" belongs to another user. Please select a folder of your own.");
    return QString();
}

QString TempFolderFallback(const QString &stored, const TempFolderSurroundings &around,
                           const QString &defaultFolder)
{
    const QString refusal = TempFolderPlacementRefusal(stored, around);
    if (refusal.isEmpty() || ComparableFolder(stored) == ComparableFolder(defaultFolder))
        return QString();
    return TempFolderFallbackMessage(stored, refusal, defaultFolder);
}

QString TempFolderFallbackMessage(const QString &stored, const QString &refusal,
                                  const QString &defaultFolder)
{
    return QStringLiteral("The temp folder ") + stored + QStringLiteral(" is not used. ") +
           refusal + QStringLiteral(" The default temp folder ") + defaultFolder +
           QStringLiteral(" is used instead.");
}
