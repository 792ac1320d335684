#pragma once

#include <QString>

// libmediainfo writes a readable text beside many of its values ("128 kb/s",
// "44.1 kHz", "2 channels", "16.3 KiB"); making those texts is most of the
// work of opening a small file. These give the same texts from the plain
// values, for the values whose wording is known; a null text means "not
// known here: ask the library for its own text".

// "BitRate/String" of an audio stream from its "BitRate" and "Format".
QString AudioBitRateText(const QString &bitRate, const QString &format);
// "SamplingRate/String" from "SamplingRate".
QString SamplingRateText(const QString &samplingRate);
// "Channel(s)/String" from "Channel(s)".
QString ChannelsText(const QString &channels);
// "FileSize/String" of the general stream from "FileSize".
QString FileSizeTextFromBytes(const QString &fileSize);
