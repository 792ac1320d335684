#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// What became of one expected output of a run. An output is verified only
// when this run wrote it (the file its rename moved there, or its final
// write happened in this run), it decodes, and the audio it holds is as long
// as its source entry's.
struct OutputVerdict {
    enum class State { Pending, Verified, Failed };
    OutputVerdict() = default;
    OutputVerdict(State state, const QString &reason, bool remains = false)
        : state(state), reason(reason), remains(remains)
    {
    }
    State state = State::Pending;
    // Why it failed, in plain words ("Encoding failed: [lame] Exit code: 1",
    // "holds 79.0 s of audio, the source 120.0 s", "converted, but its tags
    // could not be written: ..."). Empty unless failed.
    QString reason;
    // A failed output is still at the job's final path. Only a job whose
    // tools write that path directly can leave one there: a job with a rename
    // stage never gives a failed output its name.
    bool remains = false;
    // Lines for the main log that go with the verdict (separated by "\n"):
    // the source's header and its audio packets disagree on its length, its
    // encoder kept fewer bits than its source has. Empty mostly.
    QString note;
};

// One job of a run: the output it should produce and what the check found.
struct JobRecord {
    QString source;           // the entry's source path
    QString finalPath;        // the expected output
    QString intermediatePath; // the GUID-named file the job's tools write
    QStringList companionExtensions; // files that travel with the output (".wvc")
    QString tempFiles;        // the job's temporary files, each followed by "|"
    QString decodedWav;       // the WAV its decode stage writes, if any
    // The length the output must hold in milliseconds (the source entry's,
    // cue track or trimmed range included); -1 when it cannot be known. Set
    // from the entry (libmediainfo's header figure) when the job is built,
    // and replaced by the length measured from the source's packets (see
    // lengthFromSource) once that has been measured.
    qint64 expectedMs = -1;
    // The expected length is measured from the packets of the source's
    // audio stream sourceStream, the part from sourceStartMs to sourceEndMs
    // applied (MeasureSourceLength), as the output's own length is.
    bool lengthFromSource = false;
    int sourceStream = -1;     // by its index in the file ("-map 0:N"); -1: the first audio stream
    qint64 sourceStartMs = 0;  // the part of the source the output holds
    qint64 sourceEndMs = -1;   // -1: to the source's end
    bool sourceMeasured = false; // expectedMs is the measured length (or the measure failed)
    // The source's length is not known up front (the chosen audio stream of a
    // video may be shorter than the video): the decoded WAV's length, once
    // checked to hold audio, becomes expectedMs.
    bool lengthFromDecode = false;
    // The sample frames the decoded WAV held (and its rate), once its decode
    // stage has been checked; -1 before. A lossless output must hold exactly
    // these (the source is then not read a second time).
    qint64 decodedFrames = -1;
    int decodedRate = 0;
    // Where a lossless output must hold exactly the samples of another file
    // (decoded in-process, compared by count and content): the whole
    // source (lossless to lossless, nothing changed), or the temporary WAV
    // its encoder reads (whose samples are those of the cut, a cue track's).
    // Empty where the output is only held to its length.
    QString exactSamplesOf;
    OutputVerdict verdict;
};

// Counts over a run's jobs.
struct RunOutcomeCounts {
    int expected = 0;
    int verified = 0;
    int failed = 0;
    int pending = 0;
};
