/*
 * Keeps the effects window's values in step with the settings file and answers what its controls
 * and the Filters button show. One field table drives both reading and writing, so a value added
 * there is loaded and saved alike. Saving goes through an IniFile that is changed in memory and
 * then saved, and its result is passed back to the caller.
 */
#include "builders/EffectsSettings.h"

EffectsSettings EffectsSettings::readFrom(const IniFile &ini)
{
    return ReadSettingsFields(ini, EffectsSettingsFields());
}

void EffectsSettings::writeTo(IniFile &ini) const
{
    WriteSettingsFields(ini, EffectsSettingsFields(), *this);
}

bool EffectsSettings::controlEnabled(const QString &objectName) const
{
    if (objectName == QLatin1String("EnableBtn"))
        return true;
    if (objectName == QLatin1String("VolumeEdit"))
        return enabled && volume;
    // EnableBtn and VolumeEdit are also in this list, so their own rules have to be checked before
    // the loop; otherwise EnableBtn would be disabled with the effects and could not turn them on
    // again.
    for (const EffectsControl &control : EffectsControls()) {
        if (control.objectName == objectName)
            return enabled;
    }
    return true;
}

EffectsSettings LoadEffectsSettings(const QString &settingsFile)
{
    return EffectsSettings::readFrom(IniFile(settingsFile));
}

bool SaveEffectsSettings(const QString &settingsFile, const EffectsSettings &settings)
{
    // The file is opened first and only the fields of the table are written into it, before save
    // is called.
    IniFile ini(settingsFile);
    settings.writeTo(ini);
    return ini.save();
}

const QVector<SettingsField<EffectsSettings>> &EffectsSettingsFields()
{
    using E = EffectsSettings;
    const QString sox = QStringLiteral("sox");
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QVector<SettingsField<E>> fields = {
        {sox, QStringLiteral("Enable"), &E::enabled},
        {sox, QStringLiteral("Vol"), &E::volume},
        {sox, QStringLiteral("VolEdit2"), &E::volumeText},
        {sox, QStringLiteral("Norm"), &E::normalize},
        {sox, QStringLiteral("Thread"), &E::multiThreaded},
        {sox, QStringLiteral("guard"), &E::guard},
        {sox, QStringLiteral("speed"), &E::speedText},
    };
    return fields;
}

const QVector<EffectsControl> &EffectsControls()
{
    static const QVector<EffectsControl> controls = {
        {QStringLiteral("EnableBtn"), QStringLiteral("Enable")},
        {QStringLiteral("VolumeBtn"), QStringLiteral("Change Volume (%):")},
        {QStringLiteral("VolumeEdit"), QString()},
        {QStringLiteral("NormBtn"), QStringLiteral("Normalize")},
        {QStringLiteral("ThreadBtn"), QStringLiteral("Multithreaded")},
        {QStringLiteral("GuardBtn"), QStringLiteral("Guard against clipping")},
        {QStringLiteral("SpeedEdit"), QStringLiteral("Speed (%):")},
    };
    return controls;
}

int FiltersButtonImage(bool effectsEnabled)
{
    return effectsEnabled ? 0 : 1;
}

QString FiltersButtonHint(bool effectsEnabled)
{
    return effectsEnabled ? EffectsTexts::EnabledHint : EffectsTexts::DisabledHint;
}
