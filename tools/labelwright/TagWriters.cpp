/*
 * Writes a set of tag values into an audio file through the TagLib class that fits its container.
 * WriteTags detects the container from the file, checks it against the tag family asked for and
 * hands over to one writer per format. Each writer opens the file, fills the tag with the format's
 * Fill function and saves, reporting failure through *error. ReadsBackAsAudio is the separate
 * check for afterwards: it detects the container afresh and opens the file again.
 */
#include "TagWriters.h"

#include "ApeTrailer.h"
#include "ContainerKind.h"

#include <taglib/apefile.h>
#include <taglib/asffile.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

using namespace TagLib;

String ToTagString(const std::string &text)
{
    return String(ToByteVector(text), String::UTF8);
}

ByteVector ToByteVector(const std::string &bytes)
{
    // The length is passed along, so zero bytes inside a picture do not cut it short.
    return ByteVector(bytes.data(), uint(bytes.size()));
}

String CoverMimeType(const TagValues &values)
{
    const std::string mime = ImageMimeType(values.coverKind);
    return ToTagString(mime.empty() ? std::string("application/octet-stream") : mime);
}

namespace
{

// Replaces the front covers of a picture list owner (FLAC file or Vorbis
// comment) by the new one, which goes first; other pictures follow in their
// order.
template <typename Owner> void replaceFrontCover(Owner *owner, FLAC::Picture *cover)
{
    // Without a new cover the pictures already in the file stay, front covers included.
    if (!cover)
        return;
    std::vector<FLAC::Picture *> others;
    // Walks a copy of the list, because removePicture changes the owner's own list during the
    // loop.
    for (FLAC::Picture *old : List<FLAC::Picture *>(owner->pictureList())) {
        const bool front = old->type() == FLAC::Picture::FrontCover;
        // The second argument tells TagLib to delete the picture. Old front covers are freed; the
        // others are only detached, since they are added again below and must stay alive until
        // then.
        owner->removePicture(old, front);
        if (!front)
            others.push_back(old);
    }
    // The owner takes over the picture and frees it later, so it must not be deleted here. The
    // other pictures were taken out as well so that the new cover can come first.
    owner->addPicture(cover);
    for (FLAC::Picture *other : others)
        owner->addPicture(other);
}

// Returns false so that a caller can set the message and leave in one statement.
bool fail(std::string *error, const std::string &text)
{
    *error = text;
    return false;
}

bool saved(bool ok, std::string *error)
{
    return ok || fail(error, "TagLib could not save the file");
}

bool writeMp4(FileName name, const TagValues &values, std::string *error,
              std::vector<std::string> *notes)
{
    // The false tells TagLib not to read the audio properties, which tagging does not need. The
    // other writers open their files the same way.
    MP4::File file(name, false);
    if (!file.isValid() || !file.tag())
        return fail(error, "TagLib cannot read the MP4 file");
    FillMp4(file.tag(), values, notes);
    return saved(file.save(), error);
}

bool writeMpeg(FileName name, const TagValues &values, std::string *error)
{
    MPEG::File file(name, false);
    if (!file.isValid())
        return fail(error, "TagLib cannot read the MP3 file");
    // The true creates the tag when the file has none, so the pointer is not null.
    FillId3v2(file.ID3v2Tag(true), values);
    // Saves the ID3v2 tag alone, as version 2.4. StripNone leaves other tags in the file, and
    // DoNotDuplicate keeps TagLib from copying values between ID3v1 and ID3v2.
    return saved(file.save(MPEG::File::ID3v2, File::StripNone, ID3v2::v4, File::DoNotDuplicate),
                 error);
}

template <typename OggFile>
bool writeOgg(FileName name, const TagValues &values, std::string *error)
{
    OggFile file(name, false);
    if (!file.isValid() || !file.tag())
        return fail(error, "TagLib cannot read the Ogg file");
    FillXiph(file.tag(), values);
    replaceFrontCover(file.tag(), NewFlacCover(values));
    return saved(file.save(), error);
}

bool writeFlac(FileName name, const TagValues &values, std::string *error)
{
    FLAC::File file(name, false);
    if (!file.isValid())
        return fail(error, "TagLib cannot read the FLAC file");
    FillXiph(file.xiphComment(true), values);
    // In FLAC the pictures belong to the file, so the file is the owner here; in writeOgg it is
    // the comment.
    replaceFrontCover(&file, NewFlacCover(values));
    return saved(file.save(), error);
}

bool writeAsf(FileName name, const TagValues &values, std::string *error)
{
    ASF::File file(name, false);
    if (!file.isValid() || !file.tag())
        return fail(error, "TagLib cannot read the WMA file");
    FillAsf(file.tag(), values);
    return saved(file.save(), error);
}

template <typename ApeFile>
bool writeApeFile(FileName name, const TagValues &values, std::string *error)
{
    ApeFile file(name, false);
    if (!file.isValid())
        return fail(error, "TagLib cannot read the file");
    FillApe(file.APETag(true), values);
    return saved(file.save(), error);
}

bool writeApeTrailer(const std::string &path, const TagValues &values, std::string *error)
{
    // Works on the path itself, as no TagLib file class is used for the containers that end up
    // here.
    ApeTrailer trailer(path.c_str(), true);
    if (!trailer.isOpen())
        return fail(error, "Cannot open the file for writing");
    FillApe(trailer.tag(), values);
    return saved(trailer.save(), error);
}

bool writeWav(FileName name, const TagValues &values, std::string *error)
{
    // Has to come before the file is opened, because the constructor already decodes the INFO text
    // that is there.
    UseUtf8ForInfo();
    RIFF::WAV::File file(name, false);
    if (!file.isValid())
        return fail(error, "TagLib cannot read the WAV file");
    // The values go into both the INFO list and the ID3v2 tag, and AllTags below saves the two
    // together, so they agree after a write.
    FillInfo(file.InfoTag(), values);
    FillId3v2(file.ID3v2Tag(), values);
    return saved(file.save(RIFF::WAV::File::AllTags, File::StripNone, ID3v2::v4), error);
}

bool writeApeFamily(ContainerKind kind, FileName name, const std::string &path,
                    const TagValues &values, std::string *error)
{
    // One family covers several containers, so the detected kind and not the family picks the
    // class. The first three have a TagLib file class with an APE tag; TTA and TAK go through
    // ApeTrailer.
    switch (kind) {
    case ContainerKind::Ape:
        return writeApeFile<APE::File>(name, values, error);
    case ContainerKind::WavPack:
        return writeApeFile<WavPack::File>(name, values, error);
    case ContainerKind::Mpc:
        return writeApeFile<MPC::File>(name, values, error);
    case ContainerKind::Tta:
    case ContainerKind::Tak:
        return writeApeTrailer(path, values, error);
    default:
        return fail(error, "The file is not Monkey's Audio, WavPack, MusePack, TTA or TAK audio");
    }
}

bool writeOggFamily(ContainerKind kind, FileName name, const TagValues &values, std::string *error)
{
    switch (kind) {
    case ContainerKind::OggVorbis:
        return writeOgg<Ogg::Vorbis::File>(name, values, error);
    case ContainerKind::OggOpus:
        return writeOgg<Ogg::Opus::File>(name, values, error);
    default:
        return fail(error, "The file is not Ogg Vorbis or Opus audio");
    }
}

bool expect(ContainerKind kind, ContainerKind wanted, const char *what, std::string *error)
{
    // Used on the left of && in WriteTags: on a mismatch the writer is not called, so the file is
    // not opened for tagging and *error names the expected format.
    return kind == wanted || fail(error, std::string("The file is not ") + what + " audio");
}

} // namespace

