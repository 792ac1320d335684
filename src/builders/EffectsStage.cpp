/*
 * Builds the sox command that applies the chosen effects to a WAV. The percent texts become
 * factors, EffectsOptions collects the switches, and EffectsArguments puts them round the input
 * and output. EffectsStageApplies uses the same pieces to tell whether running the stage is
 * worthwhile.
 */
#include "builders/EffectsStage.h"

#include "builders/DecimalText.h"
#include "builders/EffectsSettings.h"
#include "common/CommandLine.h"


QString EffectsVolumeFactor(const QString &volumeText)
{
    bool ok = false;
    // Whole numbers only: "87.5" fails to parse and counts as 100, as does a negative number.
    qint64 percent = volumeText.trimmed().toLongLong(&ok);
    if (!ok || percent < 0)
        percent = 100;
    QString text = DecimalText(double(percent) / 100.0);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString EffectsSpeedFactor(const QString &speedText)
{
    QString text = speedText.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    double percent = text.toDouble(&ok);
    if (!ok || !qIsFinite(percent))
        percent = 100;
    return DecimalText(percent / 100.0);
}

QString EffectsOptions(const EffectsSettings &settings)
{
    QString options;
    if (settings.normalize)
        options += QStringLiteral(" --norm ");
    if (settings.volume)
        options += QStringLiteral(" -v ") + EffectsVolumeFactor(settings.volumeText);
    if (settings.multiThreaded)
        options += QStringLiteral(" --multi-threaded ");
    if (settings.guard)
        options += QStringLiteral(" -G ");
    return options;
}

bool EffectsStageApplies(const EffectsSettings &settings)
{
    if (!settings.enabled)
        return false;
    // The text comparison works because DecimalText strips zeros: "100,0" also gives "1". Any
    // switch counts as a change, the clipping guard included.
    return !EffectsOptions(settings).isEmpty() ||
           EffectsSpeedFactor(settings.speedText) != QLatin1String("1");
}

QString EffectsOutputPath(const QString &tempFolder, const QString &entryIndex)
{
    return tempFolder + QStringLiteral("/sox_") + entryIndex + QStringLiteral(".wav");
}

QString EffectsArguments(const EffectsSettings &settings, const QString &input,
                         const QString &output)
{
    // The options must precede the input, since sox applies "-v" to the file that follows it,
    // while "speed" is an effect and belongs after the output.
    return EffectsOptions(settings) + QLatin1Char(' ') + QuoteArg(input) + QStringLiteral(" -V6 --show-progress ") + QuoteArg(output) +
           QStringLiteral(" speed ") + EffectsSpeedFactor(settings.speedText);
}

EncoderStage EffectsStage(const EffectsSettings &settings, const QString &input,
                          const QString &output, const JobValues &job,
                          const QString &effectsTool)
{
    return MakeJobStage(job, effectsTool, EffectsArguments(settings, input, output), etSox,
                        QStringLiteral("Applying effects"), StageWithoutDuration);
}
