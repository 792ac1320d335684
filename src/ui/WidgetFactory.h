#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QWidget;
class QIcon;

// Small builders for the controls of the program's windows. Every control
// gets its role name as objectName, so that code and tests find it by name.
namespace Widgets {

// A tool-bar button with its caption under the picture and a hint.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &caption,
                        const QString &hint, const QIcon &icon);
QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption,
                        const QString &hint = QString());
// A drop-down list that accepts only its own items.
QComboBox *comboBox(QWidget *parent, const char *name, const QStringList &items = {});
QLabel *label(QWidget *parent, const char *name, const QString &text);

struct Column {
    QString caption;
    int width;
    bool centred;
};
// A report-view list: row select, columns with captions, widths and alignment.
QTreeWidget *reportList(QWidget *parent, const char *name, const QList<Column> &columns);

} // namespace Widgets
