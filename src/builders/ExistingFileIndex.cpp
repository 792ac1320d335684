#include "builders/ExistingFileIndex.h"

#include <QFileInfo>

QString ReplaceExtension(const QString &path, const QString &newExtension)
{
    const int nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart)
        return path + newExtension;
    return path.left(dot) + newExtension;
}

QString IndexedAttempt(const QString &previousAttempt, int n, const QString &extension)
{
    return ReplaceExtension(previousAttempt, QLatin1Char('_') + QString::number(n) + extension);
}

QString FirstFreeIndexedPath(const QString &path, const QString &extension,
                             const std::function<bool(const QString &)> &exists)
{
    QString attempt = path;
    int n = 0;
    while (exists(attempt))
        attempt = IndexedAttempt(attempt, ++n, extension);
    return attempt;
}

QString FirstFreeIndexedPath(const QString &path, const QString &extension)
{
    return FirstFreeIndexedPath(path, extension, [](const QString &candidate) {
        const QFileInfo info(candidate);
        return info.exists() || info.isSymLink();
    });
}
