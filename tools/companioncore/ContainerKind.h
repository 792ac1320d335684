#pragma once

// The audio container of a file, told by its first bytes (an ID3v2 tag in
// front is skipped), never by its name: the tools work on intermediate files
// whose extension may not say what is inside (an MP4 named .aac).
enum class ContainerKind {
    Unknown,
    Mpeg, // MP3 and other MPEG audio
    Mp4,
    Flac,
    OggVorbis,
    OggOpus,
    OggFlac,
    OggSpeex,
    Asf,
    Ape, // Monkey's Audio
    WavPack,
    Mpc,
    Tta,
    Tak,
    Wav,
    Aiff
};

// path is the native (byte) path.
ContainerKind DetectContainer(const char *path);
