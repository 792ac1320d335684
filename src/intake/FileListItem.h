#pragma once

#include "common/UnitTagTypes.h"
#include "intake/FileListEntry.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What a list entry is; the row's state image shows it.
enum class EntryKind { Video = 0, AudioOnly = 1, CueTrack = 2 };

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
    FileListEntry Entry; // the hidden values the later stages read

    // The eleven column texts, caption first.
    QStringList ColumnTexts() const;
};

// Every member is a Qt value or a plain number, so a list of items may move
// them in memory instead of copying them (a large list then grows in place).
Q_DECLARE_TYPEINFO(FileListItem, Q_RELOCATABLE_TYPE);

// The entries of the list's items, in list order.
inline QVector<FileListEntry> FileListEntries(const QVector<FileListItem> &items)
{
    QVector<FileListEntry> entries;
    entries.reserve(items.size());
    for (const FileListItem &item : items)
        entries.append(item.Entry);
    return entries;
}
