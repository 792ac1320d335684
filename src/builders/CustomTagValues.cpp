/*
 * Passes one stored flag to and from the settings, with the struct's own default as fallback.
 */
#include "builders/CustomTagValues.h"

#include "common/IniFile.h"

void CustomTagValues::readFrom(const IniFile &ini)
{
    useValues = ini.readBool(CustomTagSection, CustomTagKey, CustomTagValues().useValues);
}

void CustomTagValues::writeTo(IniFile &ini) const
{
    ini.writeBool(CustomTagSection, CustomTagKey, useValues);
}
