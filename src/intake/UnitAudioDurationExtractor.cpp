#include "intake/UnitAudioDurationExtractor.h"

#include "common/CommandLine.h"
#include "intake/ProbeOutput.h"
#include "intake/ProbeOutputFile.h"

TAudioDurationExtractor::TAudioDurationExtractor(const QString &sourcePath,
                                                 const QString &workFolder, const QString &toolPath)
    : TProbe(sourcePath, toolPath), WorkFolder(workFolder)
{
}

QString TAudioDurationExtractor::ArgumentString() const
{
    return QStringLiteral("  -print_format ini -show_streams -pretty -i ") + QuoteArg(SourcePath);
}

void TAudioDurationExtractor::Complete(const QStringList &lines)
{
    SaveProbeOutput(WorkFolder, QStringLiteral("info.ini"), lines);
    DurationMs = DurationMsFromIni(lines);
}