bool WriteTags(ToolTagFile::Family family, const std::string &path, const TagValues &values,
               std::string *error, std::vector<std::string> *notes)
{
    using ToolTagFile::Family;
    const FileName name(path.c_str());
    // Detected once, before a writer opens the file. A file with a misleading extension is thus
    // refused or handled by its real container.
    const ContainerKind kind = DetectContainer(path.c_str());
    switch (family) {
    case Family::Mp4:
    // ALAC audio sits in an MP4 container here, so both families share one writer.
    case Family::Alac:
        return expect(kind, ContainerKind::Mp4, "MP4", error) &&
               writeMp4(name, values, error, notes);
    case Family::Id3v2:
        return expect(kind, ContainerKind::Mpeg, "MP3", error) && writeMpeg(name, values, error);
    case Family::Ogg:
        return writeOggFamily(kind, name, values, error);
    case Family::Wma:
        return expect(kind, ContainerKind::Asf, "WMA", error) && writeAsf(name, values, error);
    case Family::Flac:
        return expect(kind, ContainerKind::Flac, "FLAC", error) && writeFlac(name, values, error);
    case Family::Apev2:
        return writeApeFamily(kind, name, path, values, error);
    case Family::Wav:
        return expect(kind, ContainerKind::Wav, "WAV", error) && writeWav(name, values, error);
    }
    // Reached only by a value outside the enum, since each family returns from its own case.
    return fail(error, "Unknown tag type");
}

bool ReadsBackAsAudio(const std::string &path)
{
    const FileName name(path.c_str());
    // Takes no family, so the caller need not say what was written. The file objects are
    // temporaries, closed again before the function returns, and nothing is saved.
    switch (DetectContainer(path.c_str())) {
    case ContainerKind::Mp4:
        return MP4::File(name, false).isValid();
    case ContainerKind::Mpeg:
        return MPEG::File(name, false).isValid();
    case ContainerKind::OggVorbis:
        return Ogg::Vorbis::File(name, false).isValid();
    case ContainerKind::OggOpus:
        return Ogg::Opus::File(name, false).isValid();
    case ContainerKind::Asf:
        return ASF::File(name, false).isValid();
    case ContainerKind::Flac:
        return FLAC::File(name, false).isValid();
    case ContainerKind::Ape:
        return APE::File(name, false).isValid();
    case ContainerKind::WavPack:
        return WavPack::File(name, false).isValid();
    case ContainerKind::Mpc:
        return MPC::File(name, false).isValid();
    case ContainerKind::Wav:
        return RIFF::WAV::File(name, false).isValid();
    case ContainerKind::Tta:
    case ContainerKind::Tak:
        // For these two the answer comes from the tag and not from an isValid() call; the false
        // here contrasts with the true that writeApeTrailer passes for writing.
        return ApeTrailer(path.c_str(), false).hadTag();
    default:
        return false;
    }
}
