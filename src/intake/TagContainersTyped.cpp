// The containers that belong to one file format: MP4 item lists, FLAC and
// Ogg Vorbis/Opus comments, ASF (WMA) attributes and the RIFF INFO list of
// WAV files. Each is recognised by the file's content, not its extension.

#include "intake/TagContainers.h"
#include "intake/TagLibText.h"

#include "common/UnitTagTypes.h"
#include "intake/PictureSignatures.h"
#include "intake/TagTextRules.h"

#include <QFile>

#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/asftag.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/infotag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/opusfile.h>
#include <taglib/tfilestream.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <memory>

namespace
{

using TagLibText::joined;
using TagLibText::toQt;

// The explicit length keeps zero bytes inside the image data, and the constructor copies, so the
// result stays valid after the TagLib object that held the bytes is destroyed.
QByteArray toBytes(const TagLib::ByteVector &v)
{
    return QByteArray(v.data(), int(v.size()));
}

// Opens the file read-only (the true argument) and gives null when that fails. The caller owns the
// stream; the TagLib file objects built on it only borrow it, so each reader declares the stream
// first and it is destroyed last.
std::unique_ptr<TagLib::FileStream> openStream(const QString &path)
{
    auto stream = std::make_unique<TagLib::FileStream>(QFile::encodeName(path).constData(), true);
    if (!stream->isOpen())
        return nullptr;
    return stream;
}

// ---- MP4 ----

void copyMp4(const TagLib::MP4::Tag *tag, TTagInfo &info, QByteArray &picture)
{
    auto text = [tag](const char *latin1Key) {
        const TagLib::String key(latin1Key, TagLib::String::Latin1);
        return tag->contains(key) ? joined(tag->item(key).toStringList()) : QString();
    };
    // Numbers in decimal. An absent atom, and a 0 in it (the total of "3 of
    // 0" is none), give an empty text: the outputs then get no number rather
    // than "00/00".
    auto pair = [tag](const char *key) {
        // The two numbers are stored together in one atom: {3, 12} gives "3" and "12", {3, 0}
        // gives "3" and an empty total.
        const TagLib::MP4::Item::IntPair p =
            tag->contains(key) ? tag->item(key).toIntPair() : TagLib::MP4::Item::IntPair{0, 0};
        auto number = [](int n) { return n > 0 ? QString::number(n) : QString(); };
        return std::make_pair(number(p.first), number(p.second));
    };
    // An octal escape ends after three digits, so the letters that follow stay separate. A
    // hexadecimal escape would take in the "a" of "alb" as another digit.
    info.Title = text("\251nam");
    info.Artist = text("\251ART");
    info.Genre = text("\251gen");
    std::tie(info.TrackNumber, info.TotalTracks) = pair("trkn");
    info.Date = text("\251day");
    info.Composer = text("\251wrt");
    info.Album = text("\251alb");
    info.Comment = text("\251cmt");
    info.ArtistSort = text("soar");
    info.AlbumSort = text("soal");
    info.ComposerSort = text("soco");
    info.AlbumArtistSort = text("soaa");
    info.TitleSort = text("sonm");
    info.AlbumArtist = text("aART");
    std::tie(info.DiscNumber, info.TotalDiscs) = pair("disk");

    // From here on a return leaves the picture and ImageType as the caller passed them; the text
    // fields are already filled.
    if (!tag->contains("covr"))
        return;
    const TagLib::MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
    if (covers.isEmpty())
        return;
    // Only the first cover is used. Its type is taken from the bytes; when they are not
    // recognised, the bytes are still handed over but ImageType keeps its earlier value.
    picture = toBytes(covers.front().data());
    const QString type = Mp4CoverImageType(picture);
    if (!type.isEmpty())
        info.ImageType = type;
}

// ---- Vorbis comments (FLAC, Ogg Vorbis, Opus) ----

class XiphFields
{
public:
    // Holds a reference to the comment's own map, so the comment must outlive this object.
    explicit XiphFields(const TagLib::Ogg::XiphComment *comment) : m_map(comment->fieldListMap()) {}

    // The first of the names (compared without regard to case) that has a value.
    QString field(std::initializer_list<const char *> names) const
    {
        // The names form the outer loop, so their order in the call decides which field wins, not
        // the order of the map. With {"DISC", "DISCNUMBER"} a file that has both gives the value
        // of DISC.
        for (const char *name : names) {
            const QString wanted = QString::fromLatin1(name);
            for (auto it = m_map.begin(); it != m_map.end(); ++it) {
                // A name with an empty value list counts as absent, and the search goes on to the
                // next spelling.
                if (!it->second.isEmpty() &&
                    toQt(it->first).compare(wanted, Qt::CaseInsensitive) == 0)
                    return joined(it->second);
            }
        }
        return QString();
    }

