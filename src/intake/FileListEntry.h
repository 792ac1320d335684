#pragma once

#include "common/UnitTagTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the command builders ask of a source file, read from the same open of
// the media library that made the entry, so that building a job opens no file
// again. An entry made without them (known false: tests, other code paths)
// has them read from the file when its job is built.
struct SourceFacts {
    bool known = false;
    bool audioOnly = false; // IsAudioOnlySource
    bool lossless = false;  // IsLosslessSource
    bool alac = false;      // IsAlacSource
    // Of the first audio stream: "BitDepth" when it is exactly 16, 24 or 32,
    // else 0; the leading numbers of "SamplingRate" and "Channel(s)", 0 when
    // there is none.
    int firstBitDepth = 0;
    int firstSampleRate = 0;
    int firstChannels = 0;
    // AudioChannelCount of each audio stream, in libmediainfo's numbering.
    QList<int> streamChannels;
};

// The hidden values the file list keeps for one entry (a source file, or one
// track of a cue sheet). The command builders read them when a run starts.
struct FileListEntry {
    // The source path; for a cue track the audio file the sheet names.
    QString SourceFile;
    // The probe tool's id of the chosen audio stream; "0" for an audio-only
    // source and for a cue track; "-1" when the source has no audio stream.
    QString TrackId = QStringLiteral("0");
    // One description per audio stream, in file order; each begins with the
    // stream's id followed by ", " (the list shows them joined with "|").
    QStringList TrackDescriptions;
    // The codec texts of all audio streams (the list shows them joined with ",").
    QStringList CodecList;
    // The codec text of the chosen stream (libmediainfo's wording).
    QString TrackCodec;
    // Start and end of the part to convert: the trim points of a plain file,
    // the bounds of a cue track, in milliseconds from the start of the file.
    qint64 StartMs = 0;
    qint64 EndMs = 0;
    // The untrimmed length: the file's duration, or the cue track's length.
    qint64 OriginalLengthMs = 0;
    // The duration used for progress and the run's totals.
    qint64 LengthMs = 0;
    TTagInfo Tags;
    SourceFacts Facts;

    bool isCueTrack() const { return Tags.SourceKind == QLatin1String("cue"); }
    bool hasAudio() const { return TrackId != QLatin1String("-1"); }

    // The chosen stream's position among the source's audio streams, which is
    // how libmediainfo numbers them: the description whose id is TrackId.
    // Without a matching description the id itself is taken (an audio-only
    // source has the id "0" and one stream).
    int audioStreamNumber() const
    {
        for (int i = 0; i < TrackDescriptions.size(); ++i) {
            if (TrackDescriptions.at(i).section(QStringLiteral(", "), 0, 0).trimmed() == TrackId)
                return i;
        }
        bool ok = false;
        const int id = TrackId.toInt(&ok);
        return ok && id > 0 ? id : 0;
    }
};
