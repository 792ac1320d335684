#pragma once

#include <QByteArray>
#include <QString>

// Channels and sample rate from a WAV (RIFF or RF64) header: the encoders'
// per-channel bit-rate rules need them before the inner tool starts, and the
// loudness meter reads ffmpeg's WAV stream with them.
struct WavFormat {
    int channels = 0;
    int sampleRate = 0;
};

// Zero values when the file is no WAV or the header cannot be read.
WavFormat ReadWavFormat(const QString &path);

enum class WavHeaderState { NeedMore, Done, NotWav };
// Reads the header at the start of a WAV stream; when done, *dataOffset is where
// the samples begin. The sizes in the header are not used (a pipe has none).
WavHeaderState ParseWavHeader(const QByteArray &bytes, WavFormat *format, int *dataOffset);
