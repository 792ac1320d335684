#include "engine/SlotStarter.h"

#include "engine/UnitEncoder.h"

SlotStarter::SlotStarter(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SlotStarter::startNext);
}

void SlotStarter::start(const QList<TEncoder *> &slots)
{
    cancel();
    for (TEncoder *slot : slots)
        m_waiting.append(slot);
    if (!m_spread) {
        while (pending())
            startNext();
        return;
    }
    startNext();
    if (pending())
        m_timer.start();
}

void SlotStarter::cancel()
{
    m_timer.stop();
    m_waiting.clear();
}

void SlotStarter::startNext()
{
    if (m_waiting.isEmpty()) {
        m_timer.stop();
        return;
    }
    const QPointer<TEncoder> slot = m_waiting.takeFirst();
    if (m_waiting.isEmpty())
        m_timer.stop();
    if (slot)
        slot->StartFirst();
}
