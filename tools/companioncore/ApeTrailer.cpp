#include "ApeTrailer.h"

#include <taglib/apefooter.h>
#include <taglib/apetag.h>
#include <taglib/tfile.h>

namespace
{

// A TagLib file with no format of its own: it only gives APE::Tag a way to
// read and lets us replace bytes.
class RawFile : public TagLib::File
{
public:
    RawFile(TagLib::FileName name) : TagLib::File(name) {}
    TagLib::Tag *tag() const override { return nullptr; }
    TagLib::AudioProperties *audioProperties() const override { return nullptr; }
    bool save() override { return false; }

    using TagLib::File::insert;
};

const long kFooterSize = 32;
const long kId3v1Size = 128;

} // namespace

struct ApeTrailer::Private {
    std::unique_ptr<RawFile> file;
    std::unique_ptr<TagLib::APE::Tag> tag;
    long tagStart = 0;  // where the old tag begins (or the new one goes)
    long tagLength = 0; // bytes of the old tag, header and footer included
};

ApeTrailer::ApeTrailer(const char *path, bool forWriting) : d(new Private)
{
    d->file.reset(new RawFile(path));
    if (!d->file->isOpen() || (forWriting && d->file->readOnly())) {
        d->file.reset();
        return;
    }
    RawFile &file = *d->file;
    long end = file.length();
    if (end >= kId3v1Size) {
        file.seek(end - kId3v1Size);
        if (file.readBlock(3) == TagLib::ByteVector("TAG", 3))
            end -= kId3v1Size;
    }
    d->tagStart = end;
    if (end >= kFooterSize) {
        file.seek(end - kFooterSize);
        if (file.readBlock(8) == TagLib::APE::Tag::fileIdentifier()) {
            d->tag.reset(new TagLib::APE::Tag(&file, end - kFooterSize));
            const long length = long(d->tag->footer()->completeTagSize());
            if (length >= kFooterSize && length <= end) {
                d->tagStart = end - length;
                d->tagLength = length;
            } else {
                d->tag.reset(); // a damaged footer: start afresh after it
            }
        }
    }
    if (!d->tag)
        d->tag.reset(new TagLib::APE::Tag);
}

ApeTrailer::~ApeTrailer() = default;

bool ApeTrailer::isOpen() const
{
    return d->file != nullptr;
}

bool ApeTrailer::hadTag() const
{
    return d->tagLength > 0;
}

TagLib::APE::Tag *ApeTrailer::tag() const
{
    return d->tag.get();
}

bool ApeTrailer::save()
{
    if (!d->file)
        return false;
    const TagLib::ByteVector data = d->tag->render();
    d->file->insert(data, TagLib::ulong(d->tagStart), TagLib::ulong(d->tagLength));
    d->tagLength = long(data.size());
    return true;
}