    // The first value of a field (names compared without regard to case).
    QString first(const char *name) const
    {
        // Unlike field(), this does not join several values, which suits a MIME type: two joined
        // types would match neither.
        const QString wanted = QString::fromLatin1(name);
        for (auto it = m_map.begin(); it != m_map.end(); ++it) {
            if (!it->second.isEmpty() && toQt(it->first).compare(wanted, Qt::CaseInsensitive) == 0)
                return toQt(it->second.front());
        }
        return QString();
    }

private:
    const TagLib::Ogg::FieldListMap &m_map;
};

// Selects which spelling is tried first where copyXiph() has a separate name list for FLAC and for
// Ogg.
enum class XiphKind { Flac, Ogg };

// Overwrites the text fields it handles, with an empty text where the comment has no such field.
// Pictures are left to the callers, because FLAC files keep theirs in blocks outside the comment.
void copyXiph(const TagLib::Ogg::XiphComment *comment, XiphKind kind, TTagInfo &info)
{
    const XiphFields f(comment);
    const bool flac = kind == XiphKind::Flac;
    info.Title = f.field({"TITLE"});
    info.Artist = f.field({"ARTIST"});
    info.Genre = f.field({"GENRE"});
    info.TrackNumber = f.field({"TRACKNUMBER"});
    info.Performer = f.field({"PERFORMER"});
    info.Date = f.field({"DATE"});
    info.Composer = f.field({"COMPOSER"});
    info.Album = f.field({"ALBUM"});
    // DESCRIPTION is used when there is no COMMENT value; the two are not combined.
    info.Comment = f.field({"COMMENT", "DESCRIPTION"});
    info.ArtistSort = f.field({"ARTISTSORT"});
    info.AlbumSort = f.field({"ALBUMSORT"});
    info.ComposerSort = f.field({"COMPOSERSORT"});
    info.AlbumArtistSort = f.field({"ALBUMARTISTSORT"});
    info.TitleSort = f.field({"TITLESORT"});
    // Each format's own name first, then the other spellings in common use.
    info.TotalTracks =
        flac ? f.field({"TOTALTRACKS", "TRACKTOTAL"}) : f.field({"TRACKTOTAL", "TOTALTRACKS"});
    info.AlbumArtist = f.field({"ALBUMARTIST"});
    // With DISCNUMBER=1 and DISC=2 in one file, FLAC gives "1" and Ogg gives "2".
    info.DiscNumber =
        flac ? f.field({"DISCNUMBER", "PART", "DISC"}) : f.field({"DISC", "DISCNUMBER"});
    info.TotalDiscs = f.field({"DISCTOTAL", "TOTALDISCS"});
    info.AlbumComposer = f.field({"ALBUMCOMPOSER"});
    info.Gains.AlbumGain = GainText(f.field({"REPLAYGAIN_ALBUM_GAIN"}));
    info.Gains.AlbumPeak = GainText(f.field({"REPLAYGAIN_ALBUM_PEAK"}));
    info.Gains.TrackGain = GainText(f.field({"REPLAYGAIN_TRACK_GAIN"}));
    info.Gains.TrackPeak = GainText(f.field({"REPLAYGAIN_TRACK_PEAK"}));
}

// Shared by Vorbis and Opus, whose file classes both expose a XiphComment. The comment and its
// pictures belong to the caller's file object, so everything is copied out before returning.
bool readOggFile(TagLib::Ogg::XiphComment *comment, bool valid, TTagInfo &info, QByteArray &picture)
{
    if (!valid || !comment)
        return false;
    copyXiph(comment, XiphKind::Ogg, info);
    const TagLib::List<TagLib::FLAC::Picture *> pictures = comment->pictureList();
    // A comment without a picture is still a tag, so the result is true and ImageType stays as it
    // was.
    if (pictures.isEmpty())
        return true;
    picture = toBytes(pictures.front()->data());
    const QString mime = toQt(pictures.front()->mimeType());
    info.ImageType = MimeToImageType(mime);
    // The older form, a "COVERART" field with the image itself in base64, is
    // listed with the bare MIME type "image/": its type is the one in
    // "COVERARTMIME" when there is one, else the one its first bytes show.
    if (info.ImageType.isEmpty() && (mime.isEmpty() || mime == QLatin1String("image/"))) {
        // For example, an "image/" picture with COVERARTMIME "Image/PNG" is looked up as
        // "image/png"; without that field the type comes from the picture's bytes.
        const QString legacyMime = XiphFields(comment).first("COVERARTMIME").toLower().trimmed();
        info.ImageType =
            legacyMime.isEmpty() ? Mp4CoverImageType(picture) : MimeToImageType(legacyMime);
    }
    return true;
}

// ---- ASF (WMA) ----

class AsfFields
{
public:
    // Keeps the pointer without owning it; the tag must live as long as this object.
    explicit AsfFields(const TagLib::ASF::Tag *tag) : m_tag(tag) {}

