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

const ContainerEntry kContainerOrder[] = {
    {TagContainer::ID3v2, ReadId3v2Container},       {TagContainer::MP4, ReadMp4Container},
    {TagContainer::APEv2, ReadApeContainer},         {TagContainer::FLAC, ReadFlacContainer},
    {TagContainer::OggVorbisOpus, ReadOggContainer}, {TagContainer::WMA, ReadWmaContainer},
    {TagContainer::WAV, ReadWavContainer},           {TagContainer::ID3v1, ReadId3v1Container},
};

} // namespace

TagContainer TTagReader::ReadTags(const QString &path, TTagInfo &info)
{
    m_picture.clear();
    info.ImageType = NoPictureMarker();
    if (!QFileInfo(path).isFile())
        return TagContainer::None;
    for (const ContainerEntry &entry : kContainerOrder) {
        TTagInfo read = info;
        QByteArray picture;
        if (!entry.read(path, read, picture))
            continue;
        info = read;
        m_picture = picture;
        SplitTrackAndTotal(info);
        return entry.container;
    }
    return TagContainer::None;
}
