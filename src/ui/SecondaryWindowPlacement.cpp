#include "ui/SecondaryWindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {
const char *const PlacedProperty = "secondaryWindowPlaced";
const char *const OwnedProperty = "secondaryWindowOwned";
} // namespace

SecondaryWindowPlacement::SecondaryWindowPlacement(QWidget *mainWindow)
    : QObject(mainWindow), m_mainWindow(mainWindow)
{
    qApp->installEventFilter(this);
}

void SecondaryWindowPlacement::own(QWidget *window)
{
    window->setProperty(OwnedProperty, true);
}

bool SecondaryWindowPlacement::belongs(const QWidget *window) const
{
    if (window == m_mainWindow || !window->isWindow() || qobject_cast<const QDialog *>(window))
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    if (const QWidget *parent = window->parentWidget())
        return parent->window() == m_mainWindow;
    return window->property(OwnedProperty).toBool();
}

bool SecondaryWindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (belongs(window))
        place(window);
    return false;
}

void SecondaryWindowPlacement::place(QWidget *window) const
{
    // At every show: the main window's native window may be a new one since.
    if (QWindow *handle = window->windowHandle())
        handle->setTransientParent(m_mainWindow->windowHandle());
    if (window->property(PlacedProperty).toBool())
        return;
    window->setProperty(PlacedProperty, true);
    QRect frame = window->frameGeometry();
    frame.moveCenter(m_mainWindow->frameGeometry().center());
    window->move(frame.topLeft());
}
