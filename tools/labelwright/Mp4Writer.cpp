#include "TagWriters.h"

#include <taglib/mp4coverart.h>
#include <taglib/mp4item.h>
#include <taglib/mp4tag.h>

using namespace TagLib;

namespace
{

struct TextAtom {
    TagField field;
    const char *key;
};

// "\251" is the copyright sign that begins the classic iTunes atom names.
const TextAtom kTextAtoms[] = {
    {TagField::Title, "\251nam"},
    {TagField::Artist, "\251ART"},
    {TagField::Album, "\251alb"},
    {TagField::Genre, "\251gen"},
    {TagField::Date, "\251day"},
    {TagField::Comment, "\251cmt"},
    {TagField::AlbumArtist, "aART"},
    {TagField::Composer, "\251wrt"},
    {TagField::NameSort, "sonm"},
    {TagField::ArtistSort, "soar"},
    {TagField::AlbumArtistSort, "soaa"},
    {TagField::AlbumSort, "soal"},
    {TagField::Tool, "\251too"},
    {TagField::AlbumGain, "----:com.apple.iTunes:REPLAYGAIN_ALBUM_GAIN"},
    {TagField::AlbumPeak, "----:com.apple.iTunes:REPLAYGAIN_ALBUM_PEAK"},
    {TagField::TrackGain, "----:com.apple.iTunes:REPLAYGAIN_TRACK_GAIN"},
    {TagField::TrackPeak, "----:com.apple.iTunes:REPLAYGAIN_TRACK_PEAK"},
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
void setPair(MP4::Tag *tag, const char *key, const QString &number, const QString &total,
             QStringList *notes)
{
    if (number.isEmpty())
        return;
    int n = 0;
    int of = 0;
    if (!ParseNumberPair(number, total, &n, &of)) {
        notes->append(QStringLiteral("MP4 keeps numbers only; not written: ") + number);
        return;
    }
    tag->setItem(key, MP4::Item(n, of));
}

} // namespace

void FillMp4(MP4::Tag *tag, const TagValues &values, QStringList *notes)
{
    for (const TextAtom &atom : kTextAtoms) {
        if (values.has(atom.field))
            tag->setItem(atom.key, MP4::Item(StringList(ToTagString(values.text(atom.field)))));
    }
    if (values.has(TagField::Genre))
        tag->removeItem("gnre"); // the numeric genre would compete with the text
    setPair(tag, "trkn", values.text(TagField::TrackNo), values.text(TagField::TrackTotal), notes);
    setPair(tag, "disk", values.text(TagField::DiscNo), values.text(TagField::DiscTotal), notes);
    if (!values.cover.isEmpty()) {
        MP4::CoverArtList covers;
        covers.append(MP4::CoverArt(coverFormat(values.coverKind), ToByteVector(values.cover)));
        tag->setItem("covr", MP4::Item(covers));
    }
}
