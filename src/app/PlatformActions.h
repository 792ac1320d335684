#pragma once

#include <QString>
#include <QUrl>

// Power actions after a run (systemd-logind over D-Bus in the program; tests
// use a recorder and never power anything off).
class PowerActions
{
public:
    virtual ~PowerActions() = default;
    virtual bool powerOff() = 0;
    virtual bool reboot() = 0;
    virtual bool logOff() = 0;
};

// Desktop services: opening folders, files and links, showing a file in the
// file manager, playing a short sound.
class DesktopActions
{
public:
    virtual ~DesktopActions() = default;
    virtual void openUrl(const QUrl &url) = 0;
    virtual void openFolder(const QString &folder) = 0;
    virtual void showInFileManager(const QString &file) = 0;
    virtual void playSound(const QString &wavFile) = 0;
};
