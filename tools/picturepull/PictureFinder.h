#pragma once

#include <string>
#include <vector>

// The pictures embedded in an audio file, in the order the file holds them:
// ID3v2 APIC frames (versions 2.2 to 2.4, in MP3, WAV, AIFF, TTA and in front
// of FLAC), FLAC PICTURE blocks, MP4 "covr" items, METADATA_BLOCK_PICTURE
// (and the older COVERART) in Ogg Vorbis, Opus, Ogg FLAC and Speex, ASF
// WM/Picture attributes, and APEv2 cover items in Monkey's Audio, WavPack,
// MusePack, TTA, TAK and MP3. An unreadable file has none.
// path is the native (byte) path.
std::vector<std::string> EmbeddedPictures(const std::string &path);
