#include "intake/UnitImageTypeExtractor.h"

#include "common/CommandLine.h"
#include "intake/ProbeOutput.h"

QString PictureToolArgumentsPrefix()
{
    return QStringLiteral(" \" \" \" \" ");
}

TImageTypeExtractor::TImageTypeExtractor(const QString &sourcePath, const QString &toolPath)
    : TProbe(sourcePath, toolPath)
{
}

QString TImageTypeExtractor::ArgumentString() const
{
    return PictureToolArgumentsPrefix() + QuoteArg(SourcePath);
}

void TImageTypeExtractor::Complete(const QStringList &lines)
{
    ImageType = FirstLineOrNoPicture(lines);
}
