#include "app/GeneralSettings.h"

#include <QDir>
#include <QtGlobal>

int DefaultProcessIndex(int cpuCount)
{
    return qBound(0, cpuCount - 1, GeneralSettingsLists::ProcessCountMax - 1);
}

GeneralSettings GeneralSettings::readFrom(const IniFile &ini)
{
    GeneralSettings settings = ReadSettingsFields(ini, GeneralSettingsFields());
    // The earlier default, one folder for every user of the machine, was
    // never the user's choice: the private default takes its place.
    const QString shared = SharedTempFolderOfOldVersions(ApplicationTitle());
    if (QDir::cleanPath(settings.tempFolder) == QDir::cleanPath(shared))
        settings.tempFolder = DefaultTempFolder(ApplicationTitle());
    return settings;
}

void GeneralSettings::writeTo(IniFile &ini) const
{
    WriteSettingsFields(ini, GeneralSettingsFields(), *this);
}

GeneralSettings LoadGeneralSettings(const QString &settingsFile)
{
    return GeneralSettings::readFrom(IniFile(settingsFile));
}

bool SaveGeneralSettings(const QString &settingsFile, const GeneralSettings &settings)
{
    IniFile ini(settingsFile);
    settings.writeTo(ini);
    return ini.save();
}

namespace GeneralSettingsLists
{

const QStringList &PostEncodeActions()
{
    static const QStringList items = {
        QStringLiteral("Do nothing"),         QStringLiteral("Close"),
        QStringLiteral("Open output folder"), QStringLiteral("Shutdown PC"),
        QStringLiteral("Restart PC"),         QStringLiteral("Log Off")};
    return items;
}

const QStringList &AacExtensions()
{
    static const QStringList items = {QStringLiteral("M4A"), QStringLiteral("M4B"),
                                      QStringLiteral("AAC"), QStringLiteral("MP4"),
                                      QStringLiteral("M4R")};
    return items;
}

const QStringList &FolderStructures()
{
    static const QStringList items = {
        QStringLiteral("Full folder tree"), QStringLiteral("Only one parent folder"),
        QStringLiteral("Custom folder tree"), QStringLiteral("Custom folder depth")};
    return items;
}

const QStringList &ExistingFileActions()
{
    static const QStringList items = {QStringLiteral("Add index to new files"),
                                      QStringLiteral("Skip it"), QStringLiteral("Overwrite it")};
    return items;
}

const QStringList &ArtworkModes()
{
    static const QStringList items = {QStringLiteral("Extract artwork to output folder"),
                                      QStringLiteral("Embed artwork to output file")};
    return items;
}

const QStringList &ArtworkPriorities()
{
    static const QStringList items = {QStringLiteral("Embedded artwork first"),
                                      QStringLiteral("External artwork first")};
    return items;
}

const QStringList &FileLengthFilters()
{
    static const QStringList items = {QStringLiteral("Add all files"),
                                      QStringLiteral("Don't add files longer than:"),
                                      QStringLiteral("Don't add files shorter than:")};
    return items;
}

const QStringList &SettingsPages()
{
    static const QStringList items = {
        QStringLiteral("General"),         QStringLiteral("Encoding"),
        QStringLiteral("Artwork && Tags"), QStringLiteral("ReplayGain"),
        QStringLiteral("File Adding"),     QStringLiteral("CD Ripper"),
        QStringLiteral("Interface")};
    return items;
}

const QStringList &DiscLookups()
{
    static const QStringList items = {QStringLiteral("MusicBrainz, then CDDB"),
                                      QStringLiteral("MusicBrainz"), QStringLiteral("CDDB")};
    return items;
}

} // namespace GeneralSettingsLists
