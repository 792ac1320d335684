#pragma once

#include <QString>

class MediaInfoFile;

// libmediainfo 23.04 reads the length of the first block as the duration of
// short WavPack files (500 ms for an 8 s file); a cut built from that length
// gives an empty output. These formats have their duration confirmed by the
// probe tool.
bool LibraryDurationUnreliable(const MediaInfoFile &file);

// The length of the first audio stream as the probe tool (ffprobe) counts
// it (its duration_ts and time base), in milliseconds; 0 when the tool
// cannot be run or gives none. Runs the tool and waits for it (at most a
// few seconds); safe on any thread.
qint64 ProbeToolDurationMs(const QString &probeTool, const QString &path);

// The source's duration: libmediainfo's, or, for a format it misreads, the
// probe tool's whenever the tool gives one.
qint64 CheckedDurationMs(const MediaInfoFile &file, const QString &path, const QString &probeTool);
