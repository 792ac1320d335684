#pragma once

#include "common/SpooledLines.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QVector>

#include <memory>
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
//
// The current line keeps its first MaxLineLength characters; what is written
// beyond them is dropped (the write position still counts it, so a backspace
// or a carriage return lands where the console would put it). The work per
// chunk follows the chunk's size: the line is turned into text again only
// when the chunk changed it, so a tool that writes megabytes without a line
// feed costs no more than the bytes it writes.
class ConsoleReader
{
public:
    static constexpr std::size_t MaxLineLength = 64 * 1024;

    // Every line completed by a line feed in this chunk, in order, then the
    // current line in its present state (empty when the chunk ended with a
    // line feed).
    QVector<HandedLine> feed(const QByteArray &chunk);

private:
    void put(char32_t c);
    const QString &currentText();

    QStringDecoder m_decoder{QStringDecoder::Utf8};
    std::u32string m_line;
    // Where the next character goes; past the end of a full line it counts
    // the characters dropped there.
    std::size_t m_pos = 0;
    QString m_text; // m_line as text, valid unless m_textStale
    bool m_textStale = false;
    bool m_currentHanded = false;
};

// The captured output of a slot: each handed-over line is appended or, when it
// continues the line handed over before, replaces that last line.
//
// Memory stays bounded however much a tool writes. With a spool file, lines
// that can no longer be replaced go to that file (UTF-8, each ended by a line
// feed) in small batches; memory holds the last line (which may still be
// replaced), the batch not yet written and a short tail. Without one, or once
// the file cannot be written, memory keeps the newest lines up to about
// MemoryBudget characters, and one line "[... N earlier lines not kept ...]"
// stands for the older ones. A line never holds a line feed (the reader ends
// lines there).
class CapturedOutput
{
public:
    // Characters kept in memory without a spool file (about 4 MB of text).
    static constexpr qsizetype MemoryBudget = 2 * 1024 * 1024;
    // Lines tail() can give.
    static constexpr int TailLines = 64;
    // A batch goes to the spool file once it has this many lines or
    // characters.
    static constexpr qsizetype SpoolBatchLines = 256;
    static constexpr qsizetype SpoolBatchCharacters = 64 * 1024;

    CapturedOutput() = default;
    CapturedOutput(CapturedOutput &&) = default;
    CapturedOutput &operator=(CapturedOutput &&) = default;

    // Spools to the file at path from now on: the capture starts empty and
    // the file is created or emptied. An empty path, or a file that cannot be
    // created, leaves the capture in memory.
    void setSpoolFile(const QString &path);
    // The spool file set, empty when there is none. It stays set when it
    // fails: the lines written before still live there.
    QString spoolFile() const { return m_spoolPath; }

    void add(const HandedLine &line);

    // The whole capture in order, the spooled lines read back from the file.
    QStringList lines() const;
    // The last n captured lines (at most TailLines + 1: the tail and the
    // current line), oldest first.
    QStringList tail(int n) const;
    // The capture as the slot logs copy it: the spooled part stays in its
    // file and is named by path and length, the rest is in memory.
    SpooledLines spooled() const;
    // Lines held in memory now (the tail counted apart from the batch).
    qsizetype linesInMemory() const;

    // Empties the capture and the spool file (which stays in use).
    void clear();

private:
    void commit(const QString &text);
    void writeBatch();
    void keepWithinBudget();
    bool openSpool();

    QString m_spoolPath;
    std::unique_ptr<QFile> m_spool; // null without a spool or once it failed
    qint64 m_spoolBytes = 0;
    qint64 m_spoolLines = 0;

    QStringList m_memory; // committed lines after the spooled ones
    qsizetype m_memoryCost = 0;
    qint64 m_dropped = 0; // lines dropped from the front of m_memory
    QStringList m_tail;   // the last committed lines, for tail()
    QString m_last;
    bool m_hasLast = false;
};
