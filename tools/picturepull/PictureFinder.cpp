/*
 * Collects the raw bytes of the pictures embedded in an audio file. EmbeddedPictures lets
 * DetectContainer choose the TagLib file class, then passes the file's tags to the helper for that
 * tag format. The helpers append to one shared list, so the order of calls sets the order of the
 * result. Bytes are copied out while the file object is alive, since TagLib's tags belong to it.
 */
#include "PictureFinder.h"

#include "ApeTrailer.h"
#include "ContainerKind.h"

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/trueaudiofile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <deque>

namespace
{

using Pictures = std::vector<std::string>;

// Built from pointer and size, so zero bytes inside the image are kept.
std::string bytes(const TagLib::ByteVector &v)
{
    return std::string(v.data(), v.size());
}

void addId3v2(Pictures &out, TagLib::ID3v2::Tag *tag)
{
    // Tag accessors can return null when the file has no such tag, which counts as no pictures.
    if (!tag)
        return;
    for (TagLib::ID3v2::Frame *frame : tag->frameList("APIC")) {
        // TagLib may represent an APIC frame by another class when it cannot parse it as a
        // picture; the cast filters those out.
        if (auto *apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame))
            out.push_back(bytes(apic->picture()));
    }
}

void addFlacPictures(Pictures &out, const TagLib::List<TagLib::FLAC::Picture *> &pictures)
{
    for (TagLib::FLAC::Picture *picture : pictures)
        out.push_back(bytes(picture->data()));
}

void addXiph(Pictures &out, TagLib::Ogg::XiphComment *comment)
{
    if (comment)
        addFlacPictures(out, comment->pictureList());
}

// APEv2 keeps items by name, not in file order: the front cover comes first,
// then every other "Cover Art (...)" item. A binary item holds a file name, a
// zero byte, then the picture.
void addApe(Pictures &out, TagLib::APE::Tag *tag)
{
    if (!tag)
        return;
    // TagLib stores APE item keys in upper case, so the comparisons use upper case too.
    const TagLib::String front("COVER ART (FRONT)");
    const TagLib::APE::ItemListMap &items = tag->itemListMap();
    // The map is walked in key order, where "COVER ART (BACK)" comes before "COVER ART (FRONT)".
    // Pushing the front cover to the head of the deque reverses that pair.
    std::deque<TagLib::APE::Item> covers;
    for (auto it = items.begin(); it != items.end(); ++it) {
        // Text items are passed over even under a cover name, because they hold no image bytes.
        if (it->second.type() != TagLib::APE::Item::Binary || !it->first.startsWith("COVER ART"))
            continue;
        if (it->first == front)
            covers.push_front(it->second);
        else
            covers.push_back(it->second);
    }
    for (const TagLib::APE::Item &item : covers) {
        const TagLib::ByteVector data = item.binaryData();
        // Only the first zero byte separates name and picture, as image data can contain zeros
        // itself. With "cover.jpg" in front, the zero is at 9 and the picture starts at 10.
        // Without a zero the whole item is taken as the picture.
        const int zero = data.find(TagLib::ByteVector(1, '\0'));
        out.push_back(bytes(zero >= 0 ? data.mid(TagLib::uint(zero) + 1) : data));
    }
}

void addMp4(Pictures &out, TagLib::MP4::File &file)
{
    TagLib::MP4::Tag *tag = file.tag();
    if (!tag || !tag->contains("covr"))
        return;
    // The single "covr" item can hold several covers, which keep their list order.
    for (const TagLib::MP4::CoverArt &cover : tag->item("covr").toCoverArtList())
        out.push_back(bytes(cover.data()));
}

void addAsf(Pictures &out, TagLib::ASF::File &file)
{
    TagLib::ASF::Tag *tag = file.tag();
    if (!tag || !tag->contains("WM/Picture"))
        return;
    for (const TagLib::ASF::Attribute &attribute : tag->attribute("WM/Picture")) {
        const TagLib::ASF::Picture picture = attribute.toPicture();
        // An attribute that does not parse as a picture gives an invalid one and is skipped.
        if (picture.isValid())
            out.push_back(bytes(picture.picture()));
    }
}

