#include "ui/WindowPlacement.h"

#include "common/IniFile.h"

#include <QRect>
#include <QWidget>

namespace {
const QString Section = QStringLiteral("General");
const QString StoragePath = QStringLiteral("FormStore");

QString key(const char *name)
{
    return StoragePath + QLatin1Char('.') + QLatin1String(name);
}
} // namespace

namespace WindowPlacement {

void restore(QWidget *window, const QString &placementFile)
{
    const IniFile ini(placementFile);
    const int width = ini.readInteger(Section, key("Width"), 0);
    const int height = ini.readInteger(Section, key("Height"), 0);
    if (width <= 0 || height <= 0)
        return;
    const int left = ini.readInteger(Section, key("Left"), window->x());
    const int top = ini.readInteger(Section, key("Top"), window->y());
    window->setGeometry(QRect(left, top, width, height));
    if (ini.readBool(Section, key("Maximized"), false))
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void save(const QWidget *window, const QString &placementFile)
{
    IniFile ini(placementFile);
    const QRect normal = window->normalGeometry().isValid() ? window->normalGeometry()
                                                            : window->geometry();
    ini.writeInteger(Section, key("Left"), normal.x());
    ini.writeInteger(Section, key("Top"), normal.y());
    ini.writeInteger(Section, key("Width"), normal.width());
    ini.writeInteger(Section, key("Height"), normal.height());
    ini.writeBool(Section, key("Maximized"), window->isMaximized());
    ini.save();
}

} // namespace WindowPlacement
