#pragma once

#include <QObject>

class QWidget;

// The window flags of every secondary window: a dialog window (the X11
// platform marks only dialog-type windows transient for their parent, with
// WM_TRANSIENT_FOR, so only they stay above it) with the minimise and
// maximise buttons of a normal window.
inline constexpr Qt::WindowFlags SecondaryWindowFlags = Qt::Dialog | Qt::WindowMinMaxButtonsHint;

// Every secondary window of the main window (codec settings, effects, log,
// information, tag editors, trimmer, about, and each window added later)
// opens centred over the main window the first time it is shown, and is
// transient for it at every show, so the window manager keeps it above the
// main window (also when that one is "Always on top") and a window-modal one
// never hides behind the window it blocks. A window that has no parent (the
// ones shown while the main window is disabled: a disabled parent would
// disable them too) joins through own(). QDialogs centre themselves over
// their parent and are left alone.
class SecondaryWindowPlacement : public QObject
{
public:
    explicit SecondaryWindowPlacement(QWidget *mainWindow);

    // Marks a parentless window as belonging to the main window.
    static void own(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool belongs(const QWidget *window) const;
    void place(QWidget *window) const;

    QWidget *m_mainWindow;
};
