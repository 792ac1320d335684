#pragma once

#include "common/UnitCommonTypes.h"

#include <QString>

// One stage of a job: one tool run with the values the engine needs to show
// and finish it. A builder fills all of them together.
struct EncoderStage {
    // The tool's arguments only, in the Windows command-line form; the string
    // begins with a blank (or a quoted blank) that stands for the program name.
    QString arguments;
    QString executable;  // absolute tool path
    QString source;      // the job's source path
    TEncoderType kind = etFFMpeg;
    QString duration;    // whole seconds of the entry as text, or "1"
    QString label;       // "Decoding", "Encoding", ...
    QString fileIndex;   // decimal index of the entry in the file list
    QString tempFiles;   // files to delete after the stage, each followed by "|"
    QString displayName; // the entry's name in the progress list
    // The job the stage belongs to: its index in RunData::jobs, or -1 for a
    // stage that expects no output of its own (merge preparation).
    int job = -1;
};

// What a stage does for its job's output. A failed Produce or Finish stage
// ends its job (the rest is skipped, nothing keeps the final name); a failed
// Decorate stage (tags, ReplayGain) leaves the audio in place but fails the
// output's check.
enum class StageRole { Produce, Decorate, Finish };
StageRole StageRoleOf(const EncoderStage &stage);

// The separator that follows every file of EncoderStage::tempFiles.
inline constexpr QChar TempFileSeparator = QLatin1Char('|');
