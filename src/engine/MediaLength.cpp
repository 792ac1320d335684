// Placeholder until the libavformat measure lands: WAV only.
#include "engine/MediaLength.h"
#include "engine/WavLength.h"

MeasuredAudio MeasureAudio(const QString &path)
{
    MeasuredAudio audio;
    const WavFrames wav = MeasureWavFrames(path);
    if (wav.frames < 0) {
        audio.error = wav.error;
        return audio;
    }
    audio.ok = true;
    audio.samples = wav.frames;
    audio.sampleRate = wav.sampleRate;
    audio.seconds = double(wav.frames) / wav.sampleRate;
    audio.lossless = true;
    return audio;
}
