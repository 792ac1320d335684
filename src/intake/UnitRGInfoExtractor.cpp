#include "intake/UnitRGInfoExtractor.h"

#include "intake/ProbeOutput.h"
#include "intake/UnitFFProbeInformer.h"

TRGInfoExtractor::TRGInfoExtractor(const QString &sourcePath, const QString &toolPath)
    : TProbe(sourcePath, toolPath)
{
}

QString TRGInfoExtractor::ArgumentString() const
{
    return FFProbeJsonArguments(SourcePath);
}

void TRGInfoExtractor::Complete(const QStringList &lines)
{
    Values = RGInfoFromJsonLines(lines);
}
