#pragma once

#include <QString>

struct Branding;
class DesktopActions;
class LogWriter;
class ToolTable;
class UserPrompt;

// The start-up steps that need no window, in the order the window calls them.
// A step that finds a fatal fault shows its message and records that the
// application must end; the remaining steps still run, then the program ends.
struct StartupStatus {
    bool endRequested = false;
};

// Reads program folder + "/brandfile.dll" and sets the application title from
// "Name". When the file cannot be opened, a "Fatal Error" names the file and
// the end is requested.
bool LoadBrandingAtStart(const QString &programDir, UserPrompt &prompt, Branding *branding,
                         StartupStatus &status);

// The tool check: one "Error" per missing tool, in table order.
void CheckToolsAtStart(const ToolTable &tools, UserPrompt &prompt, StartupStatus &status);

// Deletes program folder + "/selfupdate" (an updater left by an update);
// "Can't delete selfupdate." when that fails, and start-up goes on.
void DeleteSelfUpdate(const QString &programDir, UserPrompt &prompt);

// Opens program folder + "/sidestart" with the desktop when it is there.
void OpenSideStart(const QString &programDir, DesktopActions &desktop);

// Creates the temporary folder when it is missing (one level, mode 0700, never
// through a symbolic link); the default folder is made private (0700) when
// the user owns it. When it still does not exist, logs "Cannot find temp
// folder: " + folder on the main log. True when the folder exists afterwards
// (its owner is not checked here: TempFolderOwnershipRefusal).
bool PrepareTempFolder(const QString &tempFolder, LogWriter &log);

// Shows the warning about a missing temporary folder when it does not exist,
// or the reason a folder is refused when it is a symbolic link or not the
// user's own (TempFolderOwnershipRefusal). True when the warning was shown:
// the window then disables itself and opens
// the settings window on its first page.
bool WarnIfTempFolderMissing(const QString &tempFolder, UserPrompt &prompt);
