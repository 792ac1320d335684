/*
 * Recognises a picture by its leading bytes and reads its dimensions straight from the header,
 * without decoding any pixels. ReadImageSize first lets DetectImageKind choose the format, then
 * passes the same bytes to the matching size reader. The byte helpers do no bounds check, so each
 * reader compares the data size with the highest offset it needs before using them.
 */
#include "ImageFormat.h"

#include <cstdint>
#include <cstdlib>

namespace
{

using Bytes = std::string_view;

bool startsWith(Bytes data, Bytes magic)
{
    // substr clamps to the data's end, so data shorter than the magic simply compares unequal.
    return data.substr(0, magic.size()) == magic;
}

unsigned at(Bytes d, std::size_t i)
{
    return static_cast<unsigned char>(d[i]);
}

std::uint32_t be32(Bytes d, std::size_t i)
{
    return std::uint32_t(at(d, i)) << 24 | at(d, i + 1) << 16 | at(d, i + 2) << 8 | at(d, i + 3);
}
std::uint16_t be16(Bytes d, std::size_t i)
{
    return std::uint16_t(at(d, i) << 8 | at(d, i + 1));
}
std::int32_t le32(Bytes d, std::size_t i)
{
    return std::int32_t(std::uint32_t(at(d, i + 3)) << 24 | at(d, i + 2) << 16 | at(d, i + 1) << 8 |
                        at(d, i));
}
std::uint16_t le16(Bytes d, std::size_t i)
{
    return std::uint16_t(at(d, i + 1) << 8 | at(d, i));
}

ImageSize pngSize(Bytes d)
{
    ImageSize s;
    // Signature, then the IHDR chunk: length, "IHDR", width, height, bit depth, colour type.
    if (d.size() >= 26 && d.substr(12, 4) == "IHDR") {
        s.width = int(be32(d, 16));
        s.height = int(be32(d, 20));
        const int bits = int(at(d, 24));
        const int colourType = int(at(d, 25));
        // Samples per pixel: 3 for RGB, 2 for grey with alpha, 4 for RGBA, 1 for grey and palette.
        // Eight bits with colour type 6 give a depth of 32.
        const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
        s.depth = bits * channels;
    }
    return s;
}

ImageSize gifSize(Bytes d)
{
    ImageSize s;
    if (d.size() >= 11) {
        s.width = le16(d, 6);
        s.height = le16(d, 8);
        // The low three bits hold the colour table's bits per pixel minus one: 0xF7 gives 7 + 1 =
        // 8.
        s.depth = int(at(d, 10) & 0x07) + 1;
    }
    return s;
}

int magnitude(std::int32_t value)
{
    // As the absolute value of a 32-bit int; the most negative one stays as it is.
    return value == INT32_MIN ? int(value) : std::abs(int(value));
}

ImageSize bmpSize(Bytes d)
{
    ImageSize s;
    // Headers shorter than 40 bytes lay out their fields differently, so they yield zeros.
    if (d.size() >= 30 && le32(d, 14) >= 40) {
        s.width = magnitude(le32(d, 18));
        // A negative height marks rows stored top to bottom; -480 is reported as 480.
        s.height = magnitude(le32(d, 22));
        s.depth = le16(d, 28);
    }
    return s;
}

// Walks the segments after the two-byte start marker until a frame header turns up. Bytes that are
// not 0xFF are skipped one at a time to find the next marker.
ImageSize jpegSize(Bytes d)
{
    ImageSize s;
    std::size_t i = 2;
    while (i + 4 <= d.size()) {
        if (at(d, i) != 0xFF) {
            ++i;
            continue;
        }
        const unsigned marker = at(d, i + 1);
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // These markers stand alone, with no length field to read.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const unsigned length = be16(d, i + 2);
        // C4, C8 and CC lie within the frame header range but do not start a frame.
        const bool frameHeader =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader && i + 10 <= d.size()) {
            s.height = be16(d, i + 5);
            s.width = be16(d, i + 7);
            // Sample precision times components: 8 * 3 = 24.
            s.depth = int(at(d, i + 4) * at(d, i + 9));
            return s;
        }
        // Compressed data or the end follows here, so no frame header is expected any more; a
        // length below 2 cannot even cover its own field.
        if (marker == 0xD9 || marker == 0xDA || length < 2)
            return s;
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // leads to 20.
        i += 2 + length;
    }
    return s;
}

} // namespace

ImageKind DetectImageKind(std::string_view data)
{
    if (startsWith(data, "\xFF\xD8\xFF"))
        return ImageKind::Jpeg;
    if (startsWith(data, "\x89PNG\r\n\x1A\n"))
        return ImageKind::Png;
    if (startsWith(data, "GIF87a") || startsWith(data, "GIF89a"))
        return ImageKind::Gif;
    if (startsWith(data, "BM") && data.size() >= 14)
        return ImageKind::Bmp;
    return ImageKind::Unknown;
}

const char *ImageExtension(ImageKind kind)
{
    switch (kind) {
    case ImageKind::Jpeg:
        return "jpg";
    case ImageKind::Png:
        return "png";
    case ImageKind::Bmp:
        return "bmp";
    case ImageKind::Gif:
        return "gif";
    case ImageKind::Unknown:
        break;
    }
    return "";
}

const char *ImageMimeType(ImageKind kind)
{
    switch (kind) {
    case ImageKind::Jpeg:
        return "image/jpeg";
    case ImageKind::Png:
        return "image/png";
    case ImageKind::Bmp:
        return "image/bmp";
    case ImageKind::Gif:
        return "image/gif";
    case ImageKind::Unknown:
        break;
    }
    return "";
}

ImageSize ReadImageSize(std::string_view data)
{
    switch (DetectImageKind(data)) {
    case ImageKind::Jpeg:
        return jpegSize(data);
    case ImageKind::Png:
        return pngSize(data);
    case ImageKind::Bmp:
        return bmpSize(data);
    case ImageKind::Gif:
        return gifSize(data);
    case ImageKind::Unknown:
        break;
    }
    return {};
}
