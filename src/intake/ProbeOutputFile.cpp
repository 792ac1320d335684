/*
 * Writes the lines to a QSaveFile, whose content takes the final name at commit().
 */
#include "intake/ProbeOutputFile.h"

#include <QDir>
#include <QSaveFile>

void SaveProbeOutput(const QString &folder, const QString &fileName, const QStringList &lines)
{
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    const QString path = QDir(folder).filePath(fileName);
    // With the old file removed first, a failed open leaves no earlier lines behind.
    QFile::remove(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const QString &line : lines) {
        file.write(line.toUtf8());
        file.write("\n");
    }
    file.commit();
}
