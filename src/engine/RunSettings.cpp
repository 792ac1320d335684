/*
 * Copies the stored general and main-window settings, with the codec, program folder and encoder
 * path handed in, into the plain values of one run. The result is built anew on each call, and
 * numbers that become enum values are clamped first.
 */
#include "engine/RunSettings.h"

#include "app/GeneralSettings.h"
#include "app/MainSettings.h"

RunSettings RunSettingsFrom(const GeneralSettings &general, const MainSettings &main,
                            TEncoderType codec, const QString &programFolder,
                            const QString &neroEncoderPath)
{
    namespace L = GeneralSettingsLists;
    // cpuCount, buildOnly and pipelined are not set here and keep their defaults of 0, false and
    // false.
    RunSettings run;
    run.method = RunMethod(qBound(0, main.audioMethod, int(RunMethod::MergeAudio)));
    run.processIndex = general.processIndex;
    run.programFolder = programFolder;
    run.tempFolder = general.tempFolder;
    run.outputFolder = main.outputFolder;
    run.sameAsSource = main.sameAsSource;
    run.doNotKeepLogs = general.dontKeepLogs;
    run.clearListAfter = general.clearListAfterEncoding;
    run.playSound = general.playSoundWhenDone;
    // Clamped before the cast: a stored -1 becomes DoNothing and a 9 becomes LogOff.
    run.postAction = PostEncodeAction(qBound(0, main.postEncodeAction, int(PostEncodeAction::LogOff)));
    run.codec = codec;
    run.neroEncoderPath = neroEncoderPath;
    // Widened before multiplying, as an int product would overflow above 2147483 seconds; 300
    // gives 300000 ms, and 0 stays 0, which turns the stall limit off.
    run.stallTimeoutMs = qint64(general.stallSeconds) * 1000;

    SummarySettings &summary = run.summary;
    summary.copyTags = general.copyTags;
    summary.enableArtwork = general.artwork;
    summary.overwriteModeText = L::ExistingFileActions().value(general.existingFileAction);
    summary.artworkMode = general.artworkMode;
    summary.copyExternalArtwork = general.copyExternalArtwork;
    summary.addEncoderSuffix = general.folderEncoderSuffix;
    summary.folderStructure = general.folderStructure;
    summary.fileNameMethodText = L::FolderStructures().value(general.folderStructureMode);
    summary.replayGain = general.replayGain;
    // The value box of the bar: tenths of a dB, 890 shows "89".
    summary.replayGainTarget = QString::number(general.replayGainValue / 10.0);
    summary.replayGainLower = general.replayGainAutoLower;
    return run;
}
