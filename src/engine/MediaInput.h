#pragma once

#include "engine/FfmpegLibrary.h"

#include <QString>

// Opening a local media file with libavformat, shared by the measure of its
// length (MediaLength.cpp) and of its samples (AudioContent.cpp). Only once
// LoadFfmpeg has succeeded.

// The file opened for reading its packets (only the "file" protocol: a
// reference inside a file never opens another address); nullptr with the
// reason in *error. Closed with avformat_close_input.
AVFormatContext *OpenMediaInput(const QString &path, QString *error);

// The audio stream at index wanted (the first audio stream for -1), with
// its sample rate known where the file lets it be known; every other
// stream is discarded. -1 when there is no such audio stream.
int ChooseAudioStream(AVFormatContext *context, int wanted);

// Whether the stream's codec is lossless; of a codec with both modes
// (WavPack, DTS), what its first packet (or its probed profile) shows.
bool StreamIsLossless(const AVCodecParameters *codec, const AVPacket *firstPacket);
