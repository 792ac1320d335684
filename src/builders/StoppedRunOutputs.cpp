#include "builders/StoppedRunOutputs.h"

#include "app/LogWriter.h"
#include "builders/RenameList.h"
#include "common/CommandLine.h"
#include "engine/RunScheduler.h"
#include "engine/UnitEncoder.h"

#include <QFile>
#include <QFileInfo>

QStringList IntermediateOutputs(const RunScheduler &scheduler)
{
    QStringList paths;
    for (int number = 1; number <= RunScheduler::SlotCount; ++number) {
        const TEncoder *slot = scheduler.slot(number);
        for (int i = 0; i < slot->CommandCount(); ++i) {
            if (slot->stage(i).kind != etRenameTool)
                continue;
            const QStringList arguments = SplitArguments(slot->stage(i).arguments);
            RenameList list;
            QString error;
            if (!arguments.isEmpty() && ReadRenameList(arguments.last(), &list, &error))
                paths << list.intermediatePath;
        }
    }
    return paths;
}

void RemoveIntermediateOutputs(const QStringList &paths, LogWriter *log)
{
    for (const QString &path : paths) {
        if (QFileInfo(path).isFile() && QFile::remove(path) && log)
            log->writeLog(LogChannel::Deletion, QStringLiteral("Deleted: ") + path);
    }
}
