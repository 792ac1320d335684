/*
 * Writes the values that are present into a RIFF INFO tag, by a table of chunk IDs, and supplies
 * the UTF-8 conversion for such tags.
 */
#include "TagWriters.h"

#include <taglib/infotag.h>

using namespace TagLib;

namespace
{

struct Chunk {
    Field field;
    const char *id;
};

const Chunk kChunks[] = {
    {Field::Title, "INAM"}, {Field::Artist, "IART"}, {Field::Album, "IPRD"},
    {Field::Genre, "IGNR"}, {Field::Date, "ICRD"},   {Field::Comment, "ICMT"},
    {Field::Tool, "ISFT"},
};

// RIFF INFO has no declared character set; UTF-8 keeps every value whole and
// is what current readers assume.
class Utf8Handler : public RIFF::Info::StringHandler
{
public:
    String parse(const ByteVector &data) const override { return String(data, String::UTF8); }
    ByteVector render(const String &text) const override { return text.data(String::UTF8); }
};

} // namespace

void UseUtf8ForInfo()
{
    // Static because TagLib keeps the pointer. The handler applies to INFO tags throughout the
    // process, so it must be set before one is read or rendered.
    static Utf8Handler handler;
    RIFF::Info::Tag::setStringHandler(&handler);
}

void FillInfo(RIFF::Info::Tag *tag, const TagValues &values)
{
    for (const Chunk &chunk : kChunks) {
        if (values.has(chunk.field))
            tag->setFieldText(chunk.id, ToTagString(values.text(chunk.field)));
    }
    // Only the track number is stored, without the total.
    if (values.has(Field::TrackNo))
        tag->setFieldText("ITRK", ToTagString(values.text(Field::TrackNo)));
}
