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

// A job whose tools write its final path directly (no rename stage): the
// check recognises this run's write by a time before which it cannot have
// been written.
struct OutputCheckInput {
    JobRecord job;
    qint64 notBeforeMs = 0; // milliseconds since the epoch
};

// Verified, or failed with the reason: the file at the job's final path is
// there, this run wrote it, it decodes to the source's length (a lossless one
// to its samples), and it has been flushed to disk (its data and its folder).
OutputVerdict CheckOutput(const OutputCheckInput &input);

// The publish step of a job with a rename stage, in two halves.
//
// Before the rename: the job's intermediate (its GUID-named file, which no
// one else uses) is checked as CheckOutput checks a final file, and its data
// is flushed to disk. Only a verified intermediate is renamed; identity names
// the very file that was checked.
struct IntermediateCheck {
    OutputVerdict verdict; // Verified or Failed, never Pending
    FileIdentity identity;
};
IntermediateCheck CheckIntermediate(const JobRecord &job);

// What the rename tool says it did with the intermediate, read from its
// output lines: "Renamed <intermediate> to <path>", "Already in place:
// <path>", or "<path> already exists, so it is skipped.". A tool that says
// none of these is taken to have moved it to the job's final path.
struct RenameOutcome {
    bool skipped = false;
    QString path; // where the output went, or the existing file that was kept
};
RenameOutcome ReadRenameOutcome(const QStringList &toolLines, const JobRecord &job);

// After the rename: the output is verified at the path the rename really
// produced only when the file there is the one CheckIntermediate verified
// (same device and inode); its folder is then flushed so that the name
// stays. When the tool's word does not lead to that file (a name whose tab or
// backspace the console rules changed in its output line), the final path's
// folder, where every name the rename can give lies, is searched for it. A
// skipped rename (a file of that name turned up during the run and "Skip it"
// kept it) fails, naming the file that was kept.
struct PublishedOutput {
    OutputVerdict verdict;
    QString path; // the output's real path (empty when it has none)
};
PublishedOutput ConfirmPublished(const JobRecord &job, const FileIdentity &verified,
                                 const RenameOutcome &rename);

// Empty when a length of heldSeconds matches expectedMs within 0.5 s or 1 %
// (whichever is larger); otherwise the reason, e.g. "holds 79.0 s of audio,
// the source 120.0 s". With no expected length (-1) only an empty result fails.
QString LengthMismatch(double heldSeconds, qint64 expectedMs, const QString &what);

// The decoded temporary WAV of a job, before its encoder runs: it must hold
// the source's length as LengthMismatch says. Empty when it does.
struct WavFrames;
QString CheckDecodedWav(const WavFrames &wav, qint64 expectedMs);
