/*
 * Prints to stdout and tracks whether a progress line is still open, so that a whole-line print
 * ends it first.
 */
#include "StandinConsole.h"

#include <cstdio>

// Wide enough that a redrawn line covers every character of the one before.
static constexpr int ProgressWidth = 60;

void StandinConsole::write(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // A progress line has no newline, so without the flush it could sit in the buffer unseen.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void StandinConsole::endOpenLine()
{
    if (m_lineOpen)
        write(QStringLiteral("\n"));
    m_lineOpen = false;
    m_lastProgress.clear();
}

void StandinConsole::message(const QString &text)
{
    endOpenLine();
    write(m_tool + QStringLiteral(": ") + text + QLatin1Char('\n'));
}

void StandinConsole::raw(const QString &text)
{
    endOpenLine();
    write(text + QLatin1Char('\n'));
}

void StandinConsole::progress(const QString &text)
{
    // Repeated text is skipped only while the line is open; after a message the same percentage is
    // drawn again.
    if (m_lineOpen && text == m_lastProgress)
        return;
    write(QLatin1Char('\r') + text.leftJustified(ProgressWidth));
    m_lineOpen = true;
    m_lastProgress = text;
}

void StandinConsole::finishProgress(const QString &text)
{
    // Prints even when the text equals the last progress.
    write(QLatin1Char('\r') + text.leftJustified(ProgressWidth) + QLatin1Char('\n'));
    m_lineOpen = false;
    m_lastProgress.clear();
}
