#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QVector>

#include <string>

// One line handed to the line handler.
struct HandedLine {
    QString text;
    // True when this is the same line as the one handed over just before (the
    // current line handed over after a chunk, now redrawn or completed).
    bool continuesPrevious = false;
};

// Turns a child's raw output bytes into lines with the console rules: a line
// feed ends the current line; a carriage return moves the write position back
// to the start of the current line so that new text overwrites it in place; a
// backspace moves it back one character (not before the start); a tab writes
// eight blanks; NUL and BEL become blanks. Bytes are UTF-8; a sequence split
// between chunks is decoded whole. Positions count characters (code points), so
// a backspace never splits a character outside the basic plane.
class ConsoleReader
{
public:
    // Every line completed by a line feed in this chunk, in order, then the
    // current line in its present state (empty when the chunk ended with a
    // line feed).
    QVector<HandedLine> feed(const QByteArray &chunk);

private:
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    void put(char32_t c);
    QString currentText() const;

    std::u32string m_line;
    std::size_t m_pos = 0;
    bool m_currentHanded = false;
};

// The captured output of a slot: each handed-over line is appended or, when it
// continues the line handed over before, replaces that last line.
class CapturedOutput
{
public:
    void add(const HandedLine &line);
    const QStringList &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
};
