#pragma once

#include <QString>

class QIODevice;

// What a source's own header says about its audio, read from the first bytes
// of a WAV (RIFF) or native FLAC file: enough to tell whether an encoder
// could read the source as it is, instead of a decoded copy.
struct SourceAudioFormat {
    enum class Container { Other, Wav, Flac };
    Container container = Container::Other;
    // Integer PCM samples: a WAV of format 1, or WAVE_FORMAT_EXTENSIBLE with
    // the PCM sub-format whose valid bits fill the container and whose
    // channel mask is the standard one for its channel count; FLAC always.
    bool integerPcm = false;
    bool extensible = false; // WAV: the WAVE_FORMAT_EXTENSIBLE header
    int bits = 0;
    int channels = 0;
    int sampleRate = 0;
    // WAV: chunks besides "fmt ", "data", "fact", padding and an INFO list
    // that names only the writing software (ISFT, as ffmpeg writes into
    // every WAV) - chunks a tag-reading encoder could take tags from.
    bool otherChunks = false;
    // FLAC: Vorbis comments held, and blocks that flac copies into a FLAC
    // it re-encodes whatever it is told (PICTURE, CUESHEET, APPLICATION).
    int flacComments = 0;
    bool flacKeptBlocks = false;
};

// Reads a WAV or FLAC header from a device opened for reading, from its
// start. Container Other for anything else, a malformed header included (a
// data chunk that claims more than the device holds, samples that do not
// fill whole frames).
SourceAudioFormat ReadSourceAudioFormat(QIODevice &device);

// The source's format, read from its file (a few chunk headers; no media
// library). Every builder question about a source's format goes through this.
SourceAudioFormat SourceAudioFormatOf(const QString &path);

// Whether the file begins as a WavPack file does (a "wvpk" block).
bool IsWavPackFile(const QString &path);
