#pragma once

#include <QString>

// The sample frames a WAV file really holds: the "data" chunk as far as the
// file reaches (a writer that died leaves a header that claims more, or 0).
// Reads only the chunk headers. -1 with a reason in *error when the file is
// no RIFF/WAVE file with a format and a data chunk.
struct WavFrames {
    qint64 frames = -1;
    int sampleRate = 0;
    QString error;
};

WavFrames MeasureWavFrames(const QString &path);
