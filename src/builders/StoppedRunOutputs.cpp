#include "builders/StoppedRunOutputs.h"

#include "app/LogWriter.h"
#include "builders/ExistingFileIndex.h"
#include "engine/RunScheduler.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// The intermediate output paths of every job of the run (with the files
// their tools write beside them).
QStringList intermediateOutputs(const RunScheduler &scheduler)
{
    QStringList paths;
    for (const JobRecord &job : scheduler.runData().jobs) {
        if (job.intermediatePath.isEmpty())
            continue;
        paths << job.intermediatePath;
        for (const QString &extension : job.companionExtensions)
            paths << CompanionPath(job.intermediatePath, extension);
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
