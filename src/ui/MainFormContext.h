#pragma once

#include "app/AppFolders.h"
#include "app/Branding.h"

#include <QStringList>

#include <functional>

class DesktopActions;
class LogWriter;
class PowerActions;
class QWidget;
class UserPrompt;
struct GeneralSettings;

// What the main window is given when it is created: the branding values, the
// folders, the command-line paths and the services through which it asks the
// user and the desktop. The program passes the real ones; tests pass recorders
// and temporary folders.
struct MainFormContext {
    Branding branding;
    AppFolders folders;
    QStringList commandLinePaths; // added to the file list when the window is shown
    QString toolSearchPath;       // the PATH the tools are looked up on
    // Problems start-up found before the window (settings files that are
    // not read, a settings folder that cannot be written): each is said in
    // a "Warning" box once the window is shown.
    QStringList startupWarnings;

    UserPrompt *prompt = nullptr;
    DesktopActions *desktop = nullptr;
    PowerActions *power = nullptr;
    LogWriter *log = nullptr;
    // The program-wide settings; the settings window edits the same model.
    GeneralSettings *general = nullptr;

    // Ends the event loop at once, without closing any window.
    std::function<void()> endApplication;
    // The folder dialog: returns the chosen folder, or an empty string when
    // cancelled. start is empty when the dialog opens at its default place.
    std::function<QString(QWidget *parent, const QString &start)> chooseFolder;
};
