#pragma once

#include <QString>

// What a stand-in prints. Messages are whole lines; progress is one line that
// is redrawn in place with a carriage return, as console encoders do, so that
// a reader that looks at the current line always sees the latest percentage.
class StandinConsole
{
public:
    explicit StandinConsole(const QString &toolName) : m_tool(toolName) {}

    // "<tool>: <text>" on a line of its own.
    void message(const QString &text);
    // Redraws the progress line (only when its text changed).
    void progress(const QString &text);
    // Redraws the progress line one last time and ends it.
    void finishProgress(const QString &text);
    // A line as it is, for example an inner tool's error text.
    void raw(const QString &text);

    const QString &toolName() const { return m_tool; }

private:
    void endOpenLine();
    static void write(const QString &text);

    QString m_tool;
    QString m_lastProgress;
    bool m_lineOpen = false;
};
