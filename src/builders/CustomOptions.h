#pragma once

#include <QString>
#include <QStringList>

// The custom-options text of every codec, in codec-list order, as typed into
// the codec settings window's "Custom options:" edit. Stored in "custom.ini",
// section "cmd", one key per codec ("fdk", "ffmpegaac", ..., "wav").
class CustomOptions
{
public:
    CustomOptions();

    // The text of a codec list index; empty for an index outside the list.
    QString text(int codecIndex) const;
    void setText(int codecIndex, const QString &text);

    // A missing file or key reads as empty.
    static CustomOptions load(const QString &customFile);
    // Writes all 21 keys; false when the file cannot be written.
    bool save(const QString &customFile) const;

    static QString section() { return QStringLiteral("cmd"); }

private:
    QStringList m_texts;
};
