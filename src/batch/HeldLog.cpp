#include "batch/HeldLog.h"

void HeldLog::writeLog(LogChannel channel, const QString &line)
{
    writeLines(channel, QStringList{line});
}

void HeldLog::writeLines(LogChannel channel, const QStringList &lines)
{
    if (!m_holding) {
        m_target.writeLines(channel, lines);
        return;
    }
    if (!m_held.isEmpty() && m_held.last().first == channel)
        m_held.last().second += lines;
    else
        m_held.append({channel, lines});
}

void HeldLog::release()
{
    m_holding = false;
    const QVector<QPair<LogChannel, QStringList>> held = std::move(m_held);
    m_held.clear();
    for (const auto &[channel, lines] : held)
        m_target.writeLines(channel, lines);
}
