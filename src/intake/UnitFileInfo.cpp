#include "intake/UnitFileInfo.h"

#include "common/CommandLine.h"
#include "intake/ProbeOutput.h"
#include "intake/ProbeOutputFile.h"

TFileInfo::TFileInfo(const QString &sourcePath, const QString &workFolder, const QString &toolPath)
    : TProbe(sourcePath, toolPath), WorkFolder(workFolder)
{
}

QString TFileInfo::ArgumentString() const
{
    return QStringLiteral("  -print_format ini -show_streams -show_format -pretty -i ") +
           QuoteArg(SourcePath);
}

void TFileInfo::Complete(const QStringList &lines)
{
    SaveProbeOutput(WorkFolder, QStringLiteral("fileinfo.ini"), lines);
    AudioStreamIndexes = AudioStreamIndexesFromIni(lines);
}
