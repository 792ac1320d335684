#pragma once

#include <QString>
#include <QStringList>

struct AppFolders;

// What start-up found out about the settings folder before anything is read
// from it or written to it.
struct SettingsFolderCheck {
    // Where the log files go: the settings folder when a file can be made
    // there, else the first folder of the fall-backs where one can (the
    // settings folder again when none can: its writes fail quietly).
    QString logDir;
    // One text per problem, to be said once on the debug output and once in
    // the window: a settings file that is not read (not a regular file, too
    // large, unreadable) and a settings folder in which no file can be made.
    QStringList warnings;
};

// Creates the settings folder when it is missing (one level), checks that a
// file can be made in it and that settings.ini, custom.ini and pos.ini are
// usable where they exist. Nothing but regular files is opened.
SettingsFolderCheck CheckSettingsFolder(const AppFolders &folders, const QString &title);

// The folders the logs go to when the settings folder cannot take them, in
// order: the user's state folder + title, then the system temporary folder
// + title + "-logs". Each ends with "/".
QStringList FallbackLogFolders(const QString &title);

// Empty when a file can be made (and removed) in folder, which is created
// (with its parents) when missing; else the reason it cannot.
QString FolderWriteProblem(const QString &folder);
