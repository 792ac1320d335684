#include "app/MainSettings.h"

MainSettings MainSettings::readFrom(const IniFile &ini)
{
    return ReadSettingsFields(ini, MainSettingsFields());
}

void MainSettings::writeTo(IniFile &ini) const
{
    WriteSettingsFields(ini, MainSettingsFields(), *this);
}

MainSettings LoadMainSettings(const QString &settingsFile)
{
    return MainSettings::readFrom(IniFile(settingsFile));
}

bool SaveMainSettings(const QString &settingsFile, const MainSettings &settings)
{
    IniFile ini(settingsFile);
    settings.writeTo(ini);
    return ini.save();
}

namespace MainSettingsLists
{

const QStringList &AudioMethods()
{
    static const QStringList items = {QStringLiteral("Encode Audio"), QStringLiteral("Copy Audio"),
                                      QStringLiteral("Merge Audio")};
    return items;
}

const QStringList &EncodeModes()
{
    static const QStringList items = {QStringLiteral("Presets"), QStringLiteral("Codecs")};
    return items;
}

} // namespace MainSettingsLists
