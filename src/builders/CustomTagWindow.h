#pragma once

#include "app/SettingsFields.h"
#include "builders/TagStage.h"

#include <QString>

class IniFile;

// The custom-tag window (TTagForm) as stored in settings.ini: its check box
// (section "settings", key "customtag") and beside it the texts typed into
// its boxes, so a restart and a batch run use what the user typed. Every box
// starts empty, the check box off.

inline const QString CustomTagSection = QStringLiteral("settings");
inline const QString CustomTagKey = QStringLiteral("customtag");

inline const QVector<SettingsField<CustomTagValues>> &CustomTagFields()
{
    using V = CustomTagValues;
    const QString s = CustomTagSection;
    static const QVector<SettingsField<V>> fields = {
        {s, CustomTagKey, &V::useValues},
        {s, QStringLiteral("customartist"), &V::artist},
        {s, QStringLiteral("customalbum"), &V::album},
        {s, QStringLiteral("customperformer"), &V::performer},
        {s, QStringLiteral("customgenre"), &V::genre},
        {s, QStringLiteral("customdate"), &V::date},
    };
    return fields;
}

CustomTagValues ReadCustomTags(const IniFile &ini);
void WriteCustomTags(const CustomTagValues &values, IniFile &ini);

// The window as output naming reads it: the texts and the performer, which
// only naming uses (as the artist's fallback).
struct NamingTagWindow {
    CustomTagValues values;
};
