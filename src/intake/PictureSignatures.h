#pragma once

#include <QByteArray>
#include <QString>

// An MP4 cover's image type from its first two bytes: FF D8 "jpg", 89 50
// "png", "BM" "bmp", "GI" "gif"; an empty text for anything else.
QString Mp4CoverImageType(const QByteArray &data);

// An APEv2 binary item holds a description ending at the first zero byte,
// then the picture. The data after the description is searched for the
// first JPEG (FF D8), PNG (89 "PNG"), BMP ("BM") or GIF ("GIF8") signature;
// the picture runs from there. Gives the image type, or an empty text (and
// no picture) when no signature is found.
QString FindApePicture(const QByteArray &value, QByteArray *picture);
