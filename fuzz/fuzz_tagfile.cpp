// The tag tool's reading of a tag file of any bytes: its values, the number
// pairs and the cover it names are read without harm.
#include "TagValues.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ToolTagFile::Contents file = ToolTagFile::Contents::FromBytes(
        std::string_view(reinterpret_cast<const char *>(data), size));
    ToolTagFile::Family family;
    ToolTagFile::FamilyFromName(file.typeName(), &family);
    TagValues values;
    std::string error;
    LoadTagValues(file, 1024 * 1024, &values, &error);
    values.trackPair();
    values.discPair();
    int n = 0;
    int of = 0;
    ParseNumberPair(values.text(Field::TrackNo), values.text(Field::TrackTotal), &n, &of);
    ParseNumberPair(values.text(Field::DiscNo), values.text(Field::DiscTotal), &n, &of);
    return 0;
}
