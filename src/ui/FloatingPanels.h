#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

// A small framed panel with a caption and an optional bar, hidden until
// needed and kept centred over the views.
class FloatingPanel : public QFrame
{
    Q_OBJECT
public:
    FloatingPanel(QWidget *parent, const char *name, const char *labelName, const QString &caption,
                  const char *barName);

    // Centres the panel over its parent and shows it in front.
    void showCentred();
    void centre();

    QLabel *Label = nullptr;
    QProgressBar *Bar = nullptr; // null for a panel without a bar
};

// The three floating panels of the main window.
struct FloatingPanels {
    explicit FloatingPanels(QWidget *parent);
    void centreAll();

    FloatingPanel *CreateCMDPanel = nullptr; // while command lines are built
    FloatingPanel *MergePanel = nullptr;     // while merging
    FloatingPanel *WaitPanel = nullptr;      // on the CD tab, while the drive works
};
