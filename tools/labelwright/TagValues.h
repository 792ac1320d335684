#pragma once

#include "ImageFormat.h"

#include "builders/TagFile.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// The values of a tag file that go into the audio file: only the non-empty
// ones, the encoder's name only when "writetag" is on, and the cover picture
// read from the file "Cover" names.
struct TagValues {
    QMap<TagField, QString> texts;
    QByteArray cover;
    ImageKind coverKind = ImageKind::Unknown;

    bool has(TagField field) const { return texts.contains(field); }
    QString text(TagField field) const { return texts.value(field); }

    // "n/total", or "n" when there is no total (or n already holds one); empty
    // without n.
    QString trackPair() const;
    QString discPair() const;
};

// The bound for the tag file and the cover picture this tool reads. Its
// command line has no room for the program's "artworklimit" setting, so it
// takes the highest value that setting accepts: a cover the program chose is
// never refused here, and a FIFO, a device or a huge file is still not read.
constexpr int LabelwrightReadLimitMb = 4096;

// Reads the values; false with *error when the cover named cannot be read or
// is not a regular file of at most limitBytes (the caller decides what that
// means). *values is filled either way.
bool LoadTagValues(const TagFile &file, qint64 limitBytes, TagValues *values, QString *error);

// The numbers of a "n", "n/total" pair with an optional separate total; false
// when n is not a number.
bool ParseNumberPair(const QString &number, const QString &total, int *n, int *of);
