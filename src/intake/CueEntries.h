#pragma once

#include "intake/FileListItem.h"

#include <QStringList>
#include <QVector>

class LogWriter;

// Turns a cue sheet into one list entry per track: the audio file it names,
// each track's start, end and length, the first audio stream's texts and a
// tag record built from the sheet (titles, performers, the album title, the
// sheet's REM GENRE and REM DATE, track numbers "01".. and the total).
//
// A sheet the parser refuses, a missing audio file and an audio file the
// library cannot read or that has no audio stream give no entries and one
// main-log line. A track that cannot be cut (no INDEX, a start that is not a
// time or lies past the end of its file) is left out alone: a main-log line
// names it with its reason, tracksLeftOut gets "track NN (Title): reason",
// and the other tracks are added.
//
// probeTool (ffprobe) confirms the length of files whose duration
// libmediainfo misreads (see CheckedDurationMs); without it the library's
// length is used.
QVector<FileListItem> BuildCueEntries(const QString &cuePath, LogWriter *log,
                                      const QString &probeTool = QString(),
                                      QStringList *tracksLeftOut = nullptr);
