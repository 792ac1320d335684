#pragma once

#include <QString>

class MediaInfoFile;

// Questions about a source answered by libmediainfo. Each opens the file anew
// and gives its default when the file does not exist or the library has no
// instance for it.

// Milliseconds: the first video stream's "Duration", else the general one;
// 0 when neither is a number. Matroska writes fractional durations
// ("20000.000000"); they are rounded to whole milliseconds.
qint64 MediaDurationMs(const QString &path);
qint64 MediaDurationMs(const MediaInfoFile &file);

// True for an existing file that is not an ".avs" script and has no video stream.
bool IsAudioOnlySource(const QString &path);

// True for an ".m4a", ".m4b", ".aac" or ".mp4" file whose first audio stream
// is Apple Lossless.
bool IsAlacSource(const QString &path);

// True for ".flac", ".ape", ".tak", ".tta", ".wv", ".shn" and for ALAC sources.
bool IsLosslessSource(const QString &path);

// The same three answers from a file already open, for callers that ask
// several questions about one file (adding many files is the hot path).
bool IsAudioOnlySource(const MediaInfoFile &file, const QString &path);
bool IsAlacSource(const MediaInfoFile &file, const QString &path);
bool IsLosslessSource(const MediaInfoFile &file, const QString &path);

// The channel count of audio stream `stream`; 2 when unknown.
int AudioChannelCount(const QString &path, int stream);
int AudioChannelCount(const MediaInfoFile &file, int stream);

// A libmediainfo duration text as whole milliseconds: "2038" gives 2038,
// "20000.600000" gives 20001, anything that is not a number gives 0.
qint64 MediaInfoMsFromText(const QString &text);

// The number of streams of one kind, 0 when the text is not a plain number.
int MediaStreamCount(const MediaInfoFile &file, bool audio);
