#pragma once

#include "app/LogWriter.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The log files of the settings folder: their names, how a line is appended
// and how a file is read back.

// Number of worker slots whose output has a log file of its own.
constexpr int LogSlotCount = 16;

// Every log file is UTF-8 text without a byte-order mark, each line ended by
// LF, so that grep, less and an editor read it as it is. Logs an older
// version wrote in UTF-16LE (with its byte-order mark and CR LF) are still
// read, and one that gets another line is turned into UTF-8 first.

// "log_main.txt", "log_deleted.txt", "log_cmd.txt" or "log_comp.txt".
QString LogFileName(LogChannel channel);
// "log_encoder" + slot + ".txt" for the worker slots 1 to 16.
QString SlotLogFileName(int slot);
// "log_merge.txt", the merge slot's output.
QString MergeLogFileName();
// Every log file name, in the order DeleteLogs removes them.
QStringList AllLogFileNames();

// The line that closes a block in the slot logs, the command log and the
// compression report.
QString LogEndLine();

// "[" + date and time + "] " prefix text: the system locale's short date and
// long time.
QString LogTimeStamp(const QDateTime &when);

// Creates the settings folder when it is missing; false when it cannot be.
bool EnsureLogFolder(const QString &folder);

// Opens a file for appending (creating it when it is missing), writes each
// line followed by LF and closes it. A file in an older encoding is rewritten
// in UTF-8 first, so that no file mixes two. False when the file cannot be
// opened or written; nothing is reported.
bool AppendLogLines(const QString &path, const QStringList &lines);

// Writes a new file (replacing one that exists), each line followed by LF.
bool WriteLogText(const QString &path, const QStringList &lines);

// Reads a text file into lines. A byte-order mark chooses the encoding
// (UTF-16LE and UTF-16BE of older logs; UTF-8 without one); CR LF, LF and CR
// all end a line; a final line break does not add an empty line.
QStringList ReadLogLines(const QString &path);

// Deletes the log files of the folder that are present.
void DeleteLogs(const QString &folder);

// "log_main.previous.txt" for "log_main.txt": the log a start of the program
// keeps from the start before it.
QString PreviousLogFileName(const QString &logFileName);

// At start-up: the logs of the start before are kept, one generation. Every
// older "*.previous.txt" is deleted, then every log file of the folder that
// is a regular file is renamed to its previous name, so the new start begins
// with no logs. Entries that are not regular files are left as they are.
void KeepPreviousLogs(const QString &folder);

// True when path names a regular file (following a symbolic link).
bool IsRegularFile(const QString &path);
