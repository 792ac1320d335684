#include "ui/BuildCancelKey.h"

#include <QCoreApplication>
#include <QKeyEvent>

BuildCancelKey::BuildCancelKey(std::function<void()> cancel, QObject *parent)
    : QObject(parent), m_cancel(std::move(cancel))
{
}

BuildCancelKey::~BuildCancelKey()
{
    disarm();
}

void BuildCancelKey::arm()
{
    if (m_armed)
        return;
    m_armed = true;
    QCoreApplication::instance()->installEventFilter(this);
}

void BuildCancelKey::disarm()
{
    if (!m_armed)
        return;
    m_armed = false;
    QCoreApplication::instance()->removeEventFilter(this);
}

bool BuildCancelKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        if (m_cancel)
            m_cancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
