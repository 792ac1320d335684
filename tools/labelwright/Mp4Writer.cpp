/*
 * Puts the values of a tag file into the items of an MP4 tag in memory; saving is left to the
 * caller. Text fields go through a table that pairs a field with its atom name, track and disc
 * numbers become integer pairs, and the cover becomes a picture list with one entry. A value that
 * is absent sets nothing, so an item the tag already holds under that name stays as it is.
 */
#include "TagWriters.h"

#include <taglib/mp4coverart.h>
#include <taglib/mp4item.h>
#include <taglib/mp4tag.h>

using namespace TagLib;

namespace
{

struct TextAtom {
    Field field;
    const char *key;
};

// "\251" is the copyright sign that begins the classic iTunes atom names.
const TextAtom kTextAtoms[] = {
    {Field::Title, "\251nam"},
    {Field::Artist, "\251ART"},
    {Field::Album, "\251alb"},
    {Field::Genre, "\251gen"},
    {Field::Date, "\251day"},
    {Field::Comment, "\251cmt"},
    {Field::AlbumArtist, "aART"},
    {Field::Composer, "\251wrt"},
    {Field::NameSort, "sonm"},
    {Field::ArtistSort, "soar"},
    {Field::AlbumArtistSort, "soaa"},
    {Field::AlbumSort, "soal"},
    {Field::Tool, "\251too"},
    {Field::AlbumGain, "----:com.apple.iTunes:REPLAYGAIN_ALBUM_GAIN"},
    {Field::AlbumPeak, "----:com.apple.iTunes:REPLAYGAIN_ALBUM_PEAK"},
    {Field::TrackGain, "----:com.apple.iTunes:REPLAYGAIN_TRACK_GAIN"},
    {Field::TrackPeak, "----:com.apple.iTunes:REPLAYGAIN_TRACK_PEAK"},
};

MP4::CoverArt::Format coverFormat(ImageKind kind)
{
    switch (kind) {
    case ImageKind::Jpeg:
        return MP4::CoverArt::JPEG;
    case ImageKind::Png:
        return MP4::CoverArt::PNG;
    case ImageKind::Bmp:
        return MP4::CoverArt::BMP;
    case ImageKind::Gif:
        return MP4::CoverArt::GIF;
    case ImageKind::Unknown:
        break;
    }
    return MP4::CoverArt::Unknown;
}

// trkn and disk hold numbers only.
void setPair(MP4::Tag *tag, const char *key, const std::string &number, const std::string &total,
             std::vector<std::string> *notes)
{
    // A total without a number is dropped, and no note is made of it.
    if (number.empty())
        return;
    int n = 0;
    int of = 0;
    // With number "3/12" and an empty total this yields n = 3 and of = 12. With "A1" it fails: the
    // note is added and an item already in the tag is left alone.
    if (!ParseNumberPair(number, total, &n, &of)) {
        notes->push_back("MP4 keeps numbers only; not written: " + number);
        return;
    }
    tag->setItem(key, MP4::Item(n, of));
}

} // namespace

void FillMp4(MP4::Tag *tag, const TagValues &values, std::vector<std::string> *notes)
{
    for (const TextAtom &atom : kTextAtoms) {
        if (values.has(atom.field))
            tag->setItem(atom.key, MP4::Item(StringList(ToTagString(values.text(atom.field)))));
    }
    if (values.has(Field::Genre))
        tag->removeItem("gnre"); // the numeric genre would compete with the text
    setPair(tag, "trkn", values.text(Field::TrackNo), values.text(Field::TrackTotal), notes);
    setPair(tag, "disk", values.text(Field::DiscNo), values.text(Field::DiscTotal), notes);
    if (!values.cover.empty()) {
        MP4::CoverArtList covers;
        // The new list replaces the whole "covr" item, so earlier pictures go, whatever their
        // number.
        covers.append(MP4::CoverArt(coverFormat(values.coverKind), ToByteVector(values.cover)));
        tag->setItem("covr", MP4::Item(covers));
    }
}
