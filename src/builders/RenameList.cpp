#include "builders/RenameList.h"

#include <QFile>
#include <QStringList>

namespace
{

const char kBom[] = "\xEF\xBB\xBF";
const QLatin1String kLineEnd("\r\n");

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

bool RenameListText(const RenameList &list, QString *text, QString *error)
{
    for (const QString *path : {&list.intermediatePath, &list.finalPath}) {
        if (path->isEmpty()) {
            *error = QStringLiteral("A path of the rename list is empty.");
            return false;
        }
        if (hasLineBreak(*path)) {
            *error = QStringLiteral("The path holds a line break and cannot be renamed: ") + *path;
            return false;
        }
    }
    *text = QString::number(static_cast<int>(list.mode)) + kLineEnd + list.intermediatePath +
            kLineEnd + list.finalPath + kLineEnd;
    return true;
}

bool ParseRenameList(const QString &text, RenameList *list, QString *error)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    while (lines.size() > 3 && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.size() != 3) {
        *error = QStringLiteral("The rename list must have three lines (mode, intermediate "
                                "path, final path).");
        return false;
    }
    const QString mode = lines.at(0).trimmed();
    if (mode != QLatin1String("1") && mode != QLatin1String("2") && mode != QLatin1String("3")) {
        *error = QStringLiteral("The rename list's mode must be 1, 2 or 3, not \"") + mode +
                 QStringLiteral("\".");
        return false;
    }
    if (lines.at(1).isEmpty() || lines.at(2).isEmpty()) {
        *error = QStringLiteral("A path of the rename list is empty.");
        return false;
    }
    list->mode = static_cast<ExistingFileMode>(mode.toInt());
    list->intermediatePath = lines.at(1);
    list->finalPath = lines.at(2);
    return true;
}

bool ReadRenameList(const QString &listPath, RenameList *list, QString *error)
{
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read the rename list ") + listPath + QStringLiteral(": ") +
                 file.errorString();
        return false;
    }
    QByteArray data = file.readAll();
    if (data.startsWith(kBom))
        data.remove(0, 3);
    return ParseRenameList(QString::fromUtf8(data), list, error);
}
