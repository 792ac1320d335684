#include "batch/ConsolePrompt.h"

#include <unistd.h>

namespace {

// The status line shown on stderr now; empty when none.
QByteArray &statusLine()
{
    static QByteArray line;
    return line;
}

void writeBytes(FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

const QByteArray ClearLine = QByteArrayLiteral("\r\x1b[K");

} // namespace

void WriteConsoleLine(FILE *stream, const QString &line)
{
    const QByteArray &status = statusLine();
    // Both streams may be the terminal: the status line goes first and
    // comes back below.
    if (!status.isEmpty())
        writeBytes(stderr, ClearLine);
    writeBytes(stream, line.toUtf8() + '\n');
    if (!status.isEmpty())
        writeBytes(stderr, status);
}

bool StderrIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void SetConsoleStatus(const QString &text)
{
    QByteArray &status = statusLine();
    status = text.toUtf8();
    writeBytes(stderr, ClearLine + status);
}

void ConsolePrompt::write(const QString &title, const QString &text)
{
    // The window's texts break lines with CR and LF in either order.
    QString lines = text;
    lines.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    WriteConsoleLine(m_stream, title.isEmpty() ? lines : title + QStringLiteral(": ") + lines);
}

void ConsolePrompt::message(const QString &title, const QString &text, Icon icon)
{
    if (!m_errorsOnly || icon == Icon::Error)
        write(title, text);
}

bool ConsolePrompt::askYesNo(const QString &title, const QString &text, Icon)
{
    const bool yes = m_confirmNext;
    m_confirmNext = false;
    if (!m_errorsOnly)
        write(title, text + (yes ? QStringLiteral(" Yes") : QStringLiteral(" No")));
    return yes;
}

void ConsolePrompt::balloon(const QString &title, const QString &text, Icon icon)
{
    // The notice of a finished run gives the speed the window counted in
    // whole seconds of its clock; batch mode's summary gives the run's speed
    // once, measured to the millisecond, so the notice is not repeated here.
    // A notice of outputs that could not be made is an error.
    if (icon == Icon::Error)
        write(title, text);
}
