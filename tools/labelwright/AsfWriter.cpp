/*
 * Writes tag values into an ASF tag, touching only the fields that are present, so attributes
 * without a new value keep their old one. Three values go through the tag's own setters and the
 * table supplies the names for the others. The disc number and the front cover need separate
 * handling, because one is stored as a pair and the other shares its attribute name with other
 * pictures.
 */
#include "TagWriters.h"

#include <taglib/asfattribute.h>
#include <taglib/asfpicture.h>
#include <taglib/asftag.h>

using namespace TagLib;

namespace
{

struct Attribute {
    Field field;
    const char *name;
};

// Title, artist and comment live in the content description object; the rest
// are extended attributes.
const Attribute kAttributes[] = {
    {Field::Album, "WM/AlbumTitle"},
    {Field::Genre, "WM/Genre"},
    {Field::Date, "WM/Year"},
    {Field::TrackNo, "WM/TrackNumber"},
    {Field::TrackTotal, "TotalTracks"},
    {Field::DiscTotal, "TotalDiscs"},
    {Field::AlbumArtist, "WM/AlbumArtist"},
    {Field::Composer, "WM/Composer"},
    {Field::NameSort, "WM/TitleSortOrder"},
    {Field::ArtistSort, "WM/ArtistSortOrder"},
    {Field::AlbumArtistSort, "WM/AlbumArtistSortOrder"},
    {Field::AlbumSort, "WM/AlbumSortOrder"},
    {Field::AlbumGain, "REPLAYGAIN_ALBUM_GAIN"},
    {Field::AlbumPeak, "REPLAYGAIN_ALBUM_PEAK"},
    {Field::TrackGain, "REPLAYGAIN_TRACK_GAIN"},
    {Field::TrackPeak, "REPLAYGAIN_TRACK_PEAK"},
    {Field::Tool, "WM/EncodingSettings"},
};

// setAttribute replaces the whole list under the name, so pictures of other types are collected
// first and written back with the new cover. The cover is put at the front: a list of back cover
// and old front cover becomes new front cover, back cover.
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
    if (values.has(Field::Title))
        tag->setTitle(ToTagString(values.text(Field::Title)));
    if (values.has(Field::Artist))
        tag->setArtist(ToTagString(values.text(Field::Artist)));
    if (values.has(Field::Comment))
        tag->setComment(ToTagString(values.text(Field::Comment)));
    for (const Attribute &attribute : kAttributes) {
        if (values.has(attribute.field))
            tag->setAttribute(attribute.name,
                              ASF::Attribute(ToTagString(values.text(attribute.field))));
    }
    // Written only when there is a disc number; a total on its own reaches the tag just as
    // TotalDiscs.
    if (values.has(Field::DiscNo))
        tag->setAttribute("WM/PartOfSet", ASF::Attribute(ToTagString(values.discPair())));
    if (!values.cover.empty())
        setCover(tag, values);
}
