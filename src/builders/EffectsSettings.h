#pragma once

#include "app/SettingsFields.h"

#include <QString>
#include <QVector>

// The values of the effects window (TFiltersForm), stored in section "sox" of
// settings.ini. A default-constructed model is what the window shows when
// nothing is stored.
struct EffectsSettings {
    bool enabled = false;                       // EnableBtn
    bool volume = false;                        // VolumeBtn
    QString volumeText = QStringLiteral("100"); // VolumeEdit, integer percent
    bool normalize = false;                     // NormBtn
    bool multiThreaded = false;                 // ThreadBtn
    bool guard = true;                          // GuardBtn
    QString speedText = QStringLiteral("100");  // SpeedEdit, percent, three decimals

    static EffectsSettings readFrom(const IniFile &ini);
    void writeTo(IniFile &ini) const;

    // Whether a control of the window (by object name) is enabled: every
    // control but EnableBtn follows EnableBtn, and VolumeEdit also needs
    // VolumeBtn. Other names are always enabled.
    bool controlEnabled(const QString &objectName) const;
};

EffectsSettings LoadEffectsSettings(const QString &settingsFile);
bool SaveEffectsSettings(const QString &settingsFile, const EffectsSettings &settings);

// Where each value is stored (section "sox").
const QVector<SettingsField<EffectsSettings>> &EffectsSettingsFields();

// The texts of the window and of the main window's Filters button.
namespace EffectsTexts
{
inline const QString SpeedHint =
    QStringLiteral("200% will double the playback speed but halve the duration");
inline const QString EnabledHint = QStringLiteral("Audio Effects/Filters are enabled");
inline const QString DisabledHint = QStringLiteral("Audio Effects/Filters are disabled");
} // namespace EffectsTexts

// The control names and captions of the window, in its order.
struct EffectsControl {
    QString objectName;
    QString caption; // empty for the edits
};
const QVector<EffectsControl> &EffectsControls();

// The Filters button: image 0 and the "enabled" hint when effects are on,
// image 1 and the "disabled" hint when they are off.
int FiltersButtonImage(bool effectsEnabled);
QString FiltersButtonHint(bool effectsEnabled);
