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
    State state = State::Pending;
    // Why it failed, in plain words ("Encoding failed: [lame] Exit code: 1",
    // "holds 79.0 s of audio, the source 120.0 s", "converted, but its tags
    // could not be written: ..."). Empty unless failed.
    QString reason;
    // A failed output is still at the job's final path. Only a job whose
    // tools write that path directly can leave one there: a job with a rename
    // stage never gives a failed output its name.
    bool remains = false;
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
    // cue track or trimmed range included); -1 when it cannot be known.
    qint64 expectedMs = -1;
    // The source's length is not known up front (the chosen audio stream of a
    // video may be shorter than the video): the decoded WAV's length, once
    // checked to hold audio, becomes expectedMs.
    bool lengthFromDecode = false;
    // The sample frames the decoded WAV held (and its rate), once its decode
    // stage has been checked; -1 before. A lossless output must hold exactly
    // these (the source is then not read a second time).
    qint64 decodedFrames = -1;
    int decodedRate = 0;
    // Where the output must hold exactly the source's samples (lossless to
    // lossless over a whole file): the source path measured for the count.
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
