#pragma once

#include <QString>

// "Encode with " + title in the file managers' "Open With": a desktop entry in
// the user's applications folder that takes the chosen files (%F) and names
// the audio and video types the program accepts.
//
// An installed program (cmake --install, the .deb) has its desktop entry
// "sonicmill.desktop" in share/applications, which names those types already:
// file managers list it in "Open With". Registering then writes nothing (a
// second entry would be a second row for the same program) and removes an
// entry an earlier registration wrote; it does not make the program the
// default for those types, which would take the files away from the user's
// player. A program run from its build tree or a copied folder has no
// installed entry: registering writes its own, and puts the program folder's
// icon into the user's icon theme so that the entry names it by theme name.

// Where a registration goes, and what the installation already provides.
struct OpenWithPlaces {
    QString applicationsFolder; // the user's, ~/.local/share/applications
    QString iconThemeFolder;    // the user's, ~/.local/share/icons/hicolor
    QString installedEntry;     // the installed "sonicmill.desktop"; empty: none
};

// The name of the program's icon in the icon theme, and of its installed
// desktop entry ("sonicmill", "sonicmill.desktop").
QString ThemeIconName();
QString InstalledEntryFileName();

// The user's folders, and the installed entry found in the XDG data folders
// (the user's own and the system's).
OpenWithPlaces UserOpenWithPlaces();
// The user's applications folder (~/.local/share/applications).
QString UserApplicationsFolder();
// The entry's file in an applications folder.
QString OpenWithEntryFile(const QString &applicationsFolder, const QString &title);
// The entry's text for a title, the executable and its icon's theme name.
QString OpenWithEntryText(const QString &title, const QString &executable, const QString &icon);

// Registers: nothing to write when the installation has its entry (an entry
// of an earlier registration is removed); otherwise writes the entry and
// copies iconFile (the program folder's icon; empty: none) into the icon
// theme. -1 on success; otherwise the step that failed: 0 the applications
// folder cannot be made, 1 the entry cannot be opened for writing, 2 it
// cannot be written, 3 it cannot be put in place (or the earlier one cannot
// be removed).
int RegisterOpenWithEntry(const OpenWithPlaces &places, const QString &title,
                          const QString &executable, const QString &iconFile);
// Removes the entry and the copy of iconFile a registration put into the
// theme. -1 on success; 0 no applications folder, 1 no entry, 2 the entry
// cannot be removed.
int UnregisterOpenWithEntry(const OpenWithPlaces &places, const QString &title,
                            const QString &iconFile);

// A value for an Exec line: the argument in double quotes with the reserved
// characters escaped, as the desktop entry format reads it.
QString DesktopExecArgument(const QString &argument);
