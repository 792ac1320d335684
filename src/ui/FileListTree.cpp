#include "ui/FileListTree.h"

#include "intake/FileListColumns.h"
#include "intake/FileListModel.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace
{

// State image 4: the row being previewed.
constexpr int PlayingImage = 4;

QIcon stateIcon(int image)
{
    QStyle *style = QApplication::style();
    switch (image) {
    case int(EntryKind::Video):
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case int(EntryKind::AudioOnly):
        return style->standardIcon(QStyle::SP_MediaVolume);
    case int(EntryKind::CueTrack):
        return style->standardIcon(QStyle::SP_FileDialogListView);
    case PlayingImage:
        return style->standardIcon(QStyle::SP_MediaPlay);
    }
    return QIcon();
}

} // namespace

class FileListTree::Applying
{
public:
    explicit Applying(FileListTree &tree) : m_tree(tree) { ++m_tree.m_applying; }
    ~Applying()
    {
        if (--m_tree.m_applying == 0 &&
            std::exchange(m_tree.m_selectionChangedWhileApplying, false))
            Q_EMIT m_tree.selectionChanged();
    }
    Applying(const Applying &) = delete;
    Applying &operator=(const Applying &) = delete;

private:
    FileListTree &m_tree;
};

FileListTree::FileListTree(FileListModel &model, QTreeWidget &tree, QObject *parent)
    : QObject(parent), m_model(model), m_tree(tree)
{
    connect(&tree, &QTreeWidget::itemSelectionChanged, this,
            &FileListTree::onControlSelectionChanged);
    connect(&tree, &QTreeWidget::currentItemChanged, this,
            &FileListTree::onControlSelectionChanged);
    connect(&model, &FileListModel::rowsAppended, this, &FileListTree::onAppended);
    connect(&model, &FileListModel::rowsRemoved, this, &FileListTree::onRemoved);
    connect(&model, &FileListModel::rowsSwapped, this, &FileListTree::onSwapped);
    connect(&model, &FileListModel::rowsReordered, this, &FileListTree::rebuild);
    connect(&model, &FileListModel::cleared, this, &FileListTree::rebuild);
    connect(&model, &FileListModel::entryChanged, this, &FileListTree::onEntryChanged);
    connect(&model, &FileListModel::headerImagesChanged, this, &FileListTree::showHeaderImages);
    rebuild();
}

QTreeWidgetItem *FileListTree::makeItem(int row) const
{
    auto *item = new QTreeWidgetItem(m_model.item(row).ColumnTexts());
    for (int c = 1; c < FileListColumnCount; ++c)
        item->setTextAlignment(c, Qt::AlignCenter);
    SetStateImage(item, int(m_model.item(row).Kind));
    item->setData(ColBitrate, IndexRole, row);
    return item;
}

void FileListTree::SetStateImage(QTreeWidgetItem *item, int image)
{
    item->setIcon(ColFileName, stateIcon(image));
    item->setData(ColFileName, KindRole, image);
}

void FileListTree::onControlSelectionChanged()
{
    if (m_applying > 0)
        m_selectionChangedWhileApplying = true;
    else
        Q_EMIT selectionChanged();
}

bool FileListTree::inStep() const
{
    return m_applying == 0 && m_tree.topLevelItemCount() == m_model.count();
}

void FileListTree::onAppended(int first, int count)
{
    const Applying applying(*this);
    QList<QTreeWidgetItem *> items;
    items.reserve(count);
    for (int row = first; row < first + count; ++row)
        items.append(makeItem(row));
    m_tree.addTopLevelItems(items);
}

void FileListTree::onRemoved(const QList<int> &descending)
{
    const Applying applying(*this);
    if (m_model.isEmpty()) {
        m_tree.clear(); // every row went: in one step
        return;
    }
    for (int row : descending)
        delete m_tree.takeTopLevelItem(row);
    renumber(descending.isEmpty() ? 0 : descending.constLast());
}

void FileListTree::onSwapped(int upper, int lower)
{
    const Applying applying(*this);
    QTreeWidgetItem *item = m_tree.takeTopLevelItem(lower);
    m_tree.insertTopLevelItem(upper, item);
    renumber(upper);
}

void FileListTree::rebuild()
{
    const Applying applying(*this);
    m_tree.clear();
    onAppended(0, m_model.count());
    showHeaderImages();
}

void FileListTree::onEntryChanged(int row)
{
    QTreeWidgetItem *item = m_tree.topLevelItem(row);
    if (!item)
        return;
    const QStringList texts = m_model.item(row).ColumnTexts();
    for (int c = 0; c < texts.size(); ++c)
        item->setText(c, texts.at(c));
}

void FileListTree::showHeaderImages()
{
    QTreeWidgetItem *header = m_tree.headerItem();
    QStyle *style = QApplication::style();
    for (int c = 0; c < FileListColumnCount; ++c) {
        const int image = m_model.headerImage(c);
        header->setData(c, ImageRole, image);
        if (image < 0)
            header->setIcon(c, QIcon());
        else
            header->setIcon(
                c, style->standardIcon(image == 0 ? QStyle::SP_ArrowDown : QStyle::SP_ArrowUp));
    }
}

void FileListTree::renumber(int from)
{
    for (int row = std::max(from, 0); row < m_tree.topLevelItemCount(); ++row)
        m_tree.topLevelItem(row)->setData(ColBitrate, IndexRole, row);
}

QList<int> FileListTree::selectedRows() const
{
    QList<int> rows;
    if (!inStep())
        return rows;
    for (QTreeWidgetItem *item : m_tree.selectedItems())
        rows.append(m_tree.indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void FileListTree::selectRows(const QList<int> &rows)
{
    // One selection change for the whole new selection.
    const Applying applying(*this);
    m_tree.clearSelection();
    for (int row : rows) {
        if (QTreeWidgetItem *item = m_tree.topLevelItem(row))
            item->setSelected(true);
    }
    if (!rows.isEmpty()) {
        if (QTreeWidgetItem *first = m_tree.topLevelItem(rows.first()))
            m_tree.setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
    }
}

int FileListTree::focusedRow() const
{
    if (!inStep())
        return -1;
    QTreeWidgetItem *current = m_tree.currentItem();
    if (current && current->isSelected())
        return m_tree.indexOfTopLevelItem(current);
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}
