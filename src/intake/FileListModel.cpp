#include "intake/FileListModel.h"

#include "app/PlatformActions.h"
#include "app/UserPrompt.h"
#include "intake/FileListColumns.h"

#include <QFileInfo>

#include <algorithm>

namespace
{

QList<int> sortedUnique(QList<int> rows, int count)
{
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [count](int r) { return r < 0 || r >= count; }),
        rows.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QString sortText(const FileListItem &item, int column)
{
    if (column == ColFileName)
        return item.Caption;
    return item.ColumnTexts().value(column);
}

} // namespace

FileListModel::FileListModel(QObject *parent) : QObject(parent) {}

void FileListModel::notifyEntryChanged(int row)
{
    if (row >= 0 && row < count())
        Q_EMIT entryChanged(row);
}

void FileListModel::share(QString &text)
{
    const auto found = m_commonTexts.constFind(text);
    if (found != m_commonTexts.constEnd())
        text = *found;
    else
        m_commonTexts.insert(text);
}

void FileListModel::shareCommonTexts(FileListItem &item)
{
    for (QString *text : {&item.BitRate, &item.SamplingRate, &item.Channels, &item.BitDepth})
        share(*text);
    FileListEntry &e = item.Entry;
    share(e.TrackId);
    share(e.TrackCodec);
    if (e.CodecList.size() == 1) {
        const auto found = m_singleCodecLists.constFind(e.CodecList.constFirst());
        if (found != m_singleCodecLists.constEnd())
            e.CodecList = *found;
        else
            m_singleCodecLists.insert(e.CodecList.constFirst(), e.CodecList);
    }
    TTagInfo &t = e.Tags;
    for (QString *text :
         {&t.Artist, &t.Genre, &t.TrackNumber, &t.Performer, &t.Date, &t.Composer, &t.Album,
          &t.ArtistSort, &t.AlbumSort, &t.ComposerSort, &t.AlbumArtistSort, &t.TotalTracks,
          &t.AlbumArtist, &t.DiscNumber, &t.TotalDiscs, &t.SourceKind, &t.AlbumComposer,
          &t.SafeArtist, &t.SafeAlbum, &t.ImageType, &t.Gains.AlbumGain, &t.Gains.AlbumPeak})
        share(*text);
}

void FileListModel::append(const QVector<FileListItem> &items)
{
    if (items.isEmpty())
        return;
    const int first = count();
    for (FileListItem item : items) {
        shareCommonTexts(item);
        m_items.append(std::move(item));
    }
    Q_EMIT rowsAppended(first, int(items.size()));
    Q_EMIT countChanged(count());
}

void FileListModel::remove(const QList<int> &rows)
{
    QList<int> descending = sortedUnique(rows, count());
    if (descending.isEmpty())
        return;
    std::reverse(descending.begin(), descending.end());
    for (int row : std::as_const(descending))
        m_items.removeAt(row);
    Q_EMIT rowsRemoved(descending);
    Q_EMIT countChanged(count());
}

void FileListModel::clear()
{
    m_items.clear();
    m_commonTexts.clear();
    m_singleCodecLists.clear();
    Q_EMIT cleared();
    Q_EMIT countChanged(0);
}

void FileListModel::swapRows(int upper, int lower)
{
    m_items.swapItemsAt(upper, lower);
    Q_EMIT rowsSwapped(upper, lower);
}

QList<int> FileListModel::moveUp(const QList<int> &selected)
{
    QList<int> moved;
    // The first place a selected row could stay blocked at: a selected row
    // there cannot move, and neither can one right under it.
    int blocked = 0;
    for (int row : sortedUnique(selected, count())) {
        if (row == blocked) {
            ++blocked;
            moved.append(row);
            continue;
        }
        swapRows(row - 1, row);
        moved.append(row - 1);
    }
    return moved;
}

QList<int> FileListModel::moveDown(const QList<int> &selected)
{
    QList<int> rows = sortedUnique(selected, count());
    QList<int> moved;
    int blocked = count() - 1;
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int row = *it;
        if (row == blocked) {
            --blocked;
            moved.prepend(row);
            continue;
        }
        swapRows(row, row + 1);
        moved.prepend(row + 1);
    }
    return moved;
}

bool FileListModel::sortByColumn(int column, int *trackedRow)
{
    if (m_items.isEmpty() || column < 0 || column >= FileListColumnCount)
        return false;
    if (column == m_sortColumn) {
        m_descending = !m_descending;
    } else {
        m_sortColumn = column;
        m_descending = false;
    }
    m_sortedOnce = true;

    QVector<int> order(count());
    for (int i = 0; i < count(); ++i)
        order[i] = i;
    QStringList keys;
    keys.reserve(count());
    for (const FileListItem &item : std::as_const(m_items))
        keys.append(sortText(item, column));
    const bool descending = m_descending;
    std::stable_sort(order.begin(), order.end(), [&keys, descending](int a, int b) {
        const int c = FileListCompareText(keys.at(a), keys.at(b));
        return descending ? c > 0 : c < 0;
    });

    QVector<FileListItem> sorted;
    sorted.reserve(count());
    int tracked = -1;
    for (int i = 0; i < order.size(); ++i) {
        sorted.append(std::move(m_items[order.at(i)]));
        if (trackedRow && order.at(i) == *trackedRow)
            tracked = i;
    }
    m_items = std::move(sorted);
    if (trackedRow && *trackedRow >= 0)
        *trackedRow = tracked;
    Q_EMIT rowsReordered();
    Q_EMIT headerImagesChanged();
    return true;
}

int FileListModel::headerImage(int column) const
{
    if (!m_sortedOnce || column != m_sortColumn)
        return -1;
    return m_descending ? 0 : 1;
}

QString FileListModel::countText() const
{
    return QString::number(count()) + QStringLiteral(" file(s)");
}

bool AskAndClearFileList(FileListModel &model, UserPrompt &prompt)
{
    if (model.isEmpty())
        return false;
    if (!prompt.askYesNo(QStringLiteral("Remove All"), QStringLiteral("Remove all from list?"),
                         UserPrompt::Icon::Question))
        return false;
    model.clear();
    return true;
}

bool OpenEntryDirectory(const FileListModel &model, int row, DesktopActions &desktop)
{
    if (row < 0 || row >= model.count())
        return false;
    const QString source = model.item(row).Entry.SourceFile;
    if (!QFileInfo(QFileInfo(source).absolutePath()).isDir())
        return false;
    desktop.showInFileManager(source);
    return true;
}
