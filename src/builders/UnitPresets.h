#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

struct CodecSettings;

// One read-only preset: "<program folder>/profiles/<name>.ini". Its section
// "general" names the codec ("encoder", a codec list index) and holds that
// codec's options and the decoder options.
class TPreset
{
public:
    int codecIndex = -1; // "encoder"; -1 when missing
    QString path;        // full path of the file
    QString name;        // the file name without folder and extension

    static TPreset fromFile(const QString &path);
};

// The preset folder of a program folder, with a trailing "/".
QString PresetFolder(const QString &programDir);

// Every "*.ini" of the preset folder, in name order; a missing folder gives
// an empty list.
QVector<TPreset> LoadPresets(const QString &programDir);

// The keys a preset may set for a codec list index: the codec's keys (none
// for a codec that presets do not configure) followed by "Sample",
// "Channel" and "Depth".
QStringList PresetKeys(int codecIndex);

// Reads the preset's keys into the model. A missing key sets the key's
// default ("Sample" defaults to "44100" in a preset); keys of other codecs
// are left as they are. Returns the preset's codec list index (-1: no codec).
int ApplyPreset(const TPreset &preset, CodecSettings &settings);

// Searching preset names: "*" + text + "*" with every blank replaced by "*",
// matched like a file-name wildcard ("*" any run, "?" one character),
// letter case ignored.
QString PresetSearchMask(const QString &text);
bool WildcardMatches(const QString &name, const QString &mask);
// The first preset whose name matches the search text, or -1.
int FindPreset(const QVector<TPreset> &presets, const QString &text);

// The search box: entering it remembers the selected preset; every change of
// its text gives the preset to select and apply.
class PresetSearch
{
public:
    void enter(int currentIndex) { m_remembered = currentIndex; }
    int remembered() const { return m_remembered; }
    // Empty (trimmed) text gives the remembered preset; otherwise the first
    // match, or currentIndex when nothing matches.
    int indexFor(const QVector<TPreset> &presets, const QString &text, int currentIndex) const;

private:
    int m_remembered = -1;
};
