#include "TagWriters.h"

#include <taglib/apeitem.h>
#include <taglib/apetag.h>

using namespace TagLib;

namespace
{

struct Item {
    TagField field;
    const char *key;
};

const Item kItems[] = {
    {TagField::Title, "Title"},
    {TagField::Artist, "Artist"},
    {TagField::Album, "Album"},
    {TagField::Genre, "Genre"},
    {TagField::Date, "Year"},
    {TagField::Comment, "Comment"},
    {TagField::AlbumArtist, "Album Artist"},
    {TagField::Composer, "Composer"},
    {TagField::NameSort, "TITLESORT"},
    {TagField::ArtistSort, "ARTISTSORT"},
    {TagField::AlbumArtistSort, "ALBUMARTISTSORT"},
    {TagField::AlbumSort, "ALBUMSORT"},
    {TagField::AlbumGain, "REPLAYGAIN_ALBUM_GAIN"},
    {TagField::AlbumPeak, "REPLAYGAIN_ALBUM_PEAK"},
    {TagField::TrackGain, "REPLAYGAIN_TRACK_GAIN"},
    {TagField::TrackPeak, "REPLAYGAIN_TRACK_PEAK"},
    {TagField::Tool, "Encoder"},
};

void setText(APE::Tag *tag, const String &key, const QString &text)
{
    if (!text.isEmpty())
        tag->setItem(key, APE::Item(key, ToTagString(text)));
}

} // namespace

void FillApe(APE::Tag *tag, const TagValues &values)
{
    for (const Item &item : kItems)
        setText(tag, item.key, values.text(item.field));
    setText(tag, "Track", values.trackPair());
    setText(tag, "Disc", values.discPair());
    if (values.cover.isEmpty())
        return;
    // A binary item: a file name, a zero byte, the picture.
    const QString extension = ImageExtension(values.coverKind);
    QByteArray data = "cover." + (extension.isEmpty() ? QByteArray("bin") : extension.toLatin1());
    data.append('\0');
    data.append(values.cover);
    const String key("Cover Art (Front)");
    tag->setItem(key, APE::Item(key, ToByteVector(data), true));
}
