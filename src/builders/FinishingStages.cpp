#include "builders/FinishingStages.h"

#include "builders/DecimalText.h"
#include "common/CommandLine.h"

QString ReplayGainOffset(int targetLevel)
{
    return DecimalText((targetLevel - 890) / 10.0);
}

namespace {

QString gainToolSwitches(const ReplayGainSettings &settings, const QString &offsetSwitch)
{
    return QStringLiteral(" -r -t -p") +
           (settings.autoLower ? QStringLiteral(" -k ") : QStringLiteral(" /c ")) + offsetSwitch +
           ReplayGainOffset(settings.targetLevel) + QLatin1Char(' ');
}

} // namespace

std::optional<GainCommand> ReplayGainCommand(TEncoderType codec, const ReplayGainSettings &settings,
                                             const GainSource &source, const QString &output)
{
    const QString out = QuoteArg(output);
    switch (codec) {
    case etFDKAAC:
    case etFFMpegAAC:
    case etFHGAAC:
    case etNeroAAC:
    case etQAAC:
        return GainCommand{etAACGain,
                           gainToolSwitches(settings, QStringLiteral(" /d ")) + out};
    case etLAME:
        return GainCommand{etMP3Gain,
                           gainToolSwitches(settings, QStringLiteral(" -d ")) + out};
    case etOgg:
        return GainCommand{etVorbisGain,
                           QStringLiteral(" -s  -a ") + out};
    case etFLAC:
        if (source.losslessSource && settings.losslessToLossless)
            return std::nullopt;
        return GainCommand{etMetaFlac,
                           QStringLiteral(" --add-replay-gain ") + out};
    case etFLACCL:
        return GainCommand{etMetaFlac,
                           QStringLiteral(" --add-replay-gain ") + out};
    case etMPC:
        return GainCommand{etMPCGain, QLatin1Char(' ') + out};
    case etWavPack:
        // The Debian wvgain has no "-l" switch.
        if (source.losslessTags || settings.losslessToLossless)
            return std::nullopt;
        return GainCommand{etWVGain, QStringLiteral(" -a ") + out};
    default:
        return std::nullopt;
    }
}

std::optional<EncoderStage> ReplayGainStage(TEncoderType codec, const ReplayGainSettings &settings,
                                            const GainSource &source, const QString &output,
                                            const JobValues &job, const ToolTable &tools)
{
    if (!settings.enabled)
        return std::nullopt;
    const std::optional<GainCommand> command = ReplayGainCommand(codec, settings, source, output);
    const std::optional<ToolRole> tool = GainToolRole(codec);
    if (!command || !tool)
        return std::nullopt;
    return MakeJobStage(job, tools.path(*tool), command->arguments, command->kind,
                        QStringLiteral("ReplayGain"), StageWithoutDuration);
}

QString RenameListPath(const QString &tempFolder, const QString &entryIndex)
{
    return tempFolder + QStringLiteral("/rename") + entryIndex + QStringLiteral(".txt");
}

QString RenameArguments(const QString &listPath)
{
    return QStringLiteral("\" \" ") + QuoteArg(listPath);
}

EncoderStage RenameStage(const QString &listPath, const JobValues &job, const QString &renameTool)
{
    return MakeJobStage(job, renameTool, RenameArguments(listPath), etRenameTool,
                        QStringLiteral("Renaming"), job.seconds);
}
