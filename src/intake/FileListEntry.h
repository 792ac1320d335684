#pragma once

#include "intake/FileListItem.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The values of one list entry that the command builders read (the hidden
// values of a FileListItem): source path, chosen stream, times, duration and
// tags.
using FileListEntry = FileListValues;

// The entries of the list's items, in list order.
inline QVector<FileListEntry> FileListEntries(const QVector<FileListItem> &items)
{
    QVector<FileListEntry> entries;
    entries.reserve(items.size());
    for (const FileListItem &item : items)
        entries.append(item.Entry);
    return entries;
}

// A track of a cue sheet (its tags' source kind is "cue").
inline bool IsCueTrack(const FileListEntry &entry)
{
    return entry.Tags.SourceKind == QLatin1String("cue");
}

// False when the source has no audio stream (TrackId "-1").
inline bool HasAudioStream(const FileListEntry &entry)
{
    return entry.TrackId != QLatin1String("-1");
}

// The chosen stream's position among the source's audio streams, which is
// how libmediainfo numbers them: the description whose id is TrackId. Without
// a matching description the id itself is taken (an audio-only source has
// the id "0" and one stream).
inline int AudioStreamNumber(const FileListEntry &entry)
{
    const QStringList descriptions = entry.TrackDescriptions.isEmpty()
                                         ? QStringList()
                                         : entry.TrackDescriptions.split(QLatin1Char('|'));
    for (int i = 0; i < descriptions.size(); ++i) {
        if (descriptions.at(i).section(QStringLiteral(", "), 0, 0).trimmed() == entry.TrackId)
            return i;
    }
    bool ok = false;
    const int id = entry.TrackId.toInt(&ok);
    return ok && id > 0 ? id : 0;
}
