#pragma once

#include <QString>
#include <QStringList>

class UserPrompt;

// The texts of the log window's pages that go into the support bundle.
struct LogBundlePages {
    QStringList main;
    QStringList deleted;
    QStringList commands;
    QStringList compression;
    QStringList merge;
};

// Where the bundle goes unless told otherwise: the user's desktop folder.
QString DefaultDesktopFolder();
// "logs.zip"
QString LogBundleFileName();

// Packs the logs into desktopFolder + "/logs.zip" (deflate): the "Main" page
// as title + ".txt", each existing slot log of the settings folder as
// "encoder<n>.txt", and the other pages as "deleted.txt", "cmd.txt",
// "comp.txt" and "merge.txt". The files are staged in a "bugs" folder on the
// desktop that is removed afterwards; when that folder cannot be created (it
// exists already, for one) nothing happens. Tells the user through prompt
// when the bundle exists. Returns true when it was created.
bool CreateLogBundle(const LogBundlePages &pages, const QString &settingsFolder,
                     const QString &desktopFolder, const QString &title, UserPrompt &prompt);
