#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Escape cancels the building of a run's jobs. The main window is disabled
// while the jobs are built, so no control of it can take the key: this
// filter watches the whole application while it is armed, and takes the
// key unless another window (a log window, a dialog) is the active one.
class BuildCancelKey : public QObject
{
    Q_OBJECT
public:
    BuildCancelKey(std::function<void()> cancel, QWidget *mainWindow, QObject *parent = nullptr);
    ~BuildCancelKey() override;

    void arm();
    void disarm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_cancel;
    QWidget *m_mainWindow = nullptr;
    bool m_armed = false;
};
