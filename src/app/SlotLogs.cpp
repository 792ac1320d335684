#include "app/SlotLogs.h"

#include "app/LogFiles.h"
#include "app/LogWriter.h"

#include <QDir>
#include <QScopeGuard>

namespace {

void AppendBlock(const QString &path, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    QStringList block = lines;
    block << LogEndLine() << QString();
    AppendLogLines(path, block, LogEncoding::Utf8);
}

} // namespace

QString CreatingLogsText()
{
    return QStringLiteral("Creating logs please wait...");
}

void WriteSlotLogs(const QString &settingsFolder, const SlotOutputs &outputs,
                   bool doNotKeepLogs, LogWriter &log, const LongTaskHooks &hooks)
{
    if (doNotKeepLogs)
        return;
    if (!EnsureLogFolder(settingsFolder)) {
        log.writeLog(LogChannel::Main, QStringLiteral("Couldn't create log folder."));
        return;
    }
    if (hooks.begin)
        hooks.begin(CreatingLogsText());
    const auto finish = qScopeGuard([&hooks] {
        if (hooks.end)
            hooks.end();
    });
    const QDir dir(settingsFolder);
    const int count = qMin(int(outputs.slotLines.size()), LogSlotCount);
    for (int index = 0; index < count; ++index) {
        if (hooks.processEvents)
            hooks.processEvents();
        AppendBlock(dir.filePath(SlotLogFileName(index + 1)), outputs.slotLines.at(index));
    }
    if (hooks.processEvents)
        hooks.processEvents();
    AppendBlock(dir.filePath(MergeLogFileName()), outputs.mergeLines);
}
