#pragma once

#include <QByteArray>
#include <QString>

// The samples an audio stream decodes to, decoded in-process (FFmpeg's
// libavcodec) and summed up as a digest of a canonical form: the samples
// interleaved, integers as 32-bit values with their bits at the top (so 16
// bits in a WAV and the same 16 bits in a FLAC, WavPack, AIFF or ALAC file
// agree, and so do 24 bits in any of them), floating point as its IEEE
// bits. Two files hold the same audio exactly when their frame counts,
// rates, channels and digests agree. Reentrant.
struct AudioContent {
    bool ok = false;
    QString error;       // why not, when !ok
    qint64 frames = 0;   // sample frames decoded
    int sampleRate = 0;
    int channels = 0;
    bool lossless = false; // the stream's codec is lossless (as MeasuredAudio says)
    int bits = 0;          // the integer samples' significant bits (16, 24, 32); 0 for floating point
    QByteArray digest;   // a 128-bit hash (MurmurHash3) of the canonical samples
};

// stream: the audio stream by its index in the file (ffmpeg's "-map 0:N"),
// -1 for the first. keepBits: integer samples count with their top keepBits
// bits only (as a writer that keeps fewer bits cuts them off).
AudioContent DecodeAudioContent(const QString &path, int stream = -1, int keepBits = 32);

// Whether two decoded contents hold the same samples.
bool SameSamples(const AudioContent &a, const AudioContent &b);