    // An attribute by name, compared without regard to case: text as text,
    // numbers in decimal.
    QString attribute(const QString &name) const
    {
        const TagLib::ASF::Attribute *found = find(name);
        if (!found)
            return QString();
        // The stored type decides which accessor is valid. The same attribute may be written
        // either way: a track number held as the text "3" or as a DWORD 3 gives "3" in both cases.
        switch (found->type()) {
        case TagLib::ASF::Attribute::UnicodeType:
            return toQt(found->toString());
        case TagLib::ASF::Attribute::BoolType:
            // The bool is converted to an integer, giving "1" or "0".
            return QString::number(found->toBool());
        case TagLib::ASF::Attribute::DWordType:
            return QString::number(found->toUInt());
        case TagLib::ASF::Attribute::QWordType:
            return QString::number(found->toULongLong());
        case TagLib::ASF::Attribute::WordType:
            return QString::number(found->toUShort());
        // Binary and GUID values have no text form here and read like an absent attribute.
        default:
            return QString();
        }
    }

    // Returns the first value under the name, or null when there is none. The pointer leads into
    // the tag's own map, so it must not be kept beyond the tag.
    const TagLib::ASF::Attribute *find(const QString &name) const
    {
        const TagLib::ASF::AttributeListMap &map = m_tag->attributeListMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!it->second.isEmpty() && toQt(it->first).compare(name, Qt::CaseInsensitive) == 0)
                return &it->second.front();
        }
        return nullptr;
    }

private:
    const TagLib::ASF::Tag *m_tag;
};

void copyAsf(const TagLib::ASF::Tag *tag, TTagInfo &info, QByteArray &picture)
{
    const AsfFields f(tag);
    // Title, Author and Description live in the content description object;
    // some writers put them among the extended attributes instead.
    auto described = [&f](const TagLib::String &value, const char *name) {
        // The fixed field wins; the extended attribute is looked up only when that field is empty.
        return value.isEmpty() ? f.attribute(QString::fromLatin1(name)) : toQt(value);
    };
    info.Title = described(tag->title(), "Title");
    info.Artist = described(tag->artist(), "Author");
    info.Comment = described(tag->comment(), "Description");
    info.Genre = f.attribute(QStringLiteral("WM/Genre"));
    info.TrackNumber = f.attribute(QStringLiteral("WM/TrackNumber"));
    info.Date = f.attribute(QStringLiteral("WM/Year"));
    info.Composer = f.attribute(QStringLiteral("WM/Writer"));
    info.Album = f.attribute(QStringLiteral("WM/AlbumTitle"));
    info.ArtistSort = f.attribute(QStringLiteral("WM/ArtistSortOrder"));
    info.AlbumSort = f.attribute(QStringLiteral("WM/AlbumSortOrder"));
    info.AlbumArtistSort = f.attribute(QStringLiteral("WM/AlbumArtistSortOrder"));
    info.TitleSort = f.attribute(QStringLiteral("WM/TitleSortOrder"));
    info.AlbumArtist = f.attribute(QStringLiteral("WM/AlbumArtist"));
    info.AlbumComposer = f.attribute(QStringLiteral("WM/Writer"));

    const TagLib::ASF::Attribute *pic = f.find(QStringLiteral("WM/Picture"));
    // Picture data is stored as a byte array, so an attribute of another type cannot be decoded as
    // one. As with an invalid picture below, the text fields stay filled and the picture is left
    // alone.
    if (!pic || pic->type() != TagLib::ASF::Attribute::BytesType)
        return;
    const TagLib::ASF::Picture p = pic->toPicture();
    if (!p.isValid())
        return;
    picture = toBytes(p.picture());
    info.ImageType = MimeToImageType(toQt(p.mimeType()));
}

// ---- RIFF INFO ----

void copyInfo(const TagLib::RIFF::Info::Tag *tag, TTagInfo &info)
{
    // An id missing from the list gives an empty text. Fields without a line below, such as the
    // album artist and the totals, keep what the caller had in them.
    auto item = [tag](const char *id) { return toQt(tag->fieldText(id)); };
    info.Title = item("INAM");
    info.Artist = item("IART");
    info.Genre = item("IGNR");
    info.TrackNumber = item("ITRK");
    info.Date = item("ICRD");
    info.Composer = item("ICOM");
    info.Album = item("IPRD");
    info.Comment = item("ICMT");
}

} // namespace

