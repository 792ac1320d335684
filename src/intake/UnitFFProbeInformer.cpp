#include "intake/UnitFFProbeInformer.h"

#include "common/CommandLine.h"

QString FFProbeJsonArguments(const QString &sourcePath)
{
    return QStringLiteral("  -print_format json -show_streams -show_format -pretty -i ") +
           QuoteArg(sourcePath);
}

TFFProbeInformer::TFFProbeInformer(const QString &sourcePath, const QString &toolPath)
    : TProbe(sourcePath, toolPath)
{
}

QString TFFProbeInformer::ArgumentString() const
{
    return FFProbeJsonArguments(SourcePath);
}

void TFFProbeInformer::Complete(const QStringList &lines)
{
    Lines.append(lines);
}
