#include "ui/BuildCancelKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

BuildCancelKey::BuildCancelKey(std::function<void()> cancel, QWidget *mainWindow, QObject *parent)
    : QObject(parent), m_cancel(std::move(cancel)), m_mainWindow(mainWindow)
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
    if (event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
        return QObject::eventFilter(watched, event);
    // Escape in another window (a log window, a dialog) is that window's.
    const QWidget *active = QApplication::activeWindow();
    if (QApplication::activeModalWidget() ||
        (active && m_mainWindow && active != m_mainWindow->window()))
        return QObject::eventFilter(watched, event);
    if (m_cancel)
        m_cancel();
    return true;
}
