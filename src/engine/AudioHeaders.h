#pragma once

#include <QByteArray>
#include <QString>

// Small readers of compressed-audio headers that the packet measure of
// MediaLength needs where the demuxer keeps them to itself.

// The kinds of frame whose bytes tell their own length (or end in a checksum).
enum class FrameKind { Other, Flac, MpegAudio, Adts, Ac3, Dts };

// Whether one packet holds its whole frame. Raw streams (.flac, .mp3, .aac,
// .ac3, .dts) are cut into frames by a parser that hands out whatever bytes
// are left at the end of the file as a last frame, so a file cut inside its
// last frame would otherwise count that frame as full. A FLAC frame is whole
// when its CRC-16 holds (up to an APEv2 or ID3v1 tag after it); the others
// when the packet is at least as long as the length their header gives.
// Frames this cannot judge count as whole.
bool FrameIsWhole(FrameKind kind, const QByteArray &packet);

// A Musepack SV8 file's sample count from its stream header, less the
// silence the encoder put in front; -1 when the file holds no readable SV8
// stream header. SV8 packs up to 16,384 frames into one packet, and only
// this count says how many samples the last packet holds.
qint64 MusepackSv8Samples(const QString &path);
