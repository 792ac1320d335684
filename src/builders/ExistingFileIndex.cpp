/*
 * Decides whether an output name is taken and finds a free one. A path counts as taken when the
 * path itself or one of its companions exists. The overloads that take exists() hold the logic,
 * and the others pass them the file system test, so a caller can answer for names it has already
 * claimed.
 */
#include "builders/ExistingFileIndex.h"

#include <QFileInfo>

bool OutputNameExists(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so isSymLink() is needed to count
    // such a name as taken.
    return info.exists() || info.isSymLink();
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
    // ++n runs before the call, so the first index is 1.
    while (exists(attempt))
        attempt = IndexedAttempt(attempt, ++n, extension);
    return attempt;
}

QString FirstFreeIndexedPath(const QString &path, const QString &extension)
{
    return FirstFreeIndexedPath(path, extension, [](const QString &candidate) {
        return OutputNameExists(candidate);
    });
}

QStringList CompanionExtensions(const QString &outputExtension)
{
    if (outputExtension.compare(QLatin1String(".wv"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral(".wvc")};
    return {};
}

QString ExistingOutputName(const QString &path, const QStringList &companionExtensions,
                           const std::function<bool(const QString &)> &exists)
{
    if (exists(path))
        return path;
    for (const QString &extension : companionExtensions) {
        const QString companion = CompanionPath(path, extension);
        if (exists(companion))
            return companion;
    }
    return QString();
}

QString ExistingOutputName(const QString &path, const QStringList &companionExtensions)
{
    return ExistingOutputName(path, companionExtensions, OutputNameExists);
}
