#pragma once

#include "common/UnitTagTypes.h"
#include "intake/SourceEntry.h"

#include <QString>
#include <QStringList>

// The hidden values of one entry, the ones every later stage reads.
struct FileListValues {
    QString TrackId;           // probe tool id of the chosen audio stream; "0" audio-only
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

// One row of the source list: the texts the row shows besides the tags, its
// kind, and the entry's hidden values. Rows and values live in one record,
// so no list operation can separate them.
struct FileListItem {
    QString Caption;      // file name, or audio file name + " - " + track title
    QString BitRate;      // bit rate text of the stream shown
    QString SamplingRate; // sampling rate text
    QString Channels;     // channel text
    QString BitDepth;     // the Bit depth column as shown: "16 bit" or "-"
    EntryKind Kind = EntryKind::AudioOnly;
    FileListValues Entry;

    // The eleven column texts, caption first.
    QStringList ColumnTexts() const;
};

// An entry the intake built (a cue track) as a list item.
FileListItem FileListItemFrom(const SourceEntry &entry);
