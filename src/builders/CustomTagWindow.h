#pragma once

#include "builders/TagStage.h"

#include <QString>

class IniFile;

// The custom-tag window (TTagForm) beyond the four values the tag stage
// reads (CustomTagValues): the texts it starts with, its performer box and
// its stored check box (section "settings", key "customtag"; the texts live
// only as long as the program runs).

inline const QString CustomTagSection = QStringLiteral("settings");
inline const QString CustomTagKey = QStringLiteral("customtag");

// What the window shows when created: every box a single blank, the date
// 2014, the check box off.
CustomTagValues CustomTagWindowDefaults();
inline const QString CustomPerformerDefault = QStringLiteral(" ");

// The check box only; the texts keep their values.
void ReadCustomTagUse(CustomTagValues &values, const IniFile &ini);
void WriteCustomTagUse(const CustomTagValues &values, IniFile &ini);

// The window as output naming reads it: the four values, and the performer,
// which only naming uses (as the artist's fallback).
struct NamingTagWindow {
    CustomTagValues values = CustomTagWindowDefaults();
    QString performer = CustomPerformerDefault; // PerformerEdit
};
