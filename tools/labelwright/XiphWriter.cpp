/*
 * Turns tag values into Xiph comment fields and builds the front cover picture for FLAC. FillXiph
 * walks a fixed table from field to Vorbis name and adds what the values hold; NewFlacCover works
 * apart from it, from the cover bytes alone.
 */
#include "TagWriters.h"

#include <taglib/flacpicture.h>
#include <taglib/xiphcomment.h>

using namespace TagLib;

namespace
{

struct VorbisField {
    Field field;
    const char *name;
};

const VorbisField kFields[] = {
    {Field::Title, "TITLE"},
    {Field::Artist, "ARTIST"},
    {Field::Album, "ALBUM"},
    {Field::Genre, "GENRE"},
    {Field::Date, "DATE"},
    {Field::TrackNo, "TRACKNUMBER"},
    {Field::TrackTotal, "TRACKTOTAL"},
    {Field::DiscNo, "DISCNUMBER"},
    {Field::DiscTotal, "DISCTOTAL"},
    {Field::Comment, "COMMENT"},
    {Field::AlbumArtist, "ALBUMARTIST"},
    {Field::Composer, "COMPOSER"},
    {Field::NameSort, "TITLESORT"},
    {Field::ArtistSort, "ARTISTSORT"},
    {Field::AlbumArtistSort, "ALBUMARTISTSORT"},
    {Field::AlbumSort, "ALBUMSORT"},
    {Field::AlbumGain, "REPLAYGAIN_ALBUM_GAIN"},
    {Field::AlbumPeak, "REPLAYGAIN_ALBUM_PEAK"},
    {Field::TrackGain, "REPLAYGAIN_TRACK_GAIN"},
    {Field::TrackPeak, "REPLAYGAIN_TRACK_PEAK"},
    {Field::Tool, "ENCODER"},
};

} // namespace

void FillXiph(Ogg::XiphComment *comment, const TagValues &values)
{
    for (const VorbisField &field : kFields) {
        // An absent value is passed over, so a field of that name already in the comment stays.
        // The true argument makes addField replace earlier fields of the name instead of adding a
        // second one.
        if (values.has(field.field))
            comment->addField(field.name, ToTagString(values.text(field.field)), true);
    }
}

FLAC::Picture *NewFlacCover(const TagValues &values)
{
    // Null means there is no cover, so callers must test the result; otherwise they receive a raw
    // pointer to a new picture.
    if (values.cover.empty())
        return nullptr;
    auto *picture = new FLAC::Picture;
    picture->setType(FLAC::Picture::FrontCover);
    picture->setMimeType(CoverMimeType(values));
    picture->setData(ToByteVector(values.cover));
    // A FLAC picture block stores size and depth beside the data, so they are read from the image
    // bytes.
    const ImageSize size = ReadImageSize(values.cover);
    picture->setWidth(size.width);
    picture->setHeight(size.height);
    picture->setColorDepth(size.depth);
    return picture;
}
