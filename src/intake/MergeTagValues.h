#pragma once

#include "app/SettingsFields.h"

#include <QString>

class IniFile;

// The merge tag window (TMergeTagForm): the tags of the single output of
// "Merge Audio" and its artwork file. Stored in settings.ini, section
// "settings": the check box (key "mergetag") and beside it the typed texts.
// Every box starts empty; an empty box writes no tag.
struct MergeTagValues {
    bool useValues = false; // UseValuesBtn "Write these tags to merged file"
    QString title;          // TitleEdit
    QString artist;         // ArtistEdit
    QString album;          // AlbumEdit
    QString performer;      // PerformerEdit
    QString genre;          // GenreEdit
    QString date;           // DateEdit: a year, year-month or year-month-day
    QString artworkPath;    // ArtworkPathEdit
};

inline const QString MergeTagSection = QStringLiteral("settings");
inline const QString MergeTagKey = QStringLiteral("mergetag");

inline const QVector<SettingsField<MergeTagValues>> &MergeTagFields()
{
    using V = MergeTagValues;
    const QString s = MergeTagSection;
    static const QVector<SettingsField<V>> fields = {
        {s, MergeTagKey, &V::useValues},
        {s, QStringLiteral("mergetitle"), &V::title},
        {s, QStringLiteral("mergeartist"), &V::artist},
        {s, QStringLiteral("mergealbum"), &V::album},
        {s, QStringLiteral("mergeperformer"), &V::performer},
        {s, QStringLiteral("mergegenre"), &V::genre},
        {s, QStringLiteral("mergedate"), &V::date},
        {s, QStringLiteral("mergeartwork"), &V::artworkPath},
    };
    return fields;
}

MergeTagValues ReadMergeTags(const IniFile &ini);
void WriteMergeTags(const MergeTagValues &values, IniFile &ini);
