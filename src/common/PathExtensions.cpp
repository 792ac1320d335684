#include "common/PathExtensions.h"

// Where the extension begins, or -1.
static int extensionStart(const QString &path)
{
    const int nameStart = int(path.lastIndexOf(QLatin1Char('/'))) + 1;
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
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

QString CompanionPath(const QString &outputPath, const QString &companionExtension)
{
    return ReplaceExtension(outputPath, companionExtension);
}

QString WithoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}
