#pragma once

#include "intake/TagContainers.h"

#include <QByteArray>
#include <QString>

struct TTagInfo;

// Reads the tags of a source file. Every container is looked for, by the
// file's content, in the order a user expects: the file format's own (MP4,
// FLAC, Ogg Vorbis/Opus, WMA, WAV INFO), then ID3v2, APEv2 and ID3v1. The
// first found gives the record, even when it holds no values; each later one
// fills only what is still empty. The reader keeps the last file's picture
// data until the next read.
class TTagReader
{
public:
    // Fills `info` from the file's tag containers: ImageType is "fff" first,
    // then the type of the first picture found; a number written "3/12" is
    // split into TrackNumber and TotalTracks. Gives the first container
    // found, None when the file holds no tag (the record then keeps what it
    // had, with ImageType "fff").
    TagContainer ReadTags(const QString &path, TTagInfo &info);

    // The bytes of the picture the last read found, empty when none.
    const QByteArray &PictureData() const { return m_picture; }

private:
    QByteArray m_picture;
};
