#pragma once

#include <QString>

// The folders the program works in. They are fixed once at start-up, from the
// application title and the executable's folder, and never change afterwards.
// Every folder but the program folder ends with "/".
struct AppFolders {
    QString programDir;         // the executable's folder, no trailing "/"
    QString settingsDir;        // settings.ini, pos.ini, custom.ini, the logs
    QString documentsOutputDir; // the default output folder
    QString defaultTempDir;     // the default of the temporary-folder setting

    // The folders for a title and a program folder (tests give a fake one).
    static AppFolders forTitle(const QString &title, const QString &programDir);
    // The folders of the running program (the executable's folder).
    static AppFolders forRunningProgram(const QString &title);

    QString settingsFile() const;  // settingsDir + "settings.ini"
    QString placementFile() const; // settingsDir + "pos.ini"
    QString customFile() const;    // settingsDir + "custom.ini"

    // Creates the settings folder when it is missing (one level only; a
    // failure is not reported, later writes simply fail).
    void createSettingsDir() const;
};

// The single definitions of the per-title folders, for the settings defaults.
QString SettingsFolder(const QString &title);
QString DocumentsOutputFolder(const QString &title);
// The system temporary folder + "/" + title + "-" + the user id + "/".
QString DefaultTempFolder(const QString &title);
// The default of earlier versions, shared by all users: the system temporary
// folder + "/" + title + "/". A stored value equal to it reads as the default.
QString SharedTempFolderOfOldVersions(const QString &title);
// The user's documents folder (default of the last folder used for adding).
QString UserDocumentsFolder();
