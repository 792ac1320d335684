#include "intake/FileListItem.h"

#include "common/TextHelpers.h"

QStringList FileListItem::ColumnTexts() const
{
    return {Caption,
            FormatClock(Entry.StartMs),
            FormatClock(Entry.EndMs),
            BitRate,
            SamplingRate,
            Channels,
            BitDepth,
            Entry.Tags.Title,
            Entry.Tags.Album,
            Entry.Tags.Artist,
            Entry.Tags.Genre};
}
