#pragma once

#include "engine/OutputVerdict.h"

#include <QString>

// The checks that decide whether a run's output is what the run promises.
// Pure functions over the file system, safe on any thread.

// Which file a path names (device and inode, links followed).
struct FileIdentity {
    bool valid = false;
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity &other) const
    {
        return valid && other.valid && device == other.device && inode == other.inode;
    }
};
FileIdentity IdentityOf(const QString &path);

// How the check recognises this run's write of an output: the file its rename
// moved, or, for a job without a rename, a time before which it cannot have
// been written.
struct OutputCheckInput {
    JobRecord job;
    FileIdentity renamed;   // the intermediate file as its rename began
    bool hasRename = false;
    qint64 notBeforeMs = 0; // milliseconds since the epoch
};

// Verified, or failed with the reason: the file is there, this run wrote it,
// it decodes to the source's length (a lossless one to its samples), and it
// has been flushed to disk.
OutputVerdict CheckOutput(const OutputCheckInput &input);

// Empty when a length of heldSeconds matches expectedMs within 0.5 s or 1 %
// (whichever is larger); otherwise the reason, e.g. "holds 79.0 s of audio,
// the source 120.0 s". With no expected length (-1) only an empty result fails.
QString LengthMismatch(double heldSeconds, qint64 expectedMs, const QString &what);

// The decoded temporary WAV of a job, before its encoder runs: it must hold
// the source's length as LengthMismatch says. Empty when it does.
struct WavFrames;
QString CheckDecodedWav(const WavFrames &wav, qint64 expectedMs);
