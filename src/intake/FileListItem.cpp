#include "intake/FileListItem.h"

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

FileListItem FileListItemFrom(const SourceEntry &entry)
{
    FileListItem item;
    item.Caption = entry.Caption;
    item.BitRate = entry.BitRate;
    item.SamplingRate = entry.SamplingRate;
    item.Channels = entry.Channels;
    item.BitDepth = entry.BitDepth;
    item.Kind = entry.Kind;
    FileListValues &v = item.Entry;
    v.TrackId = entry.TrackId;
    v.TrackDescriptions = entry.TrackDescriptions;
    v.SourceFile = entry.SourceFile;
    v.CodecList = entry.CodecList;
    v.TrackCodec = entry.TrackCodec;
    v.StartMs = entry.StartMs;
    v.EndMs = entry.EndMs;
    v.OriginalLengthMs = entry.OriginalLengthMs;
    v.LengthMs = entry.LengthMs;
    v.Tags = entry.Tags;
    return item;
}
