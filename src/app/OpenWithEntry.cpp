#include "app/OpenWithEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>

namespace
{
// The audio and video types whose files the program adds (cue sheets too).
const char MimeTypes[] =
    "audio/mpeg;audio/mp4;audio/x-m4a;audio/aac;audio/x-aac;audio/flac;audio/x-flac;"
    "audio/ogg;audio/x-vorbis+ogg;audio/x-opus+ogg;audio/opus;audio/wav;audio/x-wav;"
    "audio/x-ms-wma;audio/x-ape;audio/x-wavpack;audio/x-musepack;audio/x-tta;audio/ac3;"
    "audio/x-aiff;audio/x-matroska;audio/webm;audio/x-dts;audio/vnd.dts;audio/x-mpegurl;"
    "video/mp4;video/x-matroska;video/webm;video/x-msvideo;video/quicktime;video/x-ms-wmv;"
    "video/x-flv;video/mpeg;video/mp2t;video/3gpp;video/ogg;application/x-cue;";

// A line value of the desktop entry format: backslashes and line breaks
// escaped (a title or path holds no other reserved characters there).
QString entryValue(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}
// The icon's place in the theme: <size>x<size>/apps/<name>.png, the size read
// from the picture; empty when it is no square picture.
QString ThemeIconPath(const QString &themeFolder, const QString &iconFile)
{
    const QSize size = QImageReader(iconFile).size();
    if (!size.isValid() || size.width() != size.height() || themeFolder.isEmpty())
        return QString();
    const QString side = QString::number(size.width());
    return themeFolder + QLatin1Char('/') + side + QLatin1Char('x') + side +
           QStringLiteral("/apps/") + ThemeIconName() + QStringLiteral(".png");
}

// Copies the icon into the theme (replacing an earlier copy). A failure
// leaves the entry without its picture, which file managers show with a
// generic one: it does not fail the registration.
void InstallThemeIcon(const QString &themeFolder, const QString &iconFile)
{
    const QString target = ThemeIconPath(themeFolder, iconFile);
    if (target.isEmpty() || !QDir().mkpath(QFileInfo(target).path()))
        return;
    QFile::remove(target);
    QFile::copy(iconFile, target);
}

} // namespace

QString ThemeIconName()
{
    return QStringLiteral("sonicmill");
}

QString InstalledEntryFileName()
{
    return QStringLiteral("sonicmill.desktop");
}

OpenWithPlaces UserOpenWithPlaces()
{
    OpenWithPlaces places;
    places.applicationsFolder = UserApplicationsFolder();
    places.iconThemeFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/icons/hicolor");
    places.installedEntry = QStandardPaths::locate(
        QStandardPaths::GenericDataLocation,
        QStringLiteral("applications/") + InstalledEntryFileName());
    return places;
}

QString UserApplicationsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications");
}

QString OpenWithEntryFile(const QString &applicationsFolder, const QString &title)
{
    QString name;
    for (const QChar c : title.toLower()) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            name += c;
    }
    if (name.isEmpty())
        name = QStringLiteral("sonicmill");
    return applicationsFolder + QLatin1Char('/') + name + QStringLiteral("-encode-with.desktop");
}

QString DesktopExecArgument(const QString &argument)
{
    // Inside double quotes, ", `, $ and \ take a backslash; "%" is doubled.
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString OpenWithEntryText(const QString &title, const QString &executable, const QString &icon)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + entryValue(QStringLiteral("Encode with ") + title) +
            QLatin1Char('\n');
    text += QStringLiteral("Comment=") +
            entryValue(QStringLiteral("Convert audio and video files with ") + title) +
            QLatin1Char('\n');
    if (!icon.isEmpty())
        text += QStringLiteral("Icon=") + entryValue(icon) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + entryValue(DesktopExecArgument(executable)) +
            QStringLiteral(" %F\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("NoDisplay=true\n");
    text += QStringLiteral("MimeType=") + QLatin1String(MimeTypes) + QLatin1Char('\n');
    return text;
}

int RegisterOpenWithEntry(const OpenWithPlaces &places, const QString &title,
                          const QString &executable, const QString &iconFile)
{
    const QString entry = OpenWithEntryFile(places.applicationsFolder, title);
    if (!places.installedEntry.isEmpty()) {
        // The icon an earlier registration copied stays: it is the same
        // picture under the same name, and an installation into the user's
        // own folders may have put its icons beside it.
        if (QFileInfo::exists(entry) && !QFile::remove(entry))
            return 3;
        return -1;
    }
    if (!QFileInfo(places.applicationsFolder).isDir() && !QDir().mkpath(places.applicationsFolder))
        return 0;
    QSaveFile file(entry);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    if (!iconFile.isEmpty())
        InstallThemeIcon(places.iconThemeFolder, iconFile);
    const QByteArray bytes = OpenWithEntryText(title, executable, ThemeIconName()).toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return 2;
    }
    return file.commit() ? -1 : 3;
}

int UnregisterOpenWithEntry(const OpenWithPlaces &places, const QString &title,
                            const QString &iconFile)
{
    if (!QFileInfo(places.applicationsFolder).isDir())
        return 0;
    const QString entry = OpenWithEntryFile(places.applicationsFolder, title);
    if (!QFileInfo::exists(entry))
        return 1;
    if (!QFile::remove(entry))
        return 2;
    const QString icon = ThemeIconPath(places.iconThemeFolder, iconFile);
    if (!icon.isEmpty())
        QFile::remove(icon);
    return -1;
}
