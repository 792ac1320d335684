#include "intake/UnitArtworkExtractor.h"

#include "common/CommandLine.h"
#include "common/UnitTagTypes.h"
#include "intake/ProbeOutput.h"
#include "intake/UnitImageTypeExtractor.h"

TArtworkExtractor::TArtworkExtractor(const QString &sourcePath, const QString &toolPath,
                                     const QString &destinationBase)
    : TProbe(sourcePath, toolPath), DestinationBase(destinationBase), Reply(NoPictureMarker())
{
}

QString TArtworkExtractor::ArgumentString() const
{
    return PictureToolArgumentsPrefix() + QuoteArg(SourcePath) + QLatin1Char(' ') +
           QuoteArg(DestinationBase);
}

void TArtworkExtractor::Complete(const QStringList &lines)
{
    Reply = FirstLineOrNoPicture(lines);
}