bool ReadMp4Container(const QString &path, TTagInfo &info, QByteArray &picture)
{
    auto stream = openStream(path);
    // Tests the content before the full parser is built. The null check has to come first, since
    // isSupported() reads through the stream.
    if (!stream || !TagLib::MP4::File::isSupported(stream.get()))
        return false;
    // The support check has read from the stream, so the parser is started from offset 0 whatever
    // position the check left.
    stream->seek(0);
    // The false argument skips the audio properties, which the tag fields do not need.
    TagLib::MP4::File file(stream.get(), false);
    // A valid MP4 without an item list must report no tag; copying from it would blank the fields
    // in info and still return true.
    if (!file.isValid() || !file.hasMP4Tag() || !file.tag())
        return false;
    copyMp4(file.tag(), info, picture);
    return true;
}

bool ReadFlacContainer(const QString &path, TTagInfo &info, QByteArray &picture)
{
    auto stream = openStream(path);
    if (!stream || !TagLib::FLAC::File::isSupported(stream.get()))
        return false;
    stream->seek(0);
    // The frame factory is a required argument because a FLAC file may also carry an ID3v2 tag;
    // its fields are not copied here.
    TagLib::FLAC::File file(stream.get(), TagLib::ID3v2::FrameFactory::instance(), false);
    // A FLAC with PICTURE blocks and no VORBIS_COMMENT block still holds a
    // tag: its cover must reach the outputs.
    const TagLib::List<TagLib::FLAC::Picture *> pictures = file.pictureList();
    // Either a comment block or a picture is enough, but an invalid file is refused whatever it
    // lists.
    if (!file.isValid() || (!file.hasXiphComment() && pictures.isEmpty()))
        return false;
    // With pictures alone, the text fields in info are left untouched.
    if (file.hasXiphComment())
        copyXiph(file.xiphComment(), XiphKind::Flac, info);
    // The first picture counts only when it has both data and a MIME type; otherwise picture and
    // ImageType stay as they were, and the result is still true.
    if (!pictures.isEmpty() && !pictures.front()->data().isEmpty() &&
        !pictures.front()->mimeType().isEmpty()) {
        picture = toBytes(pictures.front()->data());
        // Lower-cased and trimmed before the lookup, so " Image/JPEG" is passed as "image/jpeg".
        info.ImageType = MimeToImageType(toQt(pictures.front()->mimeType()).toLower().trimmed());
    }
    return true;
}

bool ReadOggContainer(const QString &path, TTagInfo &info, QByteArray &picture)
{
    auto stream = openStream(path);
    if (!stream)
        return false;
    // Vorbis and Opus share the Ogg page format, so each class checks for its own header. A stream
    // that matches neither falls through to false.
    if (TagLib::Ogg::Vorbis::File::isSupported(stream.get())) {
        stream->seek(0);
        TagLib::Ogg::Vorbis::File file(stream.get(), false);
        // The tag belongs to file, which lives until this return has finished; readOggFile() keeps
        // no pointer to it.
        return readOggFile(file.tag(), file.isValid(), info, picture);
    }
    // Rewound because the Vorbis check has already read from the stream, and the Opus check needs
    // the beginning of the file.
    stream->seek(0);
    if (TagLib::Ogg::Opus::File::isSupported(stream.get())) {
        stream->seek(0);
        TagLib::Ogg::Opus::File file(stream.get(), false);
        return readOggFile(file.tag(), file.isValid(), info, picture);
    }
    return false;
}

bool ReadWmaContainer(const QString &path, TTagInfo &info, QByteArray &picture)
{
    auto stream = openStream(path);
    if (!stream || !TagLib::ASF::File::isSupported(stream.get()))
        return false;
    stream->seek(0);
    TagLib::ASF::File file(stream.get(), false);
    // Title, artist and comment come from the tag object itself, so copyAsf() relies on this null
    // check.
    if (!file.isValid() || !file.tag())
        return false;
    copyAsf(file.tag(), info, picture);
    return true;
}

// The picture argument is unnamed because nothing is read into it: copyInfo() takes text fields
// alone.
bool ReadWavContainer(const QString &path, TTagInfo &info, QByteArray &)
{
    auto stream = openStream(path);
    if (!stream || !TagLib::RIFF::WAV::File::isSupported(stream.get()))
        return false;
    stream->seek(0);
    TagLib::RIFF::WAV::File file(stream.get(), false);
    // A WAV file without an INFO list reports no tag, even if it carries an ID3v2 chunk; that
    // chunk is read by ReadId3v2Container().
    if (!file.isValid() || !file.hasInfoTag())
        return false;
    copyInfo(file.InfoTag(), info);
    return true;
}
