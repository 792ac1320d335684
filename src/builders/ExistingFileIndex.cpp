#include "builders/ExistingFileIndex.h"

#include <QFileInfo>

// Where the extension begins, or -1.
static int extensionStart(const QString &path)
{
    const int nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= nameStart ? dot : -1;
}

QString FileExtension(const QString &path)
{
    const int start = extensionStart(path);
    return start < 0 ? QString() : path.mid(start);
}

QString ReplaceExtension(const QString &path, const QString &newExtension)
{
    const int start = extensionStart(path);
    return (start < 0 ? path : path.left(start)) + newExtension;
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
