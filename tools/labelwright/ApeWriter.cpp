/*
 * Writes tag values into an APE tag as items, most of them through a table that pairs each field
 * with its key. Track and disc are written apart from it, since each combines values into one
 * item. An empty value leaves an item already in the tag untouched, while a non-empty one replaces
 * the item of the same key.
 */
#include "TagWriters.h"

#include <taglib/apeitem.h>
#include <taglib/apetag.h>

using namespace TagLib;

namespace
{

struct Item {
    Field field;
    const char *key;
};

const Item kItems[] = {
    {Field::Title, "Title"},
    {Field::Artist, "Artist"},
    {Field::Album, "Album"},
    {Field::Genre, "Genre"},
    {Field::Date, "Year"},
    {Field::Comment, "Comment"},
    {Field::AlbumArtist, "Album Artist"},
    {Field::Composer, "Composer"},
    {Field::NameSort, "TITLESORT"},
    {Field::ArtistSort, "ARTISTSORT"},
    {Field::AlbumArtistSort, "ALBUMARTISTSORT"},
    {Field::AlbumSort, "ALBUMSORT"},
    {Field::AlbumGain, "REPLAYGAIN_ALBUM_GAIN"},
    {Field::AlbumPeak, "REPLAYGAIN_ALBUM_PEAK"},
    {Field::TrackGain, "REPLAYGAIN_TRACK_GAIN"},
    {Field::TrackPeak, "REPLAYGAIN_TRACK_PEAK"},
    {Field::Tool, "Encoder"},
};

void setText(APE::Tag *tag, const String &key, const std::string &text)
{
    if (!text.empty())
        tag->setItem(key, APE::Item(key, ToTagString(text)));
}

} // namespace

void FillApe(APE::Tag *tag, const TagValues &values)
{
    for (const Item &item : kItems)
        setText(tag, item.key, values.text(item.field));
    setText(tag, "Track", values.trackPair());
    setText(tag, "Disc", values.discPair());
    if (values.cover.empty())
        return;
    // A binary item: a file name, a zero byte, the picture.
    const std::string extension = ImageExtension(values.coverKind);
    // An unrecognised picture has no extension and is stored as "cover.bin".
    std::string data = "cover." + (extension.empty() ? std::string("bin") : extension);
    // Appended on its own, since a zero inside a literal would end the string there.
    data.push_back('\0');
    data.append(values.cover);
    const String key("Cover Art (Front)");
    tag->setItem(key, APE::Item(key, ToByteVector(data), true));
}
