#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class QTreeWidget;

// The view in front during a conversion (ProgressPanel): its tool bar, the
// per-stage progress list, the settings summary, the clock, the post-encode
// action and the total progress.
class ProgressView : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressView(QWidget *parent = nullptr);

    // The first column takes the list's client width less the second
    // column's width less 20.
    void fitColumns();

    QToolButton *OpenOut2Btn = nullptr;
    QToolButton *SendtoTrayBtn = nullptr;
    QToolButton *StopBtn = nullptr;
    QTreeWidget *ProgressList = nullptr;
    QTreeWidget *SummaryView = nullptr;
    QLineEdit *TimeEdit = nullptr;
    QComboBox *PostEncodeList = nullptr;
    QProgressBar *TotalProgressBar = nullptr;
    QLabel *TotalProgressLabel = nullptr;

private:
    QWidget *buildToolBar();
    QWidget *buildBottomRow();
};
