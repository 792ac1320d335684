#pragma once

#include "common/SpooledLines.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class LogWriter;

// What the worker slots captured during a run: slotLines[0] is slot 1, up to
// slot 16; mergeLines is the merge slot. A capture may be a plain list of
// lines or one whose older lines are spooled to a file (what a slot's
// CapturedOutput::spooled() gives); the spooled lines are copied from their
// file block by block, never loaded whole.
struct SlotOutputs {
    QVector<SpooledLines> slotLines;
    SpooledLines mergeLines;
};

// What the window does around a long log write on the GUI thread: begin shows
// the busy note (main window disabled, progress window with the text and its
// abort button disabled), processEvents lets pending window messages run, end
// restores the windows. Each may be empty; end runs also when writing fails.
struct LongTaskHooks {
    std::function<void(const QString &text)> begin;
    std::function<void()> processEvents;
    std::function<void()> end;
};

// The busy note shown while the slot logs are written.
QString CreatingLogsText();

// Appends each slot's captured lines, closed by the end line and an empty
// line, to "log_encoder<n>.txt" (slots with captured lines only) and the merge
// slot's to "log_merge.txt", UTF-8. Nothing at all when doNotKeepLogs is set.
// When the settings folder cannot be created, the main log gets "Couldn't
// create log folder." instead.
void WriteSlotLogs(const QString &settingsFolder, const SlotOutputs &outputs,
                   bool doNotKeepLogs, LogWriter &log, const LongTaskHooks &hooks = {});
