#pragma once

#include <QString>
#include <QStringList>

// The columns of the source list and the text rules of its rows.

enum FileListColumn {
    ColFileName = 0,
    ColStart,
    ColEnd,
    ColBitrate,
    ColSampleRate,
    ColChannels,
    ColBitDepth,
    ColTitle,
    ColAlbum,
    ColArtist,
    ColGenre,
    FileListColumnCount
};

// "File Name", "Start", "End", "Bitrate", ...
const QStringList &FileListColumnTitles();

// The digits of a text in order; the text unchanged when it has no digit.
QString DigitsOnly(const QString &text);

// The Bit depth column of a file entry: "-" for "unk", else "<depth> bit".
QString BitDepthColumnText(const QString &bitDepth);

// The list's sort comparison: character code by character code, the ASCII
// letters a to z taken as A to Z and no other folding. Negative, zero or
// positive like strcmp.
int FileListCompareText(const QString &a, const QString &b);