void addApeTrailer(Pictures &out, const char *path)
{
    ApeTrailer trailer(path, false);
    // The tag is read only when the trailer is open and reports one; its pictures are copied
    // before trailer goes out of scope.
    if (trailer.isOpen() && trailer.hadTag())
        addApe(out, trailer.tag());
}

} // namespace

std::vector<std::string> EmbeddedPictures(const std::string &path)
{
    // Stays empty for an unknown container as well as for a file without pictures, so callers
    // cannot tell the two apart.
    Pictures out;
    const TagLib::FileName fileName(path.c_str());
    switch (DetectContainer(path.c_str())) {
    case ContainerKind::Mpeg: {
        // The false argument, here and in the cases below, tells TagLib not to read audio
        // properties, which are not needed for pictures.
        TagLib::MPEG::File file(fileName, false);
        addId3v2(out, file.ID3v2Tag());
        // Nothing removes duplicates: a picture held in both tags is returned twice, the ID3v2 one
        // first.
        addApe(out, file.APETag());
        break;
    }
    case ContainerKind::Flac: {
        TagLib::FLAC::File file(fileName, false);
        // FLAC's own picture blocks come before those of an ID3v2 tag.
        addFlacPictures(out, file.pictureList());
        addId3v2(out, file.ID3v2Tag());
        break;
    }
    case ContainerKind::Mp4: {
        TagLib::MP4::File file(fileName, false);
        addMp4(out, file);
        break;
    }
    // The four Ogg kinds need different file classes to find the comment, but all of them yield a
    // XiphComment, so they share addXiph.
    case ContainerKind::OggVorbis: {
        TagLib::Ogg::Vorbis::File file(fileName, false);
        addXiph(out, file.tag());
        break;
    }
    case ContainerKind::OggOpus: {
        TagLib::Ogg::Opus::File file(fileName, false);
        addXiph(out, file.tag());
        break;
    }
    case ContainerKind::OggFlac: {
        TagLib::Ogg::FLAC::File file(fileName, false);
        addXiph(out, file.tag());
        break;
    }
    case ContainerKind::OggSpeex: {
        TagLib::Ogg::Speex::File file(fileName, false);
        addXiph(out, file.tag());
        break;
    }
    case ContainerKind::Asf: {
        TagLib::ASF::File file(fileName, false);
        addAsf(out, file);
        break;
    }
    case ContainerKind::Ape: {
        TagLib::APE::File file(fileName, false);
        addApe(out, file.APETag());
        break;
    }
    case ContainerKind::WavPack: {
        TagLib::WavPack::File file(fileName, false);
        addApe(out, file.APETag());
        break;
    }
    case ContainerKind::Mpc: {
        TagLib::MPC::File file(fileName, false);
        addApe(out, file.APETag());
        break;
    }
    case ContainerKind::Tta: {
        TagLib::TrueAudio::File file(fileName, false);
        addId3v2(out, file.ID3v2Tag());
        // TagLib's TrueAudio class offers ID3 tags only, so an APE tag is read separately through
        // ApeTrailer.
        addApeTrailer(out, path.c_str());
        break;
    }
    case ContainerKind::Tak:
        addApeTrailer(out, path.c_str());
        break;
    case ContainerKind::Wav: {
        TagLib::RIFF::WAV::File file(fileName, false);
        addId3v2(out, file.ID3v2Tag());
        break;
    }
    case ContainerKind::Aiff: {
        TagLib::RIFF::AIFF::File file(fileName, false);
        // For AIFF, tag() already returns the ID3v2 tag.
        addId3v2(out, file.tag());
        break;
    }
    case ContainerKind::Unknown:
        break;
    }
    return out;
}
