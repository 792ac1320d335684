#include "ui/UnitMainRun.h"

#include "ui/BottomControls.h"
#include "ui/MainMenus.h"
#include "ui/ProgressView.h"
#include "ui/UnitMain.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QToolButton>

RunController::RunController(TMainForm &form) : QObject(&form), m_form(form)
{
    connectSignals();
}

void RunController::connectSignals()
{
    connect(m_form.bottom()->StartBtn, &QPushButton::clicked, this, &RunController::StartBtnClick);
    connect(m_form.progressView()->StopBtn, &QToolButton::clicked, this,
            &RunController::StopBtnClick);
    connect(m_form.progressView()->SendtoTrayBtn, &QToolButton::clicked, this,
            &RunController::SendtoTrayBtnClick);
    connect(m_form.menus()->menuTrayOpen, &QAction::triggered, this,
            &RunController::menuTrayOpenClick);
    if (QSystemTrayIcon *tray = m_form.trayIcon()) {
        connect(tray, &QSystemTrayIcon::messageClicked, this, &RunController::TrayIconBalloonClick);
        connect(tray, &QSystemTrayIcon::activated, this, &RunController::TrayIconActivated);
    }
}

// Runs come with the scheduler.
void RunController::StartBtnClick() {}
void RunController::StopBtnClick() {}

void RunController::SendtoTrayBtnClick()
{
    // Without a tray the window stays: it could not be brought back.
    QSystemTrayIcon *tray = m_form.trayIcon();
    if (!tray)
        return;
    tray->show();
    m_form.hide();
}

void RunController::menuTrayOpenClick()
{
    m_form.BringToFront();
}

void RunController::TrayIconBalloonClick()
{
    // A balloon disappears when clicked; nothing else happens.
}

void RunController::TrayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::DoubleClick)
        return;
    if (m_form.isVisible() && !m_form.isMinimized())
        m_form.showMinimized();
    else
        m_form.BringToFront();
}
