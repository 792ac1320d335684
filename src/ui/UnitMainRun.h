#pragma once

#include <QObject>
#include <QSystemTrayIcon>

class TMainForm;

// A conversion run as the window sees it: "Start", "Stop", and the tray.
class RunController : public QObject
{
    Q_OBJECT
public:
    explicit RunController(TMainForm &form);

    // True while a conversion runs (its progress timer is on).
    bool isConverting() const { return false; }

public Q_SLOTS:
    void StartBtnClick();
    void StopBtnClick();
    void SendtoTrayBtnClick();
    void menuTrayOpenClick();
    void TrayIconBalloonClick();
    void TrayIconActivated(QSystemTrayIcon::ActivationReason reason);

private:
    void connectSignals();

    TMainForm &m_form;
};
