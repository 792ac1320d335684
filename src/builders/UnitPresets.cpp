#include "builders/UnitPresets.h"

#include "builders/CodecList.h"
#include "builders/CodecSettings.h"
#include "common/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString GeneralSection = QStringLiteral("general");

// The option keys a preset carries per codec list index.
QStringList codecPresetKeys(int codecIndex)
{
    auto keys = [](std::initializer_list<const char *> names) {
        QStringList list;
        for (const char *name : names)
            list.append(QString::fromLatin1(name));
        return list;
    };
    switch (codecIndex) {
    case 0:
        return keys({"FDKProfile", "FDKBitrate", "FDKGapp", "FDKVBR", "DFKMethod"});
    case 5:
        return keys({"AftenEncode", "AftenQuality", "AftenBitrate"});
    case 6:
        return keys({"LAmeEncode", "LameVBR2", "LameBit", "LameQ", "LameTag", "LameQBar",
                     "lamechannel", "lamelabelwright"});
    case 7:
        return keys({"MPC"});
    case 8:
        return keys({"OggEncode", "OggQuality", "OggBitrate", "OggManaged", "OggMax", "OggMin",
                     "OggTag"});
    case 9:
        return keys({"OpusEnc", "OpusBitrate", "OpusQuality"});
    case 10:
        return keys({"WMAMethod", "WMABitrate"});
    case 13:
        return keys({"FlacComp"});
    case 15:
        return keys({"MAC"});
    default:
        return {};
    }
}

// The preset's fields of a codec: the settings fields of its keys, read from
// the preset's "general" section.
QVector<SettingsField<CodecSettings>> presetFields(int codecIndex)
{
    QVector<SettingsField<CodecSettings>> fields;
    for (const QString &key : PresetKeys(codecIndex)) {
        if (const SettingsField<CodecSettings> *field = CodecSettingsField(key)) {
            fields.append(*field);
            fields.last().section = GeneralSection;
        }
    }
    return fields;
}

} // namespace

TPreset TPreset::fromFile(const QString &path)
{
    TPreset preset;
    preset.path = path;
    preset.name = QFileInfo(path).completeBaseName();
    preset.codecIndex = IniFile(path).readInteger(GeneralSection, QStringLiteral("encoder"), -1);
    return preset;
}

QString PresetFolder(const QString &programDir)
{
    return programDir + QStringLiteral("/profiles/");
}

QVector<TPreset> LoadPresets(const QString &programDir)
{
    const QDir folder(PresetFolder(programDir));
    QVector<TPreset> presets;
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden | QDir::System,
                             QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files)
        presets.append(TPreset::fromFile(file.absoluteFilePath()));
    return presets;
}

QStringList PresetKeys(int codecIndex)
{
    return codecPresetKeys(codecIndex) +
           QStringList{QStringLiteral("Sample"), QStringLiteral("Channel"), QStringLiteral("Depth")};
}

int ApplyPreset(const TPreset &preset, CodecSettings &settings)
{
    const IniFile ini(preset.path);
    const QVector<SettingsField<CodecSettings>> fields = presetFields(preset.codecIndex);
    // A missing key takes the setting's default, except that a preset without
    // "Sample" resamples to 44100.
    CodecSettings read = ReadSettingsFields(ini, fields);
    if (!ini.hasKey(GeneralSection, QStringLiteral("Sample")))
        read.sampleRate = CodecLists::SampleRates().indexOf(QStringLiteral("44100"));
    for (const SettingsField<CodecSettings> &field : fields)
        std::visit([&](auto member) { settings.*member = read.*member; }, field.member);
    return preset.codecIndex >= 0 && preset.codecIndex < CodecListEntries().size()
               ? preset.codecIndex
               : -1;
}

QString PresetSearchMask(const QString &text)
{
    QString mask = QLatin1Char('*') + text + QLatin1Char('*');
    mask.replace(QLatin1Char(' '), QLatin1Char('*'));
    return mask;
}

bool WildcardMatches(const QString &name, const QString &mask)
{
    QString pattern;
    for (const QChar c : mask) {
        if (c == QLatin1Char('*'))
            pattern += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            pattern += QLatin1Char('.');
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    return re.match(name).hasMatch();
}

int FindPreset(const QVector<TPreset> &presets, const QString &text)
{
    const QString mask = PresetSearchMask(text);
    for (int i = 0; i < presets.size(); ++i) {
        if (WildcardMatches(presets.at(i).name, mask))
            return i;
    }
    return -1;
}

int PresetSearch::indexFor(const QVector<TPreset> &presets, const QString &text,
                           int currentIndex) const
{
    if (text.trimmed().isEmpty())
        return m_remembered;
    const int found = FindPreset(presets, text);
    return found >= 0 ? found : currentIndex;
}
