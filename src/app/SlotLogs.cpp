#include "app/SlotLogs.h"

#include "app/LogFiles.h"
#include "app/LogWriter.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

namespace {

// Copies the spooled lines into the log as they are (UTF-8, one line feed
// each); the window gets its messages between blocks.
void AppendSpool(const QString &path, const SpooledLines &lines, const LongTaskHooks &hooks)
{
    // Creates the file when it is new (and makes an older one UTF-8).
    if (!AppendLogLines(path, {}))
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const qint64 copied = lines.readSpool([&](const QByteArray &block) {
        file.write(block);
        if (hooks.processEvents)
            hooks.processEvents();
    });
    file.close();
    if (copied < lines.spoolLines)
        AppendLogLines(path, {NotKeptLinesText(lines.spoolLines - copied)});
}

void AppendBlock(const QString &path, const SpooledLines &lines, const LongTaskHooks &hooks)
{
    if (lines.isEmpty())
        return;
    if (lines.spoolLines > 0)
        AppendSpool(path, lines, hooks);
    QStringList block = lines.lines;
    block << LogEndLine() << QString();
    AppendLogLines(path, block);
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
        AppendBlock(dir.filePath(SlotLogFileName(index + 1)), outputs.slotLines.at(index), hooks);
    }
    if (hooks.processEvents)
        hooks.processEvents();
    AppendBlock(dir.filePath(MergeLogFileName()), outputs.mergeLines, hooks);
}
