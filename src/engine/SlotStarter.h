#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class TEncoder;

// Starts the first stages of a run's worker slots. Starting a tool holds the
// calling thread until the new process runs its program, which on a machine
// busy with other tools takes milliseconds each; sixteen slots started in one
// go froze the window for a large part of a second. Spread, the slots start
// one per pass of the event loop, in slot order; otherwise all at once (the
// batch mode, which has no window to keep responsive).
class SlotStarter : public QObject
{
    Q_OBJECT
public:
    explicit SlotStarter(QObject *parent = nullptr);

    void setSpread(bool spread) { m_spread = spread; }
    bool spread() const { return m_spread; }

    // Starts the slots' first stages: the first slot now, the others now too
    // or, when spread, one per pass of the event loop.
    void start(const QList<TEncoder *> &slots);
    // Slots not started yet never are (the run stopped or was reset).
    void cancel();
    // Slots still waiting for their start.
    bool pending() const { return !m_waiting.isEmpty(); }

private:
    void startNext();

    QList<QPointer<TEncoder>> m_waiting;
    QTimer m_timer;
    bool m_spread = false;
};
