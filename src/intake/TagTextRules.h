#pragma once

#include <QString>

struct TTagInfo;

// Removes every double quote; a text that would be left empty comes back
// unchanged.
QString StripQuotes(const QString &text);

// Puts "0" before a text of exactly one character ("7" gives "07").
QString PadTwoDigits(const QString &text);

// "image/jpeg" and "image/jpg" give "jpg", "image/png" "png", "image/bmp"
// "bmp", "image/gif" "gif" (exact comparison); any other text gives an empty
// text.
QString MimeToImageType(const QString &mime);

// A ReplayGain text as the record keeps it: without its unit ("-7.03 dB"
// gives "-7.03").
QString GainText(const QString &text);

// A track number written "3/12": the number keeps the part before the first
// "/", the total the part after it. A total that is empty takes the part
// after the "/" of the number.
void SplitTrackAndTotal(TTagInfo &info);

// The tag fields of `into` that are empty take the values of `from` (texts
// and ReplayGain values; not the picture, the kind or the file-name forms):
// a later tag container of a file fills what the earlier one lacks.
void FillEmptyTagFields(TTagInfo &into, const TTagInfo &from);

// What every source's tag record gets after reading: the artist, album
// artist and album-artist sort fall-backs, track and disc numbers padded to
// two digits, and the file-name-safe forms. Texts keep their double quotes.
void ApplyArtistFallbacks(TTagInfo &info);
void NormalizeTagTexts(TTagInfo &info);
