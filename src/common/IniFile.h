#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// An INI file with the semantics of the Windows profile functions that the
// stored files rely on:
// - section and key names compare without regard to case ("Settings" and
//   "settings" are one section, "seetings" another); the first match wins;
// - the file's order, comments and unknown lines are kept; a new key goes to
//   the end of its section, a new section to the end of the file;
// - values are trimmed and one pair of enclosing double or single quotes is
//   removed on reading;
// - booleans are written "1"/"0"; any non-zero integer reads as true; a value
//   that is not an integer gives the default.
// Unlike the plain profile functions, a value that begins and ends with a
// quote, or that begins or ends with a blank, is written inside one extra pair
// of double quotes so that it reads back unchanged. A line break in a value
// is stored as a blank: it cannot be kept in a line-based file, and written as
// it is it would add keys of its own.
//
// The file is read once when constructed (UTF-8, a UTF-8 or UTF-16 byte-order
// mark is honoured) and written by save() (UTF-8, atomically). A damaged file
// reads as far as it makes sense; nothing throws.
//
// Only a regular file is read: a FIFO, a device, a folder or a file that is
// too large is never opened (opening a FIFO waits for a writer for ever), and
// reads as an empty file, so every value has its default. Such a file, and a
// file that exists but cannot be read, is never written over either: save()
// fails and leaves it as it is (it holds what the program could not read).
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &path);

    static IniFile fromText(const QString &text);
    // The file's bytes read elsewhere (by a reader with its own checks), decoded
    // as the constructor decodes them; save() writes to path.
    static IniFile fromBytes(const QByteArray &data, const QString &path);

    QString path() const { return m_path; }

    // Why the file at path cannot be used (it is not a regular file, it is
    // too large, it cannot be read); empty when it can, or when it does not
    // exist. Nothing is opened but a regular file.
    static QString unusableReason(const QString &path);
    // The largest file read.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    bool hasKey(const QString &section, const QString &key) const;
    bool hasSection(const QString &section) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    // Writes the file; false when it cannot be written (the old file stays).
    bool save() const;
    QString toText() const;

    // The reading rule for one raw value: trim, then drop one pair of
    // enclosing quotes.
    static QString unquoteValue(const QString &raw);
    // The writing rule: the text to store so that unquoteValue gives value back.
    static QString quoteValue(const QString &rawValue);

private:
    struct Line {
        QString text;    // the raw line as read or written
        QString key;     // empty for comments, blank lines and section headers
        QString section; // header name when this line is a section header
        bool isSection = false;
    };

    void parse(const QString &text);
    void parseBytes(const QByteArray &data);
    int findSection(const QString &section) const;
    int findKey(const QString &section, const QString &key) const;
    int sectionEnd(int headerIndex) const;

    QString m_path;
    QVector<Line> m_lines;
    // The file at m_path was there but could not be read: keep it as it is.
    bool m_keepExisting = false;
};
