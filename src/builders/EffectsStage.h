#pragma once

#include "builders/JobValues.h"

#include <QString>

struct EffectsSettings;

// The effects stage: the effects tool (sox) reads the current intermediate
// WAV and writes a new one with the options of the effects window.

// The volume factor: percent ÷ 100 with "." as decimal separator, ".0" added
// when that text has no point ("100" gives "1.0", "150" gives "1.5"). A text
// that is not a whole number reads as 100.
QString EffectsVolumeFactor(const QString &volumeText);

// The speed factor: percent ÷ 100 ("100" gives "1", "150" gives "1.5"); ","
// is read as the decimal point, and an unreadable text reads as 100.
QString EffectsSpeedFactor(const QString &speedText);

// The options in their order: " --norm ", " -v <factor>", " --multi-threaded ",
// " -G "; empty when none is on.
QString EffectsOptions(const EffectsSettings &settings);

// True when the window is enabled and the stage would change something (an
// option is on or the speed factor is not 1).
bool EffectsStageApplies(const EffectsSettings &settings);

// Where the stage writes in a job that encodes afterwards:
// temporary folder + "/sox_" + entry index + ".wav".
QString EffectsOutputPath(const QString &tempFolder, const QString &entryIndex);

// `<options> "<input>" -V6 --show-progress "<output>" speed <factor>`; the
// blank before the input also stands for the program name when there are
// no options.
QString EffectsArguments(const EffectsSettings &settings, const QString &input,
                         const QString &output);

// The stage: label "Applying effects", kind etSox, duration "1".
EncoderStage EffectsStage(const EffectsSettings &settings, const QString &input,
                          const QString &output, const JobValues &job,
                          const QString &effectsTool);
