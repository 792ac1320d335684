#include "builders/CustomTagWindow.h"

#include "common/IniFile.h"

CustomTagValues ReadCustomTags(const IniFile &ini)
{
    return ReadSettingsFields(ini, CustomTagFields());
}

void WriteCustomTags(const CustomTagValues &values, IniFile &ini)
{
    WriteSettingsFields(ini, CustomTagFields(), values);
}
