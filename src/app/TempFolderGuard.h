#pragma once

#include <QString>
#include <QStringList>

// The temporary folder holds the program's scratch files. The program
// cleans only what it made there (its work folders and GUID-named files),
// yet a folder that is, holds or lies inside a folder with the user's files
// or the program's own still is no place for them: such a folder is refused
// wherever the value comes from (the settings file, the folder dialog, a
// run's start, batch mode). So is a folder the user does not own, or a
// symbolic link: whoever controls it controls the run's files.
struct TempFolderSurroundings {
    QString programDir;
    QString settingsDir;
    QString homeDir;             // the user's home folder
    QString outputFolder;        // empty when unknown or "Same as source"
    QStringList sourceFolders;   // the folders of the sources of a run

    // The fixed folders of the running program: program, settings, home.
    static TempFolderSurroundings forProgram(const QString &programDir,
                                             const QString &settingsDir);
    // The same and a run's: its output folder (empty with "Same as source")
    // and the folders of its sources.
    static TempFolderSurroundings forRun(const QString &programDir, const QString &settingsDir,
                                         const QString &outputFolder, const QStringList &sources);
    // Adds the folder of each path (a file's folder, a folder itself).
    void addSourcesOf(const QStringList &paths);
};

// Empty when the folder may be the temporary folder; otherwise the message
// that says why not: TempFolderPlacementRefusal, then
// TempFolderOwnershipRefusal.
QString TempFolderRefusal(const QString &folder, const TempFolderSurroundings &around);

// The folder's place: an empty text (it names the working folder), the root,
// the program folder (title + "'s program folder"), or a folder that is,
// holds or lies inside the home, settings, output or a source folder.
QString TempFolderPlacementRefusal(const QString &folder, const TempFolderSurroundings &around);

// An existing folder must be a real folder (not a symbolic link, not a file)
// owned by the user the program runs as. A folder that does not exist yet
// passes: the program makes it private.
QString TempFolderOwnershipRefusal(const QString &folder);

// A stored temporary folder refused for its place gives way to the default
// one: the message to say once, or empty when the stored folder stays (it is
// fine, or it is the default, which has nowhere to fall back to; nothing of
// the user's there is cleaned, and Start says why it cannot be used).
QString TempFolderFallback(const QString &stored, const TempFolderSurroundings &around,
                           const QString &defaultFolder);

// Said once when a stored temporary folder is refused and the default one
// is used in its place.
QString TempFolderFallbackMessage(const QString &stored, const QString &refusal,
                                  const QString &defaultFolder);

// The path a folder text names, for comparisons: absolute, clean, with links
// resolved where the folder exists; no trailing "/" except for the root.
QString ComparableFolder(const QString &folder);
