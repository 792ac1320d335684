#pragma once

#include <QIcon>
#include <QObject>

class ProgressListModel;
class QTreeWidget;

// Keeps a report list (the progress view's ProgressList) row for row equal
// to a run's progress list: captions, statuses and state images. The newest
// row is scrolled into sight once per pass of the event loop, not at every
// insert: each scroll lays out the whole list, and a run adds a row per stage.
class ProgressListMirror : public QObject
{
    Q_OBJECT
public:
    ProgressListMirror(ProgressListModel &model, QTreeWidget &list, QObject *parent = nullptr);

    // The picture of a state image index: 0 running, 2 done, 3 error.
    static QIcon StateImageIcon(int stateImage);

private:
    void rebuild();
    void insertRows(int first, int last);
    void updateRows(int first, int last);
    void scrollToNewest();

    ProgressListModel &m_model;
    QTreeWidget &m_list;
    bool m_scrollPending = false;
};
