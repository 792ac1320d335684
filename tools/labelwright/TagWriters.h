#pragma once

#include "TagValues.h"

#include <string>
#include <vector>

#include <taglib/tbytevector.h>
#include <taglib/tstring.h>

namespace TagLib
{
namespace ID3v2
{
class Tag;
}
namespace MP4
{
class Tag;
}
namespace Ogg
{
class XiphComment;
}
namespace ASF
{
class Tag;
}
namespace APE
{
class Tag;
}
namespace RIFF
{
namespace Info
{
class Tag;
}
} // namespace RIFF
namespace FLAC
{
class Picture;
}
} // namespace TagLib

// Writes the values into the file at path, whose tag family the tag file
// names; the file's container is told by its bytes and must be one the family
// fits. True when TagLib saved the file; otherwise *error says why (the file
// may then be damaged: callers work on a copy). Values that have no place in
// the format are named in *notes.
bool WriteTags(ToolTagFile::Family family, const std::string &path, const TagValues &values,
               std::string *error, std::vector<std::string> *notes);

// True when the file still opens as valid audio of its container.
bool ReadsBackAsAudio(const std::string &path);

// Each format's natural places for the values.
void FillId3v2(TagLib::ID3v2::Tag *tag, const TagValues &values);
// A value that has no place in MP4 (a track number that is not a number) is
// named in *notes; the other values are set.
void FillMp4(TagLib::MP4::Tag *tag, const TagValues &values, std::vector<std::string> *notes);
// The Vorbis comment of Ogg files and FLAC; pictures are added by the caller
// (a PICTURE block in FLAC, METADATA_BLOCK_PICTURE in Ogg).
void FillXiph(TagLib::Ogg::XiphComment *comment, const TagValues &values);
void FillAsf(TagLib::ASF::Tag *tag, const TagValues &values);
void FillApe(TagLib::APE::Tag *tag, const TagValues &values);
void FillInfo(TagLib::RIFF::Info::Tag *tag, const TagValues &values);
// RIFF INFO text is read and written as UTF-8 from then on (call it before
// opening the file).
void UseUtf8ForInfo();

// A front-cover picture block for FLAC and Ogg; null without a cover.
TagLib::FLAC::Picture *NewFlacCover(const TagValues &values);

// UTF-8 text and bytes as TagLib takes them.
TagLib::String ToTagString(const std::string &text);
TagLib::ByteVector ToByteVector(const std::string &bytes);
// The MIME type of the cover; "application/octet-stream" for a picture of a
// format we do not know.
TagLib::String CoverMimeType(const TagValues &values);
