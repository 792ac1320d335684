#pragma once

#include <QObject>

#include <functional>

class FileJobBuilder;
class FileListModel;
class RunScheduler;

// Batch mode's run beside the adding of its sources. The entries go to the
// builder as the list takes them, in list order. The run starts once the
// list holds as many entries as the run has slots, or when the list is
// whole with fewer: the slots in use and the dealing are then those of a
// list added first. A started run builds each new entry as it comes; the
// builder learns when the list is whole.
class BatchEntryFeed : public QObject
{
    Q_OBJECT
public:
    enum class Start { NotYet, Started, Refused };

    // `start` starts the run over the builder; false when it refused to.
    BatchEntryFeed(FileListModel &model, FileJobBuilder &builder, RunScheduler &scheduler,
                   int slots, std::function<bool()> start, QObject *parent = nullptr);

    Start start() const { return m_start; }
    // A stop came: no run starts any more.
    void stop() { m_stopped = true; }
    // The list is whole: the builder is told, and the run goes on with the
    // last entries (or starts now when it had not started).
    void finishAdding();

private:
    void onRowsAppended(int first, int count);
    void advance();
    void startRun();

    FileListModel &m_model;
    FileJobBuilder &m_builder;
    RunScheduler &m_scheduler;
    const int m_slots;
    std::function<bool()> m_startRun;
    Start m_start = Start::NotYet;
    bool m_stopped = false;
    bool m_advancePosted = false;
};
