#include "app/VersionReport.h"

#include "app/ToolTable.h"
#include "app/UpdateCheck.h"

#include <QFile>
#include <QSet>

namespace {

QString VersionOf(const QVector<QPair<QString, QString>> &components, const QString &name)
{
    for (const auto &row : components) {
        if (row.first == name)
            return row.second;
    }
    return QStringLiteral("(not in components list)");
}

} // namespace

QStringList VersionReportLines(const QVector<QPair<QString, QString>> &components,
                               const ToolTable &tools)
{
    QStringList lines{QStringLiteral("SonicMill ") + QStringLiteral(SONICMILL_VERSION),
                      QStringLiteral("Qt ") + QString::fromLatin1(qVersion())
                          + QStringLiteral(" (built with ") + QStringLiteral(QT_VERSION_STR)
                          + QLatin1Char(')')};
    QSet<QString> toolNames;
    for (const ToolSpec &spec : ToolSpecs())
        toolNames.insert(spec.fileName());
    for (const auto &row : components) {
        if (!toolNames.contains(row.first))
            lines.append(row.first + QLatin1Char(' ') + row.second);
    }
    lines.append(QString());
    lines.append(QStringLiteral("Tools:"));
    for (const ToolSpec &spec : ToolSpecs()) {
        const QString path = tools.path(spec.role);
        lines.append(spec.fileName() + QStringLiteral(": ")
                     + (path.isEmpty() ? QStringLiteral("not found") : path) + QStringLiteral(" | ")
                     + VersionOf(components, spec.fileName()));
    }
    return lines;
}

QStringList VersionReportLines(const QString &programDir, const ToolTable &tools)
{
    QFile file(programDir + QStringLiteral("/components.txt"));
    QVector<QPair<QString, QString>> components;
    if (file.open(QIODevice::ReadOnly))
        components = ParseComponentLines(QString::fromUtf8(file.read(16 * 1024 * 1024)));
    return VersionReportLines(components, tools);
}
