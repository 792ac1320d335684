#include "builders/CustomOptions.h"

#include "builders/CodecList.h"
#include "common/IniFile.h"

CustomOptions::CustomOptions()
{
    for (int i = 0; i < CodecListEntries().size(); ++i)
        m_texts.append(QString());
}

QString CustomOptions::text(int codecIndex) const
{
    return codecIndex >= 0 && codecIndex < m_texts.size() ? m_texts.at(codecIndex) : QString();
}

void CustomOptions::setText(int codecIndex, const QString &text)
{
    if (codecIndex >= 0 && codecIndex < m_texts.size())
        m_texts[codecIndex] = text;
}

CustomOptions CustomOptions::load(const QString &customFile)
{
    const IniFile ini(customFile);
    CustomOptions options;
    const QVector<CodecListEntry> &entries = CodecListEntries();
    for (int i = 0; i < entries.size(); ++i)
        options.m_texts[i] = ini.readString(section(), entries.at(i).customKey);
    return options;
}

bool CustomOptions::save(const QString &customFile) const
{
    IniFile ini(customFile);
    const QVector<CodecListEntry> &entries = CodecListEntries();
    for (int i = 0; i < entries.size(); ++i)
        ini.writeString(section(), entries.at(i).customKey, m_texts.at(i));
    return ini.save();
}
