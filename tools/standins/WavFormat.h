#pragma once

#include <QString>

// Channels and sample rate from a WAV (RIFF or RF64) header:
// the encoders' per-channel bit-rate rules need them before the inner tool
// starts. Zero values when the file is no WAV or the header cannot be read.
struct WavFormat {
    int channels = 0;
    int sampleRate = 0;
};
WavFormat ReadWavFormat(const QString &path);
