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
    // The settings files to enclose ("settings.ini", "custom.ini",
    // "pos.ini"), full paths; missing ones are left out.
    QStringList settingsFiles;
    // The versions report ("versions.txt"); left out when empty.
    QStringList versions;
};

// The settings keys whose values are personal (the e-mail address sent to
// the CD database); the bundle's copy of a settings file shows them as
// "key=(removed)".
QStringList PrivateSettingKeys();

// A settings file's text with the values of the private keys replaced.
QByteArray MaskPrivateSettings(const QByteArray &text);

// Where the bundle goes unless told otherwise: the user's desktop folder.
QString DefaultDesktopFolder();
// "logs.zip"
QString LogBundleFileName();

// Packs the logs into desktopFolder + "/logs.zip" (deflate): the "Main" page
// as title + ".txt", each existing slot log of the settings folder as
// "encoder<n>.txt", and the other pages as "deleted.txt", "cmd.txt",
// "comp.txt" and "merge.txt"; then the previous start's logs of the
// settings folder under their own names ("log_main.previous.txt", ...), the
// settings files (private values masked) and "versions.txt". Only regular
// files are read: a FIFO or a device among them is skipped. The files are staged in a "bugs" folder on the
// desktop that is removed afterwards; when that folder cannot be created (it
// exists already, for one) nothing happens. Tells the user through prompt
// when the bundle exists. Returns true when it was created.
bool CreateLogBundle(const LogBundlePages &pages, const QString &settingsFolder,
                     const QString &desktopFolder, const QString &title, UserPrompt &prompt);
