#pragma once

#include <memory>

namespace TagLib
{
namespace APE
{
class Tag;
}
} // namespace TagLib

// An APEv2 tag at the end of any file (before a trailing ID3v1 tag), for
// formats that carry APEv2 but that TagLib does not open itself (TTA as
// TagLib sees it, TAK). Reading leaves the file as it is; save() replaces the
// old tag, or appends the new one, in place.
class ApeTrailer
{
public:
    // path is the native (byte) path.
    explicit ApeTrailer(const char *path, bool forWriting);
    ~ApeTrailer();

    bool isOpen() const;
    bool hadTag() const;
    // The tag read from the file, or an empty one; owned by this object.
    TagLib::APE::Tag *tag() const;
    bool save();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
