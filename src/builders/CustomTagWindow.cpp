#include "builders/CustomTagWindow.h"

#include "common/IniFile.h"

CustomTagValues CustomTagWindowDefaults()
{
    CustomTagValues values;
    values.useValues = false;
    values.artist = QStringLiteral(" ");
    values.album = QStringLiteral(" ");
    values.genre = QStringLiteral(" ");
    values.date = QStringLiteral("2014");
    return values;
}

void ReadCustomTagUse(CustomTagValues &values, const IniFile &ini)
{
    values.useValues = ini.readBool(CustomTagSection, CustomTagKey, false);
}

void WriteCustomTagUse(const CustomTagValues &values, IniFile &ini)
{
    ini.writeBool(CustomTagSection, CustomTagKey, values.useValues);
}
