#pragma once

#include <QByteArray>
#include <QString>

struct TTagInfo;

// The tag containers a source is searched for, in the order they are tried.
enum class TagContainer { None, ID3v2, MP4, APEv2, FLAC, OggVorbisOpus, WMA, WAV, ID3v1 };

// One container reader per format. Each looks at the file on its own (by
// content, not by extension) and returns false when the file holds no tag of
// its container. Otherwise it copies the container's fields into `info`
// (an item the tag lacks gives an empty text), sets info.ImageType from the
// first picture (left as it is when there is none) with the picture's bytes
// in `picture`, and returns true, even when the tag holds no values.
bool ReadId3v2Container(const QString &path, TTagInfo &info, QByteArray &picture);
bool ReadMp4Container(const QString &path, TTagInfo &info, QByteArray &picture);
bool ReadApeContainer(const QString &path, TTagInfo &info, QByteArray &picture);
bool ReadFlacContainer(const QString &path, TTagInfo &info, QByteArray &picture);
bool ReadOggContainer(const QString &path, TTagInfo &info, QByteArray &picture);
bool ReadWmaContainer(const QString &path, TTagInfo &info, QByteArray &picture);
bool ReadWavContainer(const QString &path, TTagInfo &info, QByteArray &picture);
bool ReadId3v1Container(const QString &path, TTagInfo &info, QByteArray &picture);
