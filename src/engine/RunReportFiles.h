#pragma once

#include "app/SlotLogs.h"
#include "engine/RunInterfaces.h"

#include <functional>

class LogWriter;

// The program's answer to the end of a run: the slot logs and the
// compression report go to the log files in the settings folder, and saving
// the settings is the caller's function.
class RunReportFiles : public RunReports
{
public:
    RunReportFiles(const QString &settingsFolder, LogWriter &log,
                   std::function<void()> saveSettings = {}, LongTaskHooks hooks = {});

    void writeSlotLogs(const SlotOutputs &outputs) override;
    void writeCompressionReport(const TCompressionFileNamesPairs &pairs) override;
    void saveSettings() override;

private:
    QString m_settingsFolder;
    LogWriter &m_log;
    std::function<void()> m_saveSettings;
    LongTaskHooks m_hooks;
};
