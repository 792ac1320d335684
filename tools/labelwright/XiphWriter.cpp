#include "TagWriters.h"

#include <taglib/flacpicture.h>
#include <taglib/xiphcomment.h>

using namespace TagLib;

namespace
{

struct Field {
    TagField field;
    const char *name;
};

const Field kFields[] = {
    {TagField::Title, "TITLE"},
    {TagField::Artist, "ARTIST"},
    {TagField::Album, "ALBUM"},
    {TagField::Genre, "GENRE"},
    {TagField::Date, "DATE"},
    {TagField::TrackNo, "TRACKNUMBER"},
    {TagField::TrackTotal, "TRACKTOTAL"},
    {TagField::DiscNo, "DISCNUMBER"},
    {TagField::DiscTotal, "DISCTOTAL"},
    {TagField::Comment, "COMMENT"},
    {TagField::AlbumArtist, "ALBUMARTIST"},
    {TagField::Composer, "COMPOSER"},
    {TagField::NameSort, "TITLESORT"},
    {TagField::ArtistSort, "ARTISTSORT"},
    {TagField::AlbumArtistSort, "ALBUMARTISTSORT"},
    {TagField::AlbumSort, "ALBUMSORT"},
    {TagField::AlbumGain, "REPLAYGAIN_ALBUM_GAIN"},
    {TagField::AlbumPeak, "REPLAYGAIN_ALBUM_PEAK"},
    {TagField::TrackGain, "REPLAYGAIN_TRACK_GAIN"},
    {TagField::TrackPeak, "REPLAYGAIN_TRACK_PEAK"},
    {TagField::Tool, "ENCODER"},
};

} // namespace

void FillXiph(Ogg::XiphComment *comment, const TagValues &values)
{
    for (const Field &field : kFields) {
        if (values.has(field.field))
            comment->addField(field.name, ToTagString(values.text(field.field)), true);
    }
}

FLAC::Picture *NewFlacCover(const TagValues &values)
{
    if (values.cover.isEmpty())
        return nullptr;
    auto *picture = new FLAC::Picture;
    picture->setType(FLAC::Picture::FrontCover);
    picture->setMimeType(CoverMimeType(values));
    picture->setData(ToByteVector(values.cover));
    const ImageSize size = ReadImageSize(values.cover);
    picture->setWidth(size.width);
    picture->setHeight(size.height);
    picture->setColorDepth(size.depth);
    return picture;
}
