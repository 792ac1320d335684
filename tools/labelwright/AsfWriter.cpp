#include "TagWriters.h"

#include <taglib/asfattribute.h>
#include <taglib/asfpicture.h>
#include <taglib/asftag.h>

using namespace TagLib;

namespace
{

struct Attribute {
    TagField field;
    const char *name;
};

// Title, artist and comment live in the content description object; the rest
// are extended attributes.
const Attribute kAttributes[] = {
    {TagField::Album, "WM/AlbumTitle"},
    {TagField::Genre, "WM/Genre"},
    {TagField::Date, "WM/Year"},
    {TagField::TrackNo, "WM/TrackNumber"},
    {TagField::TrackTotal, "TotalTracks"},
    {TagField::DiscTotal, "TotalDiscs"},
    {TagField::AlbumArtist, "WM/AlbumArtist"},
    {TagField::Composer, "WM/Composer"},
    {TagField::NameSort, "WM/TitleSortOrder"},
    {TagField::ArtistSort, "WM/ArtistSortOrder"},
    {TagField::AlbumArtistSort, "WM/AlbumArtistSortOrder"},
    {TagField::AlbumSort, "WM/AlbumSortOrder"},
    {TagField::AlbumGain, "REPLAYGAIN_ALBUM_GAIN"},
    {TagField::AlbumPeak, "REPLAYGAIN_ALBUM_PEAK"},
    {TagField::TrackGain, "REPLAYGAIN_TRACK_GAIN"},
    {TagField::TrackPeak, "REPLAYGAIN_TRACK_PEAK"},
    {TagField::Tool, "WM/EncodingSettings"},
};

void setCover(ASF::Tag *tag, const TagValues &values)
{
    ASF::AttributeList kept;
    for (const ASF::Attribute &attribute : tag->attribute("WM/Picture")) {
        if (attribute.toPicture().type() != ASF::Picture::FrontCover)
            kept.append(attribute);
    }
    ASF::Picture picture;
    picture.setType(ASF::Picture::FrontCover);
    picture.setMimeType(CoverMimeType(values));
    picture.setPicture(ToByteVector(values.cover));
    kept.prepend(ASF::Attribute(picture));
    tag->setAttribute("WM/Picture", kept);
}

} // namespace

void FillAsf(ASF::Tag *tag, const TagValues &values)
{
    if (values.has(TagField::Title))
        tag->setTitle(ToTagString(values.text(TagField::Title)));
    if (values.has(TagField::Artist))
        tag->setArtist(ToTagString(values.text(TagField::Artist)));
    if (values.has(TagField::Comment))
        tag->setComment(ToTagString(values.text(TagField::Comment)));
    for (const Attribute &attribute : kAttributes) {
        if (values.has(attribute.field))
            tag->setAttribute(attribute.name,
                              ASF::Attribute(ToTagString(values.text(attribute.field))));
    }
    if (values.has(TagField::DiscNo))
        tag->setAttribute("WM/PartOfSet", ASF::Attribute(ToTagString(values.discPair())));
    if (!values.cover.isEmpty())
        setCover(tag, values);
}
