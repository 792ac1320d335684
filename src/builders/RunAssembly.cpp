#include "builders/RunAssembly.h"

#include "app/AppFolders.h"
#include "builders/CodecList.h"
#include "builders/CodecSummary.h"
#include "builders/UnitPresets.h"
#include "common/IniFile.h"

namespace {

namespace L = CodecLists;

SummaryNode effectsNode(const CodecSettings &codec, const EffectsSettings &effects)
{
    if (!effects.enabled)
        return SummaryNode(QStringLiteral("Effects"), {SummaryNode(QStringLiteral("Disabled"))},
                           true);
    QVector<SummaryNode> lines;
    lines.append(SummaryNode(QStringLiteral("Change volume: ") + BoolText(effects.volume)));
    if (effects.volume)
        lines.append(SummaryNode(QStringLiteral("Volume: ") + effects.volumeText));
    lines.append(SummaryNode(QStringLiteral("Samplerate: ") +
                             L::ItemText(L::SampleRates(), codec.sampleRate)));
    lines.append(
        SummaryNode(QStringLiteral("Channels: ") + L::ItemText(L::Channels(), codec.channels)));
    lines.append(SummaryNode(QStringLiteral("Normalize: ") + BoolText(effects.normalize)));
    lines.append(SummaryNode(QStringLiteral("Guard against clipping: ") + BoolText(effects.guard)));
    lines.append(SummaryNode(QStringLiteral("Speed: ") + effects.speedText + QLatin1Char('%')));
    return SummaryNode(QStringLiteral("Effects"), lines, true);
}

} // namespace

RunInputs RunInputs::load(const AppFolders &folders, const QString &toolSearchPath)
{
    const QString settingsFile = folders.settingsFile();
    RunInputs inputs;
    inputs.programFolder = folders.programDir;
    inputs.tools = ToolTable::resolve(folders.programDir, toolSearchPath);
    inputs.general = LoadGeneralSettings(settingsFile);
    inputs.main = LoadMainSettings(settingsFile);
    inputs.codec = LoadCodecSettings(settingsFile);
    inputs.customOptions = CustomOptions::load(folders.customFile());
    inputs.effects = LoadEffectsSettings(settingsFile);
    // The custom-tag window as the user left it: its check box and texts.
    inputs.customTags.values = ReadCustomTags(IniFile(settingsFile));
    return inputs;
}

TEncoderType RunInputs::codecKind() const
{
    TEncoderType kind = etLAME;
    KindForCodecIndex(main.codecIndex, &kind);
    return kind;
}

RunMethod RunInputs::method() const
{
    return RunMethod(qBound(0, main.audioMethod, int(RunMethod::MergeAudio)));
}

QVector<SummaryNode> AudioSummaryNodes(TEncoderType codec, const CodecSettings &codecSettings,
                                       const EffectsSettings &effects)
{
    QVector<SummaryNode> nodes;
    const QStringList lines =
        LossyWavSummaryLines(codec, codecSettings) + EncoderSummaryLines(codec, codecSettings);
    for (const QString &line : lines)
        nodes.append(SummaryNode(line));
    nodes.append(SummaryNode(QStringLiteral("Bit Depth: ") +
                             L::ItemText(L::BitDepths(), codecSettings.bitDepth)));
    nodes.append(effectsNode(codecSettings, effects));
    return nodes;
}

RunSettings AssembleRunSettings(const RunInputs &inputs)
{
    RunSettings run = RunSettingsFrom(inputs.general, inputs.main, inputs.codecKind(),
                                      inputs.programFolder,
                                      inputs.tools.path(ToolRole::NeroAacEncoder));
    run.summary.useCustomTags = inputs.customTags.values.useValues;
    run.summary.audioNodes = AudioSummaryNodes(run.codec, inputs.codec, inputs.effects);
    return run;
}

FileJobSettings AssembleFileJobSettings(const RunInputs &inputs)
{
    FileJobSettings settings = FileJobSettings::from(
        inputs.general, inputs.main.outputFolder, inputs.main.sameAsSource, inputs.codecKind(),
        inputs.method(), inputs.codec, inputs.customOptions, inputs.effects, inputs.customTags,
        inputs.tools);
    settings.naming.givenFolders = inputs.givenFolders;
    return settings;
}

std::unique_ptr<JobBuilder> MakeJobBuilder(const RunInputs &inputs,
                                           const QVector<FileListEntry> &entries, LogWriter *log,
                                           bool dryRun)
{
    FileJobSettings settings = AssembleFileJobSettings(inputs);
    settings.writesNothing = dryRun;
    if (inputs.method() == RunMethod::MergeAudio)
        return std::make_unique<MergePartBuilder>(settings, entries, log);
    return std::make_unique<FileJobBuilder>(settings, entries, log);
}

bool ApplyPresetByName(RunInputs &inputs, const QString &name)
{
    const QVector<TPreset> presets = LoadPresets(inputs.programFolder);
    auto find = [&](Qt::CaseSensitivity cs) {
        for (int i = 0; i < presets.size(); ++i) {
            if (presets.at(i).name.compare(name, cs) == 0)
                return i;
        }
        return -1;
    };
    int index = find(Qt::CaseSensitive);
    if (index < 0)
        index = find(Qt::CaseInsensitive);
    if (index < 0)
        return false;
    const int codecIndex = ApplyPreset(presets.at(index), inputs.codec);
    if (codecIndex >= 0)
        inputs.main.codecIndex = codecIndex;
    inputs.main.presetIndex = index;
    return true;
}
