#pragma once

#include <QString>

class MediaInfoFile;

// What the file list shows about one audio stream, as libmediainfo words it.
// Empty bit rate, channel and sampling-rate texts read "0"; an empty codec,
// language or bit depth reads "unk".
struct AudioStreamTexts {
    QString bitRate;      // "BitRate/String", e.g. "128 kb/s"
    QString codec;        // see AudioCodecText
    QString channels;     // "Channel(s)/String", e.g. "2 channels"
    QString samplingRate; // "SamplingRate/String", e.g. "44.1 kHz"
    QString language;     // "Language/String3", e.g. "eng"
    QString bitDepth;     // "BitDepth" of the first audio stream, trimmed
};

AudioStreamTexts ReadAudioStreamTexts(const MediaInfoFile &file, int stream);

// The codec text of an audio stream. The library's "Codec" parameter is empty
// in the Debian build, so its "Format" stands in ("FLAC", "PCM", "AAC",
// "ALAC", "Opus", "AC-3", ...); for MPEG audio the layer is added from
// "Format_Profile": "MPEG Audio Layer 2", "MPEG Audio Layer 3".
QString AudioCodecText(const MediaInfoFile &file, int stream);

// The file size text of the general stream ("FileSize/String").
QString FileSizeText(const MediaInfoFile &file);

// The same texts from a file opened with MediaInfoFile::openPlain, worded
// here from the plain values; false when a value is one whose wording only
// the library knows (the file must then be opened with its texts).
bool ReadPlainAudioStreamTexts(const MediaInfoFile &file, int stream, AudioStreamTexts &texts);
// FileSizeText from a plainly opened file; null when only the library knows.
QString PlainFileSizeText(const MediaInfoFile &file);
