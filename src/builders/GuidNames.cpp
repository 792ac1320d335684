/*
 * Builds file paths around a fresh GUID, so that two calls do not name the same file even with the
 * same folder and extension.
 */
#include "builders/GuidNames.h"
#include "common/PathExtensions.h"

#include <QUuid>

namespace {

QString newGuidName()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

} // namespace

QString NewTemporaryWav(const QString &tempFolder)
{
    return tempFolder + QLatin1Char('/') + newGuidName() + QStringLiteral(".wav");
}

QString NewIntermediateOutputPath(const QString &folder, const QString &extension)
{
    return WithoutTrailingSlashes(folder) + QLatin1Char('/') + newGuidName() + extension;
}
