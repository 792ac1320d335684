#pragma once

#include "ImageFormat.h"
#include "TagFileReader.h"

#include <array>
#include <cstdint>
#include <string>

using ToolTagFile::Field;

// The values of a tag file that go into the audio file: only the non-empty
// ones, the encoder's name only when "writetag" is on, and the cover picture
// read from the file "Cover" names. Text is UTF-8.
struct TagValues {
    std::array<std::string, ToolTagFile::FieldCount> texts;
    std::string cover;
    ImageKind coverKind = ImageKind::Unknown;

    bool has(Field field) const { return !text(field).empty(); }
    const std::string &text(Field field) const { return texts[std::size_t(field)]; }

    // "n/total", or "n" when there is no total (or n already holds one); empty
    // without n.
    std::string trackPair() const;
    std::string discPair() const;
};

// The bound for the tag file and the cover picture this tool reads. Its
// command line has no room for the program's "artworklimit" setting, so it
// takes the highest value that setting accepts: a cover the program chose is
// never refused here, and a FIFO, a device or a huge file is still not read.
constexpr std::int64_t LabelwrightReadLimitBytes = 4096LL * 1024 * 1024;

// Reads the values; false with *error when the cover named cannot be read or
// is not a regular file of at most limitBytes (the caller decides what that
// means). *values is filled either way.
bool LoadTagValues(const ToolTagFile::Contents &file, std::int64_t limitBytes, TagValues *values,
                   std::string *error);

// The numbers of a "n", "n/total" pair with an optional separate total; false
// when n is not a number.
bool ParseNumberPair(const std::string &number, const std::string &total, int *n, int *of);
