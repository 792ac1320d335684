#include "builders/ExistingFileIndex.h"

#include <QFileInfo>

// Where the extension begins, or -1.
static int extensionStart(const QString &path)
{
    const int nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= nameStart ? dot : -1;
}

// Any entry, a folder or a dangling link too.
static bool entryExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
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
        return entryExists(candidate);
    });
}

QStringList CompanionExtensions(const QString &outputExtension)
{
    if (outputExtension.compare(QLatin1String(".wv"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral(".wvc")};
    return {};
}

QString CompanionPath(const QString &outputPath, const QString &companionExtension)
{
    return ReplaceExtension(outputPath, companionExtension);
}

QString ExistingOutputName(const QString &path, const QStringList &companionExtensions)
{
    if (entryExists(path))
        return path;
    for (const QString &extension : companionExtensions) {
        const QString companion = CompanionPath(path, extension);
        if (entryExists(companion))
            return companion;
    }
    return QString();
}
