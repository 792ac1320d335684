#include "intake/MergeTagValues.h"

#include "common/IniFile.h"

MergeTagValues ReadMergeTags(const IniFile &ini)
{
    return ReadSettingsFields(ini, MergeTagFields());
}

void WriteMergeTags(const MergeTagValues &values, IniFile &ini)
{
    WriteSettingsFields(ini, MergeTagFields(), values);
}
