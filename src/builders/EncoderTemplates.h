#pragma once

#include "app/ToolTable.h"
#include "common/UnitCommonTypes.h"
#include "engine/EncoderStage.h"

#include <QString>
#include <QStringList>

#include <optional>

struct CodecSettings;

// The encode stage of each codec, as pure functions of the codec settings and
// the values of one job. The argument strings keep the exact text the logs
// show; every path goes in through QuoteArg, so the runner's split gives it
// back unchanged.

// The values of one encode besides the codec settings.
struct EncodeValues {
    QString input;          // the current intermediate WAV
    QString output;         // the intermediate output path
    QString tags = QStringLiteral(" "); // the codec's tag switches, or a single blank
    QString custom;         // the codec's custom options
    // The existing-file policy is "Overwrite it" (FLAC -f, MusePack
    // --overwrite, TAK -overwrite, WavPack -y). A caller whose tool writes a
    // final path that already exists (merge mode) sets it too: mpcenc asks
    // before overwriting and waits for an answer that never comes.
    bool overwrite = false;
    // The merged WAV of merge mode: the FDK encoder gets no length-ignoring
    // switch there.
    bool mergeMode = false;
};

// The encode of merge mode: the merged WAV straight to the output path, no tag
// switches, the merge form of the FDK switches. The encoder writes a final
// path, so every overwrite switch is given (mpcenc --overwrite among them,
// which would otherwise wait for an answer) when the policy is "Overwrite it"
// or the output exists when the job is built.
EncodeValues MergeEncodeValues(const QString &mergedWav, const QString &outputPath,
                               const QString &custom, int existingFileAction);

// What every stage of one job carries.
struct JobStageValues {
    QString source;      // the entry's source path
    QString fileIndex;   // the entry's index as text
    QString displayName; // the entry's name in the progress list
    QString seconds;     // the entry's duration in whole seconds, as text
};

// The argument string of a codec's encode stage. Empty for WAV, whose output
// the decode stage writes (HasEncodeStage is false).
QString EncoderArguments(TEncoderType kind, const CodecSettings &settings,
                         const EncodeValues &values);
bool HasEncodeStage(TEncoderType kind);

// The extensions of the files the encoder writes beside its output under the
// output's name: ".wvc" for WavPack "Hybrid" with "Create correction file".
QStringList EncoderCompanionExtensions(TEncoderType kind, const CodecSettings &settings);

// The tool that runs a codec's encode stage (the decoder tool for the codecs
// ffmpeg writes).
ToolRole EncoderToolRole(TEncoderType kind);

// The duration an encode stage carries: the entry's seconds for the codecs
// whose progress is time-based, "1" for the others.
QString EncodeDuration(TEncoderType kind, const QString &seconds);

// The whole encode stage: label "Encoding", the codec's tool and kind, the
// job's temporary-file list as the files to delete.
EncoderStage EncodeStage(TEncoderType kind, const CodecSettings &settings,
                         const EncodeValues &values, const JobStageValues &job,
                         const QString &tempFiles, const ToolTable &tools);

// FLACCL without the tag tool: the FLAC encoder writes the tag switches into
// the finished file in a stage of its own ("Writing tags").
bool FlacclTagPassFollows(const CodecSettings &settings);
QString FlacclTagPassArguments(const QString &tags, const QString &output);
EncoderStage FlacclTagPassStage(const QString &tags, const QString &output,
                                const JobStageValues &job, const QString &tempFiles,
                                const ToolTable &tools);

// --- lossyWAV ---
// The pre-stage runs for Apple Lossless, FLAC, FLACCL, Monkey's Audio, TAK,
// TTA and WavPack "Lossless" when a quality is chosen.
bool LossyWavApplies(TEncoderType kind, const CodecSettings &settings);
// FLAC, TAK and WavPack get their block-size switch whenever a quality is
// chosen and "Extra encoder options for lossyWAV" is checked.
bool LossyWavEncoderOptions(const CodecSettings &settings);
// The quality letter of a lossyWAV list index ("I" for "Insane", ...).
QString LossyWavQualityLetter(int quality);
// Where the tool writes: the temporary folder, the input's name with its
// extension replaced by ".lossy.wav".
QString LossyWavOutput(const QString &input, const QString &tempFolder);
QString LossyWavArguments(const CodecSettings &settings, const QString &input,
                          const QString &tempFolder);
EncoderStage LossyWavStage(const CodecSettings &settings, const QString &input,
                           const QString &tempFolder, const JobStageValues &job,
                           const ToolTable &tools);

// --- what follows the encoder ---
// The codec's own condition for a tag-tool stage (the tool's presence and
// "Copy tags from source" are the caller's): never for MusePack, AC3, dcaenc
// and AIFF; by the codec's check box for LAME, Ogg Vorbis, Opus, FLAC and
// FLACCL; always for the others.
bool CodecUsesTagTool(TEncoderType kind, const CodecSettings &settings);
// The ReplayGain tool of a codec, when it has one.
std::optional<ToolRole> GainToolRole(TEncoderType kind);
