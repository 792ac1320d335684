#pragma once

#include "intake/FileListItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QVector>

class DesktopActions;
class UserPrompt;

// The source list: one item per source file or cue track, each holding its
// row texts and its hidden values together, and the list operations (sort by
// column, move up and down, remove, clear). Every change is announced by a
// signal after it is complete, so a view mirrors the list row for row.
class FileListModel : public QObject
{
    Q_OBJECT
public:
    explicit FileListModel(QObject *parent = nullptr);

    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const FileListItem &item(int row) const { return m_items.at(row); }
    const QVector<FileListItem> &items() const { return m_items; }

    // Hidden values for the stages that change an entry (stream choice,
    // trimmer, tag editors); call entryChanged(row) afterwards.
    FileListEntry &values(int row) { return m_items[row].Entry; }
    void notifyEntryChanged(int row);

    // Appends at the end, in the order given.
    void append(const QVector<FileListItem> &items);

    // Removes the given rows (any order, duplicates ignored) from the bottom up.
    void remove(const QList<int> &rows);
    void clear();

    // Move up: each selected row not at the top, nor under a selected row
    // that stays, goes one place up; Move down likewise from the bottom. The
    // rows that were selected, at their new places, come back in order.
    QList<int> moveUp(const QList<int> &selected);
    QList<int> moveDown(const QList<int> &selected);

    // A click on a column header: the column becomes the sort column (a
    // second click on the sort column reverses the direction, a new column
    // starts ascending) and the rows are sorted by it. Nothing happens while
    // the list is empty. `trackedRow` (the entry being previewed), when
    // given, follows its entry to its new place. False when nothing happened.
    bool sortByColumn(int column, int *trackedRow = nullptr);
    int sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_descending; }
    // The header image of a column: -1 none, 0 descending, 1 ascending.
    int headerImage(int column) const;

    // "<count> file(s)".
    QString countText() const;

Q_SIGNALS:
    void rowsAppended(int first, int count);
    // The rows removed, highest first; each index is that of the list before
    // any of them went.
    void rowsRemoved(const QList<int> &descending);
    void rowsSwapped(int upper, int lower);
    // The order of the rows changed as a whole (a sort).
    void rowsReordered();
    void cleared();
    void entryChanged(int row);
    void headerImagesChanged();
    void countChanged(int count);

private:
    void swapRows(int upper, int lower);
    // Makes the texts many rows hold alike (stream texts, codecs, artist,
    // album, genre, numbers) share one copy with the rows added before.
    void shareCommonTexts(FileListItem &item);
    void share(QString &text);

    QVector<FileListItem> m_items;
    QSet<QString> m_commonTexts;
    QHash<QString, QStringList> m_singleCodecLists;
    int m_sortColumn = 0;
    bool m_descending = false;
    bool m_sortedOnce = false;
};

// Remove All: only when the list has rows; asks "Remove all from list?"
// (title "Remove All") and clears on Yes. True when the list was cleared.
bool AskAndClearFileList(FileListModel &model, UserPrompt &prompt);

// Open Directory: shows the entry's source file in the file manager when its
// folder exists. False when nothing was shown.
bool OpenEntryDirectory(const FileListModel &model, int row, DesktopActions &desktop);
