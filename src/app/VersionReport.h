#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class ToolTable;

// The "versions.txt" of the log bundle: the program's version, the Qt it runs
// with, the libraries of the components list, then one line per tool role:
// its file name, the path found at start-up (or "not found") and the version
// the components list gives for it.
QStringList VersionReportLines(const QVector<QPair<QString, QString>> &components,
                               const ToolTable &tools);

// The same with the components list read from programDir + "/components.txt".
QStringList VersionReportLines(const QString &programDir, const ToolTable &tools);
