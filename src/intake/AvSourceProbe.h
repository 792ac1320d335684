#pragma once

#include "intake/AudioStreamTexts.h"

#include <QString>
#include <QVector>

// What libavformat reads of a source, for the files libmediainfo cannot
// parse (a Shorten file, some WavPack files, an MP3 behind a very large
// ID3v2 picture) but ffmpeg decodes. In-process and reentrant: several
// worker threads may probe different files at once.
struct AvSourceProbe {
    bool ok = false;       // the file opened and holds at least one audio stream
    bool hasVideo = false; // a video stream that is not an attached picture
    qint64 durationMs = 0; // 0 when unknown
    // Each audio stream in file order, worded as the file list shows
    // libmediainfo's texts ("44.1 kHz", "2 channels", "FLAC").
    QVector<AudioStreamTexts> streams;
    QList<int> channels; // of each audio stream, 2 when unknown
    int firstSampleRate = 0;
    int firstBitDepth = 0; // 16, 24 or 32 when known, else 0
};

AvSourceProbe ProbeWithAvFormat(const QString &path);

// The file list's codec text for an FFmpeg codec name ("mp3" gives
// "MPEG Audio Layer 3", "pcm_s16le" gives "PCM", "shorten" gives "Shorten").
QString AvCodecText(const QString &ffmpegName);
