#pragma once

#include <QObject>

#include <functional>

// Escape cancels the building of a run's jobs. The main window is disabled
// while the jobs are built, so no control of it can take the key: this
// filter watches the whole application while it is armed.
class BuildCancelKey : public QObject
{
    Q_OBJECT
public:
    explicit BuildCancelKey(std::function<void()> cancel, QObject *parent = nullptr);
    ~BuildCancelKey() override;

    void arm();
    void disarm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_cancel;
    bool m_armed = false;
};
