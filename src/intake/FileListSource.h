#pragma once

#include "common/UnitTagTypes.h"
#include "intake/AudioStreamTexts.h"
#include "intake/FileListItem.h"
#include "intake/SourceFacts.h"

#include <QString>
#include <QStringList>
#include <QVector>

class LogWriter;
struct GeneralSettings;

// What adding a source needs from the settings and the tool table.
struct AddSourceSettings {
    QString excludedExtensions; // "Filter out audio types"
    bool ignoreCueSheets = false;
    int lengthFilter = 0;  // 0 all, 1 not longer than, 2 not shorter than
    QString lengthSeconds; // the limit of the length filter
    bool tagsWithMediaInfo = false;
    QString tempFolder;  // where the probe tool's output is kept
    QString probeTool;   // ffprobe
    QString pictureTool; // the picture tool

    static AddSourceSettings from(const GeneralSettings &general, const QString &probeTool,
                                  const QString &pictureTool);
};

// AddSource in two halves, so that many files can be read at once:
// PrepareSource does everything that needs only the file (libmediainfo, the
// tag reader, the cue sheet) and may run on any thread; CompleteSource runs
// on the thread of the list, in the order the sources were given, starts the
// probe tool where the file needs it, writes the log lines and gives the
// items to append.
struct PreparedSource {
    enum class Route { Nothing, CueSheet, File };
    QString path;
    Route route = Route::Nothing;

    // Main-log lines to write when the source is completed.
    QStringList logLines;
    // Why the source gives no item, when that is known here (missing,
    // unreadable, filtered out, a cue sheet that cannot be used, ...).
    QString leftOutReason;
    // A cue sheet: the finished items. An audio-only file: its row, made
    // ahead (still subject to the checks made when it is completed).
    QVector<FileListItem> items;
    // A cue sheet that gave items: the tracks left out of it, each as
    // "track NN (Title): reason".
    QStringList partsLeftOut;

    // A file: what one open of the library answered.
    bool audioOnly = false;
    QString fileSize;
    qint64 durationMs = 0;
    int audioCount = 0;
    QVector<AudioStreamTexts> streams;
    SourceFacts facts; // what the command builders ask of the file
    bool tagsRead = false;
    TTagInfo tags;
};

PreparedSource PrepareSource(const QString &path, const AddSourceSettings &settings);

// The outcome of completing a source: the items to append (none for a refused
// or skipped source) or, when the probe tool could not be started, the
// system's reason, which ends the add operation.
struct CompletedSource {
    QVector<FileListItem> items;
    QString error;
    // When no item came of the source: why, in plain words ("not found",
    // "no audio stream found", ...). The window does not show it; batch mode
    // names every source it leaves out.
    QString leftOutReason;
    // The parts of a source that gave items but not all of them (the bad
    // tracks of a cue sheet), each with its reason.
    QStringList partsLeftOut;
};

CompletedSource CompleteSource(PreparedSource &prepared, const AddSourceSettings &settings,
                               LogWriter *log);

// Both halves on the calling thread.
CompletedSource AddSource(const QString &path, const AddSourceSettings &settings, LogWriter *log);

// The main-log lines of a refused source (the length filter's are with the
// filter).
QString NoAudioStreamsMessage(const QString &fileName);
QString InvalidDurationMessage(const QString &path, qint64 durationMs);
// A listed file whose name is not UTF-8: Qt cannot give its name back.
QString UnreadableNameMessage(const QString &path);
