#pragma once

#include "builders/DecodeStage.h"
#include "builders/SourceAudioFormat.h"
#include "common/UnitCommonTypes.h"

#include <QString>

// With "Check if input needs decoding to wav" on, a source the encoder can
// read as it is (a PCM WAV; a FLAC for flac, opusenc, oggenc and lame) goes
// to the encoder without a decoded copy, and a FLAC that
// must become a WAV unchanged is decoded by flac, which costs a fraction of
// ffmpeg's time. Anything that changes the audio (a cut, a stream map,
// effects, lossyWAV, another channel count, rate or bit depth) keeps the
// decoder.

enum class DecodeRoute {
    Decoder,            // ffmpeg writes the temporary WAV (always without the setting)
    FlacDecoder,        // flac -d writes the temporary WAV
    EncoderReadsSource, // no decode stage: the encoder reads the source file
};

// What the choice rests on, every fact resolved.
struct DecodePlanInput {
    bool checkDecoding = false; // the "decode" setting
    TEncoderType codec = etWAV;
    DecodeOptions options;
    bool audioOnly = false; // no stream map
    bool cut = false;
    bool effects = false;
    bool lossyWav = false;
    bool flacToolPresent = false;
    // The encoder's tag switches name at least one Vorbis comment: flac then
    // replaces the comments of a FLAC it reads instead of keeping them.
    bool tagSwitchesNameComments = false;
    // Read only when DecodeCouldBeSpared or CutCouldSeekSource holds.
    SourceAudioFormat source;
    bool wavPackSource = false;
};

// The conditions that do not depend on the source's format: when false, the
// decoder runs and the source's header need not be read.
bool DecodeCouldBeSpared(const DecodePlanInput &input);

DecodeRoute PlanDecode(const DecodePlanInput &input);

// With the setting on, a cut of a source the decoder can seek to the very
// sample (PCM WAV, FLAC, WavPack) starts decoding at the cut: the same samples
// as decoding from the file's start and dropping all before the cut, at a
// fraction of the cost. Not for MP3 (the decoder's state after a seek differs)
// nor Opus (no pre-roll after a seek), and not with a rate change: the
// resampler would start at another point of the signal and give other samples.
bool CutCouldSeekSource(const DecodePlanInput &input);
bool CutSeeksSource(const DecodePlanInput &input);

// The switches an encoder that reads the source itself needs so that it
// takes no tags or pictures from it (opusenc and oggenc copy a FLAC's
// comments unless told not to) and no time stamp or permissions (flac),
// each between blanks; empty for the others.
QString SourceReadingSwitches(TEncoderType codec, const SourceAudioFormat &source);

// Whether flac tag switches hold a Vorbis comment ("--tag=").
bool FlacSwitchesNameComments(const QString &tagSwitches);
