#pragma once

#include "app/LogWriter.h"

#include <QPair>
#include <QStringList>
#include <QVector>

// A log that keeps its lines while it is held and writes them, in order and
// to their channels, when it is released; unheld it passes every line on.
// Batch mode's run writes through it while the sources are still being
// added, so the logs read as when every source was added first: the adding's
// lines (refusals, "Added N files to the list ...") before the run's.
class HeldLog : public LogWriter
{
public:
    explicit HeldLog(LogWriter &target) : m_target(target) {}

    void hold() { m_holding = true; }
    void release();

    void writeLog(LogChannel channel, const QString &line) override;
    void writeLines(LogChannel channel, const QStringList &lines) override;
    void addOutputLine(const QString &line) override { m_target.addOutputLine(line); }

private:
    LogWriter &m_target;
    bool m_holding = false;
    QVector<QPair<LogChannel, QStringList>> m_held;
};
