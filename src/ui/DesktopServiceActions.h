#pragma once

#include "app/PlatformActions.h"

#include <functional>

// Opens folders, files and links with the desktop's default applications
// and shows files in the desktop's file manager (freedesktop FileManager1
// over the session bus, falling back to opening the file's folder).
class DesktopServiceActions : public DesktopActions
{
public:
    // How a short sound is played; the player installs its back end here.
    // Without one, sounds are skipped.
    using SoundPlayer = std::function<void(const QString &wavFile)>;
    void setSoundPlayer(SoundPlayer player) { m_soundPlayer = std::move(player); }

    void openUrl(const QUrl &url) override;
    void openFolder(const QString &folder) override;
    void showInFileManager(const QString &file) override;
    void playSound(const QString &wavFile) override;

private:
    SoundPlayer m_soundPlayer;
};

// The freedesktop ShowItems call on the session bus; false when there is no
// session bus or no file manager answers.
bool ShowItemsInFileManager(const QString &file);
