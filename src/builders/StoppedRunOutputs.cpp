#include "builders/StoppedRunOutputs.h"

#include "app/LogWriter.h"
#include "builders/RenameList.h"
#include "common/CommandLine.h"
#include "engine/RunScheduler.h"
#include "engine/UnitEncoder.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// The intermediate output paths of every job dealt to the worker slots.
QStringList intermediateOutputs(const RunScheduler &scheduler)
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

void removeExisting(const QStringList &paths, LogWriter *log)
{
    for (const QString &path : paths) {
        if (QFileInfo(path).isFile() && QFile::remove(path) && log)
            log->writeLog(LogChannel::Deletion, QStringLiteral("Deleted: ") + path);
    }
}

} // namespace

bool StopRunAndRemovePartialOutputs(RunScheduler &scheduler, LogWriter *log)
{
    const QStringList partial = intermediateOutputs(scheduler);
    if (!scheduler.Stop())
        return false;
    removeExisting(partial, log);
    return true;
}
