#pragma once

#include <QByteArray>
#include <QString>

// Writes a scratch file a tool of this run reads later (a job's tag file or
// rename list): the bytes go to a file beside it, which then takes the
// name, so a reader finds either the whole file or none (any file of that name
// before is replaced at once). No sync to disk: the file lives only for the
// run and is read back through the same system's cache. On failure the name
// is left as it was and error (when given) holds the system's reason.
bool WriteScratchFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
