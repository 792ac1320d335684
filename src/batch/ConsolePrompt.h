#pragma once

#include "app/UserPrompt.h"

#include <QString>

#include <cstdio>

// The user prompt of batch mode, where nobody is there to answer: messages
// and error notices are written to stderr as "<title>: <text>", and every
// question gets its safe answer, No, written after it. A caller that asks a
// question on the user's own behalf (the stop a signal requests) confirms it
// beforehand with confirmNextQuestion().
class ConsolePrompt : public UserPrompt
{
public:
    explicit ConsolePrompt(FILE *stream = stderr) : m_stream(stream) {}

    void message(const QString &title, const QString &text, Icon icon) override;
    bool askYesNo(const QString &title, const QString &text, Icon icon) override;
    void balloon(const QString &title, const QString &text, Icon icon) override;

    // The next question only is answered Yes.
    void confirmNextQuestion() { m_confirmNext = true; }
    // Errors only (--quiet): messages and notices with the error icon are
    // written; warnings, information and the questions' answers are not.
    void setErrorsOnly(bool errorsOnly) { m_errorsOnly = errorsOnly; }

private:
    void write(const QString &title, const QString &text);

    FILE *m_stream;
    bool m_confirmNext = false;
    bool m_errorsOnly = false;
};

// Writes one line of text to a stream as UTF-8 and flushes it. A status line
// shown on stderr is cleared first and shown again below the line.
void WriteConsoleLine(FILE *stream, const QString &line);

// True when stderr is a terminal (a status line can be rewritten in place).
bool StderrIsTerminal();
// Shows text as the status line at the foot of the terminal, rewritten in
// place ("\r", then the text, then the rest of the line cleared); an empty
// text removes it. Only for a terminal on stderr.
void SetConsoleStatus(const QString &text);
