#pragma once

#include <QString>

// The audio a file really holds, measured in-process from the packets of its
// first audio stream (FFmpeg's libavformat), never from a header: a header
// can claim a length the file does not hold (a truncated VBR MP3 keeps its
// full-length header, a cut FLAC copy its whole-album sample count).
// Reentrant: several threads may measure different files at once. The cost
// is a read of the file without decoding (src/engine/MediaLength.cpp says
// what is counted).
struct MeasuredAudio {
    bool ok = false;       // the file opened and holds an audio stream with packets
    QString error;         // why not, in plain words, when !ok
    qint64 samples = 0;    // samples per channel the packets hold
    int sampleRate = 0;
    double seconds = 0.0;  // the length the packets hold
    bool lossless = false; // the stream's codec is lossless (PCM, FLAC, ALAC, WavPack lossless, ...)
    // The measure stopped inside the audio: a packet was read short (the
    // file ends inside it) or flagged corrupt, the last frame is not whole,
    // or a read failed at the end of the file. samples counts only what came
    // before (of PCM, the whole samples). A read error with bytes left over
    // (junk or a tag after the stream) ends the measure too, but is no cut.
    bool truncated = false;
    QString codec; // FFmpeg's short name of the stream's codec ("flac", "mp3", "pcm_s16le")
};

// stream: the audio stream to measure, by its index in the file (as
// ffmpeg's "-map 0:N" names it); -1 for the first audio stream.
MeasuredAudio MeasureAudio(const QString &path, int stream = -1);
