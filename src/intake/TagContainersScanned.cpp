// The containers that can sit on any kind of file and are found by scanning
// for their own headers: ID3v2 (at the start, or in a WAV or AIFF chunk),
// APEv2 (at the end, before an ID3v1 tag if there is one) and ID3v1.

#include "intake/TagContainers.h"
#include "intake/TagLibText.h"

#include "common/UnitTagTypes.h"
#include "intake/PictureSignatures.h"
#include "intake/TagTextRules.h"

#include <QFile>

#include <taglib/aifffile.h>
#include <taglib/apeitem.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfile.h>
#include <taglib/tfilestream.h>
#include <taglib/wavfile.h>

#include <memory>

namespace
{

using TagLibText::joined;
using TagLibText::toQt;

// A file of no particular format, so that the tag classes can read from any
// offset of any file.
class RawFile : public TagLib::File
{
public:
    explicit RawFile(TagLib::IOStream *stream) : TagLib::File(stream) {}
    TagLib::Tag *tag() const override { return nullptr; }
    TagLib::AudioProperties *audioProperties() const override { return nullptr; }
    bool save() override { return false; }
};

std::unique_ptr<TagLib::FileStream> openStream(const QString &path)
{
    auto stream = std::make_unique<TagLib::FileStream>(QFile::encodeName(path).constData(), true);
    if (!stream->isOpen())
        return nullptr;
    return stream;
}

// ---- ID3v2 ----

QString genreText(const TagLib::StringList &fields)
{
    QStringList names;
    for (const TagLib::String &field : fields) {
        QString name = toQt(field);
        bool numeric = false;
        const int number = name.toInt(&numeric);
        if (numeric && number >= 0 && number < 256 && !TagLib::ID3v1::genre(number).isEmpty())
            name = toQt(TagLib::ID3v1::genre(number));
        if (!names.contains(name))
            names.append(name);
    }
    return names.join(TagLibText::ValueSeparator);
}

class Id3v2Fields
{
public:
    explicit Id3v2Fields(TagLib::ID3v2::Tag *tag) : m_tag(tag) {}

    // The text of the first frame with the id.
    QString frame(const char *id) const
    {
        const TagLib::ID3v2::FrameList &frames = m_tag->frameListMap()[id];
        if (frames.isEmpty())
            return QString();
        if (auto *text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame *>(frames.front())) {
            if (QByteArray(id) == "TCON")
                return genreText(text->fieldList());
            return joined(text->fieldList());
        }
        return toQt(frames.front()->toString());
    }

    // A user-defined text frame (TXXX) by its description, in any letter case.
    QString userText(const QString &description) const
    {
        for (TagLib::ID3v2::Frame *frame : m_tag->frameListMap()["TXXX"]) {
            auto *user = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame *>(frame);
            if (!user || toQt(user->description()).compare(description, Qt::CaseInsensitive) != 0)
                continue;
            TagLib::StringList values = user->fieldList();
            if (!values.isEmpty())
                values.erase(values.begin()); // the description
            return joined(values);
        }
        return QString();
    }

    // The date: the year frame. TagLib reads an ID3v2.2 or ID3v2.3 year
    // frame as a recording-time frame (joined with the day and month frame
    // when there is one), so there the year is its first four characters. An
    // ID3v2.4 tag has no year frame of its own (writers put the date into the
    // recording time): there the recording time is the date, as stored, where
    // no year frame is present.
    QString year() const
    {
        if (m_tag->header()->majorVersion() >= 4) {
            const QString year = frame("TYER");
            return year.isEmpty() ? frame("TDRC") : year;
        }
        const QString date = frame("TDRC");
        if (!m_tag->frameListMap()["TDAT"].isEmpty() && date.size() > 4)
            return date.left(4);
        return date;
    }

    // The comment a person wrote: the first comment frame with an empty
    // description (others hold player data such as iTunNORM), else the first.
    QString comment() const
    {
        const TagLib::ID3v2::FrameList &frames = m_tag->frameListMap()["COMM"];
        for (TagLib::ID3v2::Frame *frame : frames) {
            auto *comm = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(frame);
            if (comm && comm->description().isEmpty())
                return toQt(comm->text());
        }
        if (auto *first = frames.isEmpty()
                              ? nullptr
                              : dynamic_cast<TagLib::ID3v2::CommentsFrame *>(frames.front()))
            return toQt(first->text());
        return QString();
    }

