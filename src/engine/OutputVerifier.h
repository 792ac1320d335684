#pragma once

#include "engine/EncoderStage.h"
#include "engine/OutputCheck.h"

#include <QObject>
#include <QThreadPool>
#include <QVector>

#include <functional>
#include <future>
#include <memory>

class LogWriter;
struct RunData;

// Follows every job of a run through its stages and gives each expected
// output its verdict. A job whose audio stage failed is failed at once (its
// half-written output removed).
//
// Verify, then publish: a job with a Finish stage (its rename) reaches the
// gate before that stage starts. There its intermediate is checked off the
// GUI thread (written, decodes, right length, flushed to disk); only a
// verified intermediate is renamed. One that fails, or whose tags or
// ReplayGain values could not be written, is removed with its companions and
// never takes the final name: the slot skips the rename. After the rename the
// output is confirmed where the rename tool says it put it (the same file,
// by device and inode) and that path becomes the job's final path. Any
// writer that builds its job that way gets the same promise.
//
// A job without a Finish stage writes its final path itself: its output is
// checked there when its job ends.
class OutputVerifier : public QObject
{
    Q_OBJECT
public:
    explicit OutputVerifier(LogWriter *log, QObject *parent = nullptr);
    ~OutputVerifier() override;

    // A new run over these jobs; results of an earlier run still being
    // checked are dropped.
    void reset(RunData *run);
    // The slots' hooks: a stage starts; a stage that exited 0 is checked (the
    // decoded WAV holds the source's length); how much the stage's job has
    // written (for the stall watch).
    void stageStarting(const EncoderStage &stage);
    QString checkStage(const EncoderStage &stage, const QStringList &toolLines);
    // The gate before a Finish stage: answer gets an empty text when the
    // stage may run, otherwise why the output is not published (its verdict
    // is then set and its files are removed). answer is called later, on the
    // GUI thread.
    void finishGate(const EncoderStage &stage, std::function<void(const QString &)> answer);
    qint64 activity(const EncoderStage &stage) const;
    // A stage of a job failed (fatal: the job's audio is lost).
    void stageFailed(int job, const QString &label, const QString &detail, bool fatal);
    // The job's last stage ended.
    void jobEnded(int job);

    // Removes the intermediate files of every job without a verdict (the
    // run was stopped); each removal goes to the deletion log.
    void removePartialOutputs();

    // Checks still running.
    bool busy() const { return m_pending > 0; }

Q_SIGNALS:
    // The last check in work delivered its verdict.
    void checksDone();

private:
    struct Watch {
        qint64 startedMs = -1; // when its first stage started (ms since the epoch)
        FileIdentity verified; // the intermediate the gate verified
        bool passedGate = false;
        bool decided = false;  // its verdict was given at the gate
        QStringList renameLines; // what its rename tool printed
        QString fatal;    // why its audio is lost
        QString decorate; // what could not be added to good audio
        // The source's length, measured from its packets while its decode
        // runs (for the check of the decoded WAV); invalid when not started.
        std::shared_future<SourceLength> sourceLength;
        // The file whose samples the output must hold, held open from the
        // stage whose end deletes it.
        std::shared_ptr<const HeldFile> exactSamplesFile;
    };
    void measureSource(int job);
    void takeSourceLength(int job);
    void keepExactSamplesFile(const EncoderStage &stage);
    // A job of the run, its watch made when the run has grown since reset
    // (jobs built while it goes on: a slot may start one before the pass
    // that built it has ended).
    bool knowsJob(int job);
    void removeIntermediate(const JobRecord &record);
    void deliver(quint64 generation, int job, const OutputVerdict &verdict);
    void deliverGate(quint64 generation, int job, const IntermediateCheck &check,
                     const std::function<void(const QString &)> &answer);
    void deliverPublished(quint64 generation, int job, const PublishedOutput &published);
    void refuse(int job, const QString &reason);
    void release(int job);
    void checkDone();
    void writeNote(const QString &note);
    void publishAt(int job, const QString &path);
    void setVerdict(int job, const OutputVerdict &verdict);

    LogWriter *m_log = nullptr;
    RunData *m_run = nullptr;
    QVector<Watch> m_watch;
    quint64 m_generation = 0;
    int m_pending = 0;
    QThreadPool m_pool;
    // Measures of sources: short reads that a check of a decoded WAV waits
    // for, never queued behind the longer output checks.
    QThreadPool m_measurePool;
};
