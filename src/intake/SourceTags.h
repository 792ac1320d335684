#pragma once

#include <QString>

class LogWriter;
class MediaInfoFile;
class TTagReader;
struct TTagInfo;

// What reading a source's tags needs besides the file.
struct SourceTagOptions {
    // The general setting "Use MediaInfo to read tags from audio files": a
    // source with a video stream is then read by libmediainfo.
    bool useMediaInfoForVideo = false;
    QString probeToolPath;   // ffprobe, for the ReplayGain values on that path
    QString pictureToolPath; // the picture tool, for the picture type on that path
    LogWriter *log = nullptr;
    // The source already open in libmediainfo: asked (whether it is lossless)
    // instead of opening the file once more.
    const MediaInfoFile *openFile = nullptr;
};

// Fills `info` for a file entry: nothing happens when the file does not
// exist. An audio-only source (or any source while the setting is off) is
// read by the tag reader, a video source by libmediainfo. Then the artist
// fall-backs, quote stripping, two-digit numbers, Lossless, the safe names
// and SourceKind "audio" are applied. On the libmediainfo path the picture
// type comes from the picture tool and, for a lossless source, the
// ReplayGain values from the probe tool.
void ReadSourceTags(TTagReader &reader, const QString &path, bool audioOnly,
                    const SourceTagOptions &options, TTagInfo &info);

// The libmediainfo path alone: the general stream's tag fields. False (and
// `info` unchanged) when the library has no instance for the file.
bool ReadTagsWithMediaInfo(const QString &path, TTagInfo &info);
