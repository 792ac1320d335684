#include "intake/UnitTagReader.h"

#include "common/UnitTagTypes.h"
#include "intake/TagTextRules.h"

#include <QFileInfo>

namespace
{

using ContainerReader = bool (*)(const QString &, TTagInfo &, QByteArray &);

struct ContainerEntry {
    TagContainer container;
    ContainerReader read;
};

// A file's own container comes first: those of MP4, FLAC, Ogg, ASF and WAV
// files are bound to their format (a file holds at most one of them), while
// ID3v2, APEv2 and ID3v1 tags may stand in front of or behind any file. So a
// FLAC's Vorbis comments come before an ID3v2 tag a tool put in front of it,
// and an MP3's ID3v2 tag before its APEv2 and ID3v1 tags.
const ContainerEntry kContainerOrder[] = {
    {TagContainer::MP4, ReadMp4Container},           {TagContainer::FLAC, ReadFlacContainer},
    {TagContainer::OggVorbisOpus, ReadOggContainer}, {TagContainer::WMA, ReadWmaContainer},
    {TagContainer::WAV, ReadWavContainer},           {TagContainer::ID3v2, ReadId3v2Container},
    {TagContainer::APEv2, ReadApeContainer},         {TagContainer::ID3v1, ReadId3v1Container},
};

} // namespace

// Every container is read: the first found gives the record, each later one
// fills only the fields still empty (and the picture when there is none yet).
TagContainer TTagReader::ReadTags(const QString &path, TTagInfo &info)
{
    m_picture.clear();
    info.ImageType = NoPictureMarker();
    if (!QFileInfo(path).isFile())
        return TagContainer::None;
    TagContainer first = TagContainer::None;
    for (const ContainerEntry &entry : kContainerOrder) {
        TTagInfo read;
        if (first == TagContainer::None)
            read = info; // fields the container has no place for stay as given
        read.ImageType = NoPictureMarker();
        QByteArray picture;
        if (!entry.read(path, read, picture))
            continue;
        SplitTrackAndTotal(read);
        if (first == TagContainer::None) {
            first = entry.container;
            info = read;
            m_picture = picture;
            continue;
        }
        FillEmptyTagFields(info, read);
        if (m_picture.isEmpty() && !picture.isEmpty()) {
            m_picture = picture;
            info.ImageType = read.ImageType;
        }
    }
    return first;
}
