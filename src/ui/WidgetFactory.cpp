#include "ui/WidgetFactory.h"

#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace Widgets {

QToolButton *toolButton(QWidget *parent, const char *name, const QString &caption,
                        const QString &hint, const QIcon &icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    return button;
}

QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption,
                        const QString &hint)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    return button;
}

QComboBox *comboBox(QWidget *parent, const char *name, const QStringList &items)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    return box;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

QTreeWidget *reportList(QWidget *parent, const char *name, const QList<Column> &columns)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setColumnCount(int(columns.size()));
    auto *header = list->headerItem();
    for (int i = 0; i < columns.size(); ++i) {
        header->setText(i, columns.at(i).caption);
        header->setTextAlignment(i, columns.at(i).centred ? Qt::AlignCenter
                                                          : Qt::AlignLeft | Qt::AlignVCenter);
        list->setColumnWidth(i, columns.at(i).width);
    }
    list->header()->setStretchLastSection(false);
    return list;
}

} // namespace Widgets