    void picture(TTagInfo &info, QByteArray &data) const
    {
        const TagLib::ID3v2::FrameList &frames = m_tag->frameListMap()["APIC"];
        if (frames.isEmpty())
            return;
        auto *pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frames.front());
        if (!pic || pic->picture().isEmpty() || pic->mimeType().isEmpty())
            return;
        data = QByteArray(pic->picture().data(), int(pic->picture().size()));
        info.ImageType = MimeToImageType(toQt(pic->mimeType()).toLower().trimmed());
    }

private:
    TagLib::ID3v2::Tag *m_tag;
};

void copyId3v2(TagLib::ID3v2::Tag *tag, TTagInfo &info, QByteArray &picture)
{
    const Id3v2Fields f(tag);
    info.Title = f.frame("TIT2");
    info.Artist = f.frame("TPE1");
    info.Genre = f.frame("TCON");
    // "3/12": the total is the part after the "/" (split by the reader); a
    // plain "3" has no total.
    info.TrackNumber = f.frame("TRCK");
    info.TotalTracks.clear();
    info.Date = f.year();
    info.Composer = f.frame("TCOM");
    info.Album = f.frame("TALB");
    info.Comment = f.comment();
    info.ArtistSort = f.frame("TSOP");
    info.AlbumSort = f.frame("TSOA");
    info.ComposerSort = f.frame("TSOC");
    info.AlbumArtistSort = f.frame("TSO2");
    info.TitleSort = f.frame("TSOT");
    info.AlbumArtist = f.frame("TPE2");
    // Fields ID3v2 has no frame for are read from user-defined text frames.
    info.Performer = f.userText(QStringLiteral("ARTIST"));
    info.AlbumComposer = f.userText(QStringLiteral("COMPOSER"));
    // The disc number and total come from the part-of-set frame ("1/2").
    const QString part = f.frame("TPOS");
    const int slash = part.indexOf(QLatin1Char('/'));
    info.DiscNumber = slash >= 0 ? part.left(slash) : part;
    info.TotalDiscs = slash >= 0 ? part.mid(slash + 1) : QString();
    if (info.TotalDiscs.isEmpty())
        info.TotalDiscs = f.userText(QStringLiteral("TOTALDISCS"));
    info.Gains.AlbumGain = GainText(f.userText(QStringLiteral("REPLAYGAIN_ALBUM_GAIN")));
    info.Gains.AlbumPeak = GainText(f.userText(QStringLiteral("REPLAYGAIN_ALBUM_PEAK")));
    info.Gains.TrackGain = GainText(f.userText(QStringLiteral("REPLAYGAIN_TRACK_GAIN")));
    info.Gains.TrackPeak = GainText(f.userText(QStringLiteral("REPLAYGAIN_TRACK_PEAK")));
    f.picture(info, picture);
}

// ---- APEv2 ----

// The offset of an APEv2 footer: at the very end, or before an ID3v1 tag.
long apeFooterOffset(TagLib::File &file)
{
    const long size = file.length();
    for (const long footer : {size - 32, size - 128 - 32}) {
        if (footer < 0)
            continue;
        file.seek(footer);
        if (file.readBlock(8) == TagLib::ByteVector("APETAGEX"))
            return footer;
    }
    return -1;
}

class ApeFields
{
public:
    explicit ApeFields(TagLib::APE::Tag *tag) : m_items(tag->itemListMap()) {}

    // The first of the keys (any letter case) that has a value.
    QString item(std::initializer_list<const char *> keys) const
    {
        for (const char *key : keys) {
            const QString wanted = QString::fromLatin1(key);
            for (auto it = m_items.begin(); it != m_items.end(); ++it) {
                const TagLib::APE::Item &item = it->second;
                if (item.type() == TagLib::APE::Item::Text && !item.values().isEmpty() &&
                    toQt(it->first).compare(wanted, Qt::CaseInsensitive) == 0)
                    return joined(item.values());
            }
        }
        return QString();
    }

    // The first binary item that holds a picture, the front cover first.
    void picture(TTagInfo &info, QByteArray &data) const
    {
        const QString front = QStringLiteral("Cover Art (Front)");
        for (const auto &entry : m_items) {
            if (toQt(entry.first).compare(front, Qt::CaseInsensitive) == 0 &&
                takePicture(entry.second, info, data))
                return;
        }
        for (const auto &entry : m_items) {
            if (takePicture(entry.second, info, data))
                return;
        }
    }

private:
    static bool takePicture(const TagLib::APE::Item &item, TTagInfo &info, QByteArray &data)
    {
        if (item.type() != TagLib::APE::Item::Binary)
            return false;
        const TagLib::ByteVector &bytes = item.binaryData();
        const QString type = FindApePicture(QByteArray(bytes.data(), int(bytes.size())), &data);
        if (type.isEmpty())
            return false;
        info.ImageType = type;
        return true;
    }

