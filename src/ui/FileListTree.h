#pragma once

#include <QList>
#include <QObject>

class FileListModel;
class QTreeWidget;
class QTreeWidgetItem;

// Keeps a report-view list row for row with the source list: every model
// change is applied to the widget's items at the same indexes. Each row
// carries its entry's index (in the Bitrate column, renumbered after every
// change) and its kind; the header shows the sort image.
//
// A model change reaches the control row by row (removing 100 rows takes 100
// rows out of the widget, each one moving its selection and current row);
// while it does, the control holds rows the list has already lost. So the
// selection signal is held back until the whole change is in the control,
// then given once, and the row queries answer no row while the two differ.
class FileListTree : public QObject
{
    Q_OBJECT
public:
    FileListTree(FileListModel &model, QTreeWidget &tree, QObject *parent = nullptr);

    // Item data roles a test or a view may read.
    static constexpr int IndexRole = Qt::UserRole + 1; // on ColBitrate
    static constexpr int KindRole = Qt::UserRole + 2;  // on the first column
    static constexpr int ImageRole = Qt::UserRole + 3; // on header sections

    // Gives a row a state image: 0 video, 1 audio only, 2 cue track (its
    // kind), 4 being previewed. KindRole holds the image shown.
    static void SetStateImage(QTreeWidgetItem *item, int image);

    // The selected rows, top first.
    QList<int> selectedRows() const;
    // Selects exactly these rows and makes the first of them current.
    void selectRows(const QList<int> &rows);
    // The current row when it is selected, else the first selected; -1 when none.
    int focusedRow() const;
    // True when the control has exactly the list's rows (not so while a
    // model change is being applied to it).
    bool inStep() const;

Q_SIGNALS:
    // The selected rows or the current row changed (a click, a key, a
    // model change); the control and the list are in step when it comes.
    void selectionChanged();

private:
    // Holds back selectionChanged while a model change is applied.
    class Applying;
    void onControlSelectionChanged();

    QTreeWidgetItem *makeItem(int row) const;
    void onAppended(int first, int count);
    void onRemoved(const QList<int> &descending);
    void onSwapped(int upper, int lower);
    void rebuild();
    void onEntryChanged(int row);
    void showHeaderImages();
    void renumber(int from = 0);

    FileListModel &m_model;
    QTreeWidget &m_tree;
    int m_applying = 0;
    bool m_selectionChangedWhileApplying = false;
};
