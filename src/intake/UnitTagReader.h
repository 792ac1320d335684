#pragma once

#include "intake/TagContainers.h"

#include <QByteArray>
#include <QString>

struct TTagInfo;

// Reads the tag of a source file. The containers are tried in a fixed order
// (ID3v2, MP4, APEv2, FLAC, Ogg Vorbis/Opus, WMA, WAV INFO, ID3v1), each by
// the file's content; the first found is used, even when it holds no values,
// and the later ones are not looked at. The reader keeps the last file's
// picture data until the next read.
class TTagReader
{
public:
    // Fills `info` from the file's first tag container: ImageType is "fff"
    // first, then the picture's type when the container holds one; a number
    // written "3/12" is split into TrackNumber and TotalTracks. Gives the
    // container used, None when the file holds no tag (the record then keeps
    // what it had, with ImageType "fff").
    TagContainer ReadTags(const QString &path, TTagInfo &info);

    // The bytes of the picture the last read found, empty when none.
    const QByteArray &PictureData() const { return m_picture; }

private:
    QByteArray m_picture;
};
