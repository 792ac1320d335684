#include "builders/GuidNames.h"

#include <QUuid>

namespace {

QString newGuidName()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QString NewTemporaryWav(const QString &tempFolder)
{
    return tempFolder + QLatin1Char('/') + newGuidName() + QStringLiteral(".wav");
}

QString NewIntermediateOutputPath(const QString &folder, const QString &extension)
{
    return withoutTrailingSlashes(folder) + QLatin1Char('/') + newGuidName() + extension;
}