    const TagLib::APE::ItemListMap &m_items;
};

void copyApe(TagLib::APE::Tag *tag, TTagInfo &info, QByteArray &picture)
{
    const ApeFields f(tag);
    info.Title = f.item({"Title"});
    info.Artist = f.item({"Artist"});
    info.Genre = f.item({"Genre"});
    info.TrackNumber = f.item({"Track"});
    info.Performer = f.item({"Performer"});
    info.Date = f.item({"Year"});
    info.Composer = f.item({"Composer"});
    info.Album = f.item({"Album"});
    info.Comment = f.item({"Comment"});
    info.ArtistSort = f.item({"ArtistSort"});
    info.AlbumSort = f.item({"AlbumSort"});
    info.ComposerSort = f.item({"ComposerSort"});
    info.AlbumArtistSort = f.item({"AlbumArtistSort"});
    info.TitleSort = f.item({"NameSort"});
    info.TotalTracks = f.item({"TrackTotal", "TotalTracks"});
    info.AlbumArtist = f.item({"AlbumArtist", "Album Artist"});
    info.DiscNumber = f.item({"DISCNUMBER", "Disc"});
    info.TotalDiscs = f.item({"DiscTotal", "TotalDiscs"});
    info.AlbumComposer = f.item({"AlbumComposer"});
    info.Gains.AlbumGain = GainText(f.item({"REPLAYGAIN_ALBUM_GAIN"}));
    info.Gains.AlbumPeak = GainText(f.item({"REPLAYGAIN_ALBUM_PEAK"}));
    info.Gains.TrackGain = GainText(f.item({"REPLAYGAIN_TRACK_GAIN"}));
    info.Gains.TrackPeak = GainText(f.item({"REPLAYGAIN_TRACK_PEAK"}));
    f.picture(info, picture);
}

} // namespace

bool ReadId3v2Container(const QString &path, TTagInfo &info, QByteArray &picture)
{
    auto stream = openStream(path);
    if (!stream)
        return false;
    {
        RawFile raw(stream.get());
        raw.seek(0);
        if (raw.readBlock(3) == TagLib::ByteVector("ID3")) {
            TagLib::ID3v2::Tag tag(&raw, 0);
            copyId3v2(&tag, info, picture);
            return true;
        }
    }
    // An ID3v2 tag in a chunk of a WAV or AIFF file.
    stream->seek(0);
    if (TagLib::RIFF::WAV::File::isSupported(stream.get())) {
        TagLib::RIFF::WAV::File wav(stream.get(), false);
        if (wav.isValid() && wav.hasID3v2Tag()) {
            copyId3v2(wav.ID3v2Tag(), info, picture);
            return true;
        }
        return false;
    }
    stream->seek(0);
    if (TagLib::RIFF::AIFF::File::isSupported(stream.get())) {
        TagLib::RIFF::AIFF::File aiff(stream.get(), false);
        if (aiff.isValid() && aiff.hasID3v2Tag()) {
            copyId3v2(aiff.tag(), info, picture);
            return true;
        }
    }
    return false;
}

bool ReadApeContainer(const QString &path, TTagInfo &info, QByteArray &picture)
{
    auto stream = openStream(path);
    if (!stream)
        return false;
    RawFile raw(stream.get());
    const long footer = apeFooterOffset(raw);
    if (footer < 0)
        return false;
    TagLib::APE::Tag tag(&raw, footer);
    copyApe(&tag, info, picture);
    return true;
}

bool ReadId3v1Container(const QString &path, TTagInfo &info, QByteArray &)
{
    auto stream = openStream(path);
    if (!stream)
        return false;
    RawFile raw(stream.get());
    const long offset = raw.length() - 128;
    if (offset < 0)
        return false;
    raw.seek(offset);
    if (raw.readBlock(3) != TagLib::ByteVector("TAG"))
        return false;
    TagLib::ID3v1::Tag tag(&raw, offset);
    info.Title = toQt(tag.title());
    info.Artist = toQt(tag.artist());
    info.Genre = toQt(tag.genre());
    info.TrackNumber = QString::number(tag.track());
    info.Date = tag.year() > 0 ? QString::number(tag.year()) : QString();
    info.Album = toQt(tag.album());
    info.Comment = toQt(tag.comment());
    return true;
}
