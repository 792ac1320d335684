#pragma once

#include "app/ToolTable.h"
#include "builders/JobValues.h"
#include "builders/RenameList.h"

#include <QString>

#include <optional>

// The stages that finish a job: ReplayGain on the intermediate output and the
// rename stage that gives it its final name.

// What the ReplayGain stage reads.
struct ReplayGainSettings {
    bool enabled = false;              // ReplayGainBtn
    int targetLevel = 890;             // ReplayGainBar, tenths of a dB
    bool autoLower = true;             // RGAutoLowerBtn
    bool losslessToLossless = true;    // RGLToLBtn
};

// (target − 890) ÷ 10 with "." as separator: 890 gives "0", 925 "3.5".
QString ReplayGainOffset(int targetLevel);

// What is known of the entry's source.
struct GainSource {
    bool losslessSource = false; // IsLosslessSource of the source path
    bool losslessTags = false;   // the entry's Tags mark the source lossless
};

// The gain tool of a codec, its stage kind and argument string for the
// intermediate output; nothing for a codec without ReplayGain, or when the
// lossless rules of FLAC and WavPack leave the gain values to the tag copy.
struct GainCommand {
    ToolRole tool;
    TEncoderType kind;
    QString arguments;
};
std::optional<GainCommand> ReplayGainCommand(TEncoderType codec, const ReplayGainSettings &settings,
                                             const GainSource &source, const QString &output);

// The stage (label "ReplayGain", duration "1"), when "Apply ReplayGain" is on
// and the codec has one.
std::optional<EncoderStage> ReplayGainStage(TEncoderType codec, const ReplayGainSettings &settings,
                                            const GainSource &source, const QString &output,
                                            const JobValues &job, const ToolTable &tools);

// The rename list of an entry: temporary folder + "/rename" + index + ".txt".
QString RenameListPath(const QString &tempFolder, const QString &entryIndex);

// `" " "<list>"`: a quoted blank, a blank and the list's path in quotes.
QString RenameArguments(const QString &listPath);

// The rename stage: the rename tool, kind etRenameTool, label "Renaming",
// the entry's duration.
EncoderStage RenameStage(const QString &listPath, const JobValues &job, const QString &renameTool);
