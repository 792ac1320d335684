/*
 * Passes each end-of-run request on to a logging function or the stored callback; the log writer
 * is held by reference and must outlive this object.
 */
#include "engine/RunReportFiles.h"

RunReportFiles::RunReportFiles(const QString &settingsFolder, LogWriter &log,
                               std::function<void()> saveSettings, LongTaskHooks hooks)
    : m_settingsFolder(settingsFolder), m_log(log), m_saveSettings(std::move(saveSettings)),
      m_hooks(std::move(hooks))
{
}

void RunReportFiles::writeSlotLogs(const SlotOutputs &outputs)
{
    // The scheduler calls this only when encoding logs are kept.
    WriteSlotLogs(m_settingsFolder, outputs, false, m_log, m_hooks);
}

void RunReportFiles::writeCompressionReport(const TCompressionFileNamesPairs &pairs)
{
    WriteCompressionReport(pairs, m_log, m_hooks.processEvents);
}

void RunReportFiles::saveSettings()
{
    // The callback is optional, and calling an empty std::function would throw.
    if (m_saveSettings)
        m_saveSettings();
}
