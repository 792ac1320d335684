#pragma once

#include <QByteArray>
#include <QString>

// Writes a scratch file a tool of this run reads later (a job's tag file or
// rename list), replacing any file of that name. The tool that reads it is
// started only after its job is built, so it finds the whole file; when the
// file cannot be written whole it is removed, so no tool reads a part of it.
// No sync to disk: the file lives only for the run and is read back through
// the same system's cache. On failure error (when given) holds the system's
// reason.
bool WriteScratchFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
