#include "ui/ProgressListMirror.h"

#include "engine/ProgressListModel.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QStyle>
#include <QTreeWidget>

namespace
{
QIcon loadStateImageIcon(QStyle *style, int stateImage)
{
    switch (stateImage) {
    case ProgressListModel::ImageRunning:
        return style->standardIcon(QStyle::SP_MediaPlay);
    case ProgressListModel::ImageDone:
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    case ProgressListModel::ImageError:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    default:
        return style->standardIcon(QStyle::SP_MediaPause);
    }
}
} // namespace

// The style's icons are read from image files at every request; a run asks
// for one at every stage's start and end, so each is loaded once per style.
QIcon ProgressListMirror::StateImageIcon(int stateImage)
{
    static QPointer<QStyle> loadedFor;
    static QHash<int, QIcon> icons;
    QStyle *style = QApplication::style();
    if (loadedFor != style) {
        icons.clear();
        loadedFor = style;
    }
    auto found = icons.constFind(stateImage);
    if (found == icons.constEnd())
        found = icons.insert(stateImage, loadStateImageIcon(style, stateImage));
    return found.value();
}

ProgressListMirror::ProgressListMirror(ProgressListModel &model, QTreeWidget &list, QObject *parent)
    : QObject(parent), m_model(model), m_list(list)
{
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { insertRows(first, last); });
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                updateRows(from.row(), to.row());
            });
    connect(&model, &QAbstractItemModel::modelReset, this, &ProgressListMirror::rebuild);
    connect(&model, &QAbstractItemModel::layoutChanged, this, &ProgressListMirror::rebuild);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &ProgressListMirror::rebuild);
    rebuild();
}

void ProgressListMirror::rebuild()
{
    m_list.clear();
    if (m_model.rowCount() > 0)
        insertRows(0, m_model.rowCount() - 1);
}

void ProgressListMirror::insertRows(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        auto *item = new QTreeWidgetItem;
        item->setTextAlignment(ProgressListModel::StatusColumn, Qt::AlignCenter);
        m_list.insertTopLevelItem(row, item);
    }
    updateRows(first, last);
    // The newest stage stays in sight.
    if (!m_scrollPending) {
        m_scrollPending = true;
        QMetaObject::invokeMethod(this, &ProgressListMirror::scrollToNewest, Qt::QueuedConnection);
    }
}

void ProgressListMirror::scrollToNewest()
{
    m_scrollPending = false;
    if (QTreeWidgetItem *item = m_list.topLevelItem(m_list.topLevelItemCount() - 1))
        m_list.scrollToItem(item);
}

void ProgressListMirror::updateRows(int first, int last)
{
    for (int row = qMax(0, first); row <= last; ++row) {
        QTreeWidgetItem *item = m_list.topLevelItem(row);
        if (!item)
            continue;
        item->setText(ProgressListModel::FileColumn, m_model.caption(row));
        item->setText(ProgressListModel::StatusColumn, m_model.status(row));
        const int image = m_model.stateImage(row);
        if (item->data(ProgressListModel::FileColumn, ProgressListModel::StateImageRole) != image) {
            item->setData(ProgressListModel::FileColumn, ProgressListModel::StateImageRole, image);
            item->setIcon(ProgressListModel::FileColumn, StateImageIcon(image));
        }
    }
}
