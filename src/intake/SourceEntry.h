#pragma once

#include "common/UnitTagTypes.h"

#include <QString>

// What a list entry is; the row's state image shows it.
enum class EntryKind { Video = 0, AudioOnly = 1, CueTrack = 2 };

// One entry of the source list: the row's texts and the hidden values every
// later stage reads.
struct SourceEntry {
    // The row.
    QString Caption;      // file name, or audio file name + " - " + track title
    QString BitRate;      // bit rate text of the stream shown
    QString SamplingRate; // sampling rate text
    QString Channels;     // channel text
    QString BitDepth;     // "16 bit", or "-" when unknown for a file entry
    EntryKind Kind = EntryKind::AudioOnly;

    // The hidden values.
    QString TrackId;           // probe tool id of the chosen audio stream
    QString TrackDescriptions; // every stream's description, joined with "|"
    QString SourceFile;        // the file to decode
    QString CodecList;         // every stream's codec text, joined with ","
    QString TrackCodec;        // codec text of the chosen stream
    qint64 StartMs = 0;
    qint64 EndMs = 0;
    qint64 OriginalLengthMs = 0;
    qint64 LengthMs = 0;
    TTagInfo Tags;
};

// Milliseconds as "hh:mm:ss.mmm" (the Start and End columns).
QString FormatClock(qint64 ms);
