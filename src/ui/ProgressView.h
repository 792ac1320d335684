#pragma once

#include "engine/SettingsSummary.h"

#include <QVector>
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
    // Rebuilds the "Encoding settings summary" tree (expanded nodes as the
    // tree says) and selects its first node.
    void showSummary(const QVector<SummaryNode> &tree);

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
