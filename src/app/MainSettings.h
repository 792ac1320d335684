#pragma once

#include "app/AppFolders.h"
#include "app/GeneralSettings.h"
#include "app/SettingsFields.h"
#include "common/Debug.h"
#include "common/UnitCommonTypes.h"

#include <QString>
#include <QStringList>

#include <climits>

// The main window's stored values in settings.ini, with their defaults. A
// default-constructed model is what the window shows when nothing is stored
// (the folders follow the application title).
struct MainSettings {
    QString outputFolder = DocumentsOutputFolder(ApplicationTitle()); // DirectoryEdit
    int codecIndex = etLAME;                                          // AudioCodecList
    int audioMethod = 0;                        // AudioMethodList, "Encode Audio"
    bool sameAsSource = false;                  // SameAsSourceBtn
    QString lastFolder = UserDocumentsFolder(); // last folder used for adding files
    int postEncodeAction = 0;                   // PostEncodeList, "Do nothing"
    int volume = 50;                            // VolumeBar
    int presetIndex = 0;                        // ProfilesList
    int encodeModePage = 0;                     // EncodeModePages; ModeSelectionList follows it
    bool alwaysOnTop = false;                   // read only here, written with the general settings
    bool showExtraColumns = true;               // read only here, written with the general settings

    static MainSettings readFrom(const IniFile &ini);
    void writeTo(IniFile &ini) const;
};

// LoadSettings and SaveSettings on the settings file; the other sections and
// keys of the file stay as they are.
MainSettings LoadMainSettings(const QString &settingsFile);
bool SaveMainSettings(const QString &settingsFile, const MainSettings &settings);

namespace MainSettingsLists
{
const QStringList &AudioMethods(); // "Encode Audio", "Copy Audio", "Merge Audio"
const QStringList &EncodeModes();  // "Presets", "Codecs"
constexpr int VolumeMax = 100;
} // namespace MainSettingsLists

// Where each value is stored. Note the three spellings: "Settings" and
// "settings" name one section, "seetings" is a section of its own.
inline const QVector<SettingsField<MainSettings>> &MainSettingsFields()
{
    using M = MainSettings;
    using F = SettingsField<M>;
    namespace L = MainSettingsLists;
    const QString S = QStringLiteral("Settings");
    const QString s = QStringLiteral("settings");
    const QString ee = QStringLiteral("seetings");
    static const QVector<F> fields = {
        {S, QStringLiteral("OutDir"), &M::outputFolder},
        {S, QStringLiteral("Codec"), &M::codecIndex, 0, CodecCount - 1},
        {S, QStringLiteral("AudioMethod"), &M::audioMethod, 0, int(L::AudioMethods().size()) - 1},
        {S, QStringLiteral("SameAsSource"), &M::sameAsSource},
        {S, QStringLiteral("LastDir"), &M::lastFolder},
        {S, QStringLiteral("Post"), &M::postEncodeAction, 0,
         int(GeneralSettingsLists::PostEncodeActions().size()) - 1},
        {s, QStringLiteral("volume"), &M::volume, 0, L::VolumeMax},
        {s, QStringLiteral("profile2"), &M::presetIndex, 0, INT_MAX},
        {ee, QStringLiteral("modesliderindex"), &M::encodeModePage, 0,
         int(L::EncodeModes().size()) - 1},
        {s, QStringLiteral("ontop"), &M::alwaysOnTop, 0, -1, false},
        {s, QStringLiteral("extracol"), &M::showExtraColumns, 0, -1, false},
    };
    return fields;
}
