/*
 * Builds the stages that work on a job's output: a replay gain pass and a rename driven by a list
 * file. ReplayGainStage asks ReplayGainCommand which tool and arguments suit the codec and wraps
 * them with MakeJobStage; an empty optional means the job gets no such stage. Nothing is run here
 * and no state is kept between calls.
 */
#include "builders/FinishingStages.h"

#include "builders/DecimalText.h"
#include "common/CommandLine.h"

QString ReplayGainOffset(int targetLevel)
{
    // A level of 890 gives offset 0, 915 gives 2.5 and 875 gives -1.5. Dividing by 10.0 keeps the
    // fraction that integer division would drop.
    return DecimalText((targetLevel - 890) / 10.0);
}

namespace {

QString gainToolSwitches(const ReplayGainSettings &settings, const QString &offsetSwitch)
{
    // The offset follows offsetSwitch directly, so the caller's switch must bring its own blanks;
    // the last blank separates the offset from the path appended after it.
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
        return GainCommand{ToolRole::AacGainTool, etAACGain,
                           gainToolSwitches(settings, QStringLiteral(" /d ")) + out};
    case etLAME:
        return GainCommand{ToolRole::Mp3GainTool, etMP3Gain,
                           gainToolSwitches(settings, QStringLiteral(" -d ")) + out};
    case etOgg:
        return GainCommand{ToolRole::VorbisGainTool, etVorbisGain,
                           QStringLiteral(" -s  -a ") + out};
    case etFLAC:
        // Both conditions must hold to skip the tags: a lossy source still gets them when
        // losslessToLossless is set.
        if (source.losslessSource && settings.losslessToLossless)
            return std::nullopt;
        return GainCommand{ToolRole::FlacMetadataTool, etMetaFlac,
                           QStringLiteral(" --add-replay-gain ") + out};
    case etFLACCL:
        return GainCommand{ToolRole::FlacMetadataTool, etMetaFlac,
                           QStringLiteral(" --add-replay-gain ") + out};
    case etMPC:
        return GainCommand{ToolRole::MusePackGainTool, etMPCGain, QLatin1Char(' ') + out};
    case etWavPack:
        // The Debian wvgain has no "-l" switch.
        if (source.losslessTags || settings.losslessToLossless)
            return std::nullopt;
        return GainCommand{ToolRole::WavPackGainTool, etWVGain, QStringLiteral(" -a ") + out};
    // Codecs without a gain tool here, such as etWAV, end up without a stage.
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
    if (!command)
        return std::nullopt;
    return MakeJobStage(job, tools.path(command->tool), command->arguments, command->kind,
                        QStringLiteral("ReplayGain"), StageWithoutDuration);
}

QString RenameListPath(const QString &tempFolder, const QString &entryIndex)
{
    // The index keeps the lists of different entries apart in a shared folder: "/tmp/x" and "3"
    // give "/tmp/x/rename3.txt".
    return tempFolder + QStringLiteral("/rename") + entryIndex + QStringLiteral(".txt");
}

QString RenameArguments(const QString &listPath)
{
    // The first argument is a single quoted blank, which puts the list path second.
    return QStringLiteral("\" \" ") + QuoteArg(listPath);
}

EncoderStage RenameStage(const QString &listPath, const JobValues &job, const QString &renameTool)
{
    return MakeJobStage(job, renameTool, RenameArguments(listPath), etRenameTool,
                        QStringLiteral("Renaming"), job.seconds);
}
