#pragma once

#include <QString>

class IniFile;

// The values of the custom-tag window (TTagForm). Only the check box is
// stored (section "settings", key "customtag"); the texts live as long as the
// program runs and start as the window shows them.
struct CustomTagValues {
    bool useValues = false;                  // UseValuesBtn
    QString artist = QStringLiteral(" ");    // ArtistEdit
    QString album = QStringLiteral(" ");     // AlbumEdit
    QString performer = QStringLiteral(" "); // PerformerEdit
    QString genre = QStringLiteral(" ");     // GenreEdit
    QString date = QStringLiteral("2014");   // DateEdit, digits only

    // Reads and writes the check box only; the texts keep their values.
    void readFrom(const IniFile &ini);
    void writeTo(IniFile &ini) const;
};

inline const QString CustomTagSection = QStringLiteral("settings");
inline const QString CustomTagKey = QStringLiteral("customtag");
