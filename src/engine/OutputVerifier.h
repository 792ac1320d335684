#pragma once

#include "engine/EncoderStage.h"
#include "engine/OutputCheck.h"

#include <QObject>
#include <QThreadPool>
#include <QVector>

#include <future>
#include <memory>

class LogWriter;
struct RunData;

// Follows every job of a run through its stages and gives each expected
// output its verdict when its job ends: a job whose audio stage failed is
// failed at once (its half-written output removed); any other job's output is
// checked off the GUI thread (written by this run, decodes, right length).
// The worker slots report to it through the scheduler.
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
    QString checkStage(const EncoderStage &stage);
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
        FileIdentity renamed;  // the intermediate as its rename began
        bool hasRename = false;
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
