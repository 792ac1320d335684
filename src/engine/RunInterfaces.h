#pragma once

#include "app/CompressionReport.h"
#include "app/SlotLogs.h"
#include "engine/OutputVerdict.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TEncoder;
class LogWriter;

// The run-wide values the builders add to while jobs are built.
struct RunData {
    // Sum of the entries' durations in whole seconds, once per job.
    qint64 totalDuration = 0;
    // One record per job that expects an output, in build order; a stage's
    // EncoderStage::job is its index here.
    QVector<JobRecord> jobs;
    // (source path, final output path) for the compression report.
    TCompressionFileNamesPairs compressionPairs;
    // The merge preparation's total duration.
    qint64 mergeTotalDuration = 0;

    void clear() { *this = RunData(); }
    // The final output path of every job, in build order.
    QStringList expectedOutputs() const;
    // The compression pairs of the outputs that are there: a failed job's
    // pair goes unless its failed file is at the path (a file at that name
    // is then not this run's, and its size says nothing of the run).
    TCompressionFileNamesPairs reportedPairs() const;
    RunOutcomeCounts counts() const;
};

// Builds the job of one entry of the file list into a worker slot: appends
// the entry's stages (or none, when the entry is skipped) and adds to the run
// data. The file builder, the merge preparation and the CD builder implement it.
class JobBuilder
{
public:
    virtual ~JobBuilder() = default;
    virtual int entryCount() const = 0;
    virtual void buildJob(int entryIndex, int slotNumber, TEncoder &slot, RunData &run) = 0;
    // False while entries still come in (batch mode adds its sources beside
    // a pipelined run): entryCount() may grow until this is true.
    virtual bool entriesComplete() const { return true; }
    // False while the entry's job cannot yet be built as it would be with
    // every entry known; it waits (and the entries after it) until it is
    // ready, at the latest when the entries are complete.
    virtual bool readyToBuild(int entryIndex)
    {
        Q_UNUSED(entryIndex);
        return true;
    }

    // Hears every entry that gives no job, with the main log's line that
    // names it and its reason; byPolicy is set when a rule the run follows
    // by design left it out (an existing output under "Skip it", a video in
    // merge mode) rather than a fault of the entry. Batch mode writes these
    // to stderr.
    using LeftOutNotice = std::function<void(const QString &line, bool byPolicy)>;
    void setLeftOutNotice(LeftOutNotice notice) { m_leftOutNotice = std::move(notice); }

protected:
    void noticeLeftOut(const QString &line, bool byPolicy = false) const
    {
        if (m_leftOutNotice)
            m_leftOutNotice(line, byPolicy);
    }

private:
    LeftOutNotice m_leftOutNotice;
};

// The parts of a "Merge Audio" start that belong to merge mode.
class MergePlan
{
public:
    virtual ~MergePlan() = default;
    // Asks for the merged file's name (the save dialog); false when cancelled.
    virtual bool chooseOutput() = 0;
    // Empties the merge list and deletes an old "mergelist.txt".
    virtual void resetMerge(const QString &tempFolder) = 0;
    // After all entries are built: the log line, "mergelist.txt" and the merge
    // slot's commands. False when the merge output exists and is skipped.
    virtual bool finishBuild(TEncoder &mergeSlot, RunData &run, LogWriter &log) = 0;
};

// The task bar's progress (the Unity launcher entry on Linux).
class TaskbarProgress
{
public:
    enum class State { None = 0, Indeterminate = 1, Normal = 2, Error = 4, Paused = 8 };
    virtual ~TaskbarProgress() = default;
    virtual void setState(State state) = 0;
    virtual void setValue(qint64 completed, qint64 total) = 0;
};

// What the end of a run asks of the program around the engine.
class RunReports
{
public:
    virtual ~RunReports() = default;
    // The per-slot logs ("log_encoder" + n + ".txt", "log_merge.txt"); not
    // called when the run keeps no encoding logs.
    virtual void writeSlotLogs(const SlotOutputs &outputs) = 0;
    // The compression report over the run's pairs.
    virtual void writeCompressionReport(const TCompressionFileNamesPairs &pairs) = 0;
    // Saves the main window's settings.
    virtual void saveSettings() = 0;
};
