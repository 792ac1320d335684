#pragma once

#include "common/UnitCommonTypes.h"
#include "engine/SettingsSummary.h"

#include <QString>

// PostEncodeList's items, by index.
enum class PostEncodeAction {
    DoNothing = 0,
    Close = 1,
    OpenOutputFolder = 2,
    ShutdownPC = 3,
    RestartPC = 4,
    LogOff = 5,
};

// What one run needs of the settings, passed in as plain values: the engine
// never reads a settings file or a control itself.
struct RunSettings {
    RunMethod method = RunMethod::EncodeAudio;
    // ProcessCountList's item index; the run uses index + 1 processes at most.
    int processIndex = 0;
    // Number of logical processors; 0 asks the system.
    int cpuCount = 0;
    QString programFolder;
    QString tempFolder;
    QString outputFolder;
    bool sameAsSource = false;
    bool doNotKeepLogs = false;  // "Do not keep encoding logs"
    bool clearListAfter = false; // "Clear file list after encoding"
    bool playSound = true;       // "Play a sound after encoding is done"
    PostEncodeAction postAction = PostEncodeAction::DoNothing;
    // The codec chosen in the main window, and the Nero AAC encoder's path
    // from the tool table (checked only when that codec is chosen).
    TEncoderType codec = etLAME;
    QString neroEncoderPath;
    SummarySettings summary;
    // A dry run: the jobs are built and the command log and summary written,
    // then the run ends without starting a tool.
    bool buildOnly = false;
    // The jobs are built from the event loop beside the running slots: each
    // slot starts as soon as its first job is built (batch mode). The job
    // order, the dealing to slots, the command log and the outputs are those
    // of building everything first. Not for a build-only run or merge mode.
    bool pipelined = false;
    // A stage that neither prints nor grows its files for this long is
    // stopped as stalled; 0 never stops one.
    qint64 stallTimeoutMs = 5 * 60 * 1000;
};

struct GeneralSettings;
struct MainSettings;

// The run's values from the stored models: the general settings, the main
// window's (method, output folder, "Same as source", post-encode action), the
// codec kind of the chosen list entry (the list's order is not the kinds'
// order, so the caller maps it), the program folder and the Nero AAC
// encoder's path. The caller adds what lives elsewhere (custom tags, the
// codec's summary lines).
RunSettings RunSettingsFrom(const GeneralSettings &general, const MainSettings &main,
                            TEncoderType codec, const QString &programFolder,
                            const QString &neroEncoderPath);
