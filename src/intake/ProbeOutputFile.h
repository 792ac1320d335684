#pragma once

#include <QString>
#include <QStringList>

// Replaces folder + "/" + fileName with the captured lines (UTF-8, LF). The
// file is left on disk for a look after the run; parsing never depends on it.
void SaveProbeOutput(const QString &folder, const QString &fileName, const QStringList &lines);
