#pragma once

#include "app/GeneralSettings.h"
#include "app/MainSettings.h"
#include "app/ToolTable.h"
#include "builders/CodecSettings.h"
#include "builders/CustomOptions.h"
#include "builders/CustomTagWindow.h"
#include "builders/EffectsSettings.h"
#include "builders/FileJobBuilder.h"
#include "builders/GivenFolders.h"
#include "engine/RunSettings.h"
#include "engine/SettingsSummary.h"
#include "intake/FileListEntry.h"

#include <QString>
#include <QVector>

#include <memory>

struct AppFolders;
class JobBuilder;
class LogWriter;

// Everything a conversion run is assembled from: the stored models the main
// window holds once it is shown, the tool table and the program folder. The
// window fills it from its models; batch mode loads it from the files.
struct RunInputs {
    GeneralSettings general;
    MainSettings main;
    CodecSettings codec;
    CustomOptions customOptions;
    EffectsSettings effects;
    NamingTagWindow customTags; // stored with its texts
    ToolTable tools;
    QString programFolder;
    // Batch mode's given folders, for the output tree (the window: none).
    GivenFolders givenFolders;

    // Reads settings.ini and custom.ini of the folders' settings folder (the
    // folder follows XDG_CONFIG_HOME and the title) as the window reads them
    // when it is shown, and resolves the tool table on the given PATH.
    static RunInputs load(const AppFolders &folders, const QString &toolSearchPath);

    // The codec kind of the codec list index main.codecIndex; LAME when the
    // stored index is outside the list.
    TEncoderType codecKind() const;
    RunMethod method() const;
};

// The run's settings: RunSettingsFrom, with the codec kind of the codec list
// index, the Nero AAC encoder from the tool table, the custom-tag window's
// check box and the "Audio" node's lines of the settings summary.
RunSettings AssembleRunSettings(const RunInputs &inputs);

// What the file builders read (FileJobSettings::from over the same inputs).
FileJobSettings AssembleFileJobSettings(const RunInputs &inputs);

// The children of the summary's "Audio" node for "Encode Audio": the
// lossyWAV lines when the pre-stage applies, the encoder lines, "Bit Depth: "
// and the "Effects" node.
QVector<SummaryNode> AudioSummaryNodes(TEncoderType codec, const CodecSettings &codecSettings,
                                       const EffectsSettings &effects);

// The job builder of the inputs' method over the file list's entries:
// FileJobBuilder for "Encode Audio" and "Copy Audio", MergePartBuilder (the
// preparation of each source) for "Merge Audio". A dry run's builder writes
// nothing (FileJobSettings::writesNothing).
std::unique_ptr<JobBuilder> MakeJobBuilder(const RunInputs &inputs,
                                           const QVector<FileListEntry> &entries,
                                           LogWriter *log, bool dryRun = false);

// Applies the preset of the program folder's preset list whose name matches
// (exactly, else ignoring letter case) as choosing it in the preset list
// does: its keys go into the codec settings and its codec becomes the chosen
// codec. False when no preset has that name.
bool ApplyPresetByName(RunInputs &inputs, const QString &name);
