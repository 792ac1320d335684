/*
 * Keeps the outermost folders among the sources and looks up which of them holds a given path. The
 * list and the lookup share one prefix test on cleaned paths, so "of" cleans its roots and
 * "holding" cleans its argument. Because nested folders are dropped, at most one kept folder can
 * match a source.
 */
#include "builders/GivenFolders.h"

#include "builders/OutputNaming.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

bool isInside(const QString &folder, const QString &root)
{
    if (folder == root)
        return true;
    // The added "/" keeps "/music2" from counting as inside "/music"; the root "/" already ends in
    // one.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return folder.startsWith(prefix);
}

QString distinctName(const QString &name, const QSet<QString> &taken)
{
    if (!taken.contains(name))
        return name;
    for (int n = 2;; ++n) {
        const QString candidate = name + QLatin1Char('_') + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

} // namespace

GivenFolders GivenFolders::of(const QStringList &sources)
{
    GivenFolders given;
    given.mirrored = true;
    QStringList roots;
    for (const QString &source : sources) {
        if (QFileInfo(source).isDir())
            roots.append(QDir::cleanPath(source));
    }
    QSet<QString> taken;
    for (const QString &root : roots) {
        bool nested = false;
        // Equal paths are excluded here, or a folder given twice would drop both copies; the
        // repeat check below keeps the first.
        for (const QString &other : roots)
            nested = nested || (other != root && isInside(root, other));
        bool repeated = false;
        for (const GivenFolder &folder : given.folders)
            repeated = repeated || folder.path == root;
        if (nested || repeated)
            continue;
        // Names are made distinct as the output folder will spell them.
        const QString name =
            distinctName(StripInvalidNameChars(QFileInfo(root).fileName()), taken);
        taken.insert(name);
        given.folders.append({root, name});
    }
    return given;
}

const GivenFolder *GivenFolders::holding(const QString &sourceFolder) const
{
    const QString folder = QDir::cleanPath(sourceFolder);
    for (const GivenFolder &given : folders) {
        if (isInside(folder, given.path))
            return &given;
    }
    return nullptr;
}
