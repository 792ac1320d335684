#pragma once

#include <cstddef>
#include <string_view>

// The format of a picture, told by its first bytes (never by a declared MIME
// type or a file name).
enum class ImageKind { Unknown, Jpeg, Png, Bmp, Gif };

ImageKind DetectImageKind(std::string_view data);
// "jpg", "png", "bmp", "gif"; empty for Unknown.
const char *ImageExtension(ImageKind kind);
// "image/jpeg", "image/png", "image/bmp", "image/gif"; empty for Unknown.
const char *ImageMimeType(ImageKind kind);

// Width, height and bits per pixel from the picture's header, as far as it
// tells them; zeros when it does not.
struct ImageSize {
    int width = 0;
    int height = 0;
    int depth = 0;
};
ImageSize ReadImageSize(std::string_view data);
