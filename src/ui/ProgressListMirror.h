#pragma once

#include <QIcon>
#include <QObject>

class ProgressListModel;
class QTreeWidget;

// Keeps a report list (the progress view's ProgressList) row for row equal
// to a run's progress list: captions, statuses and state images.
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

    ProgressListModel &m_model;
    QTreeWidget &m_list;
};
