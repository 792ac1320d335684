#include "batch/BatchEntryFeed.h"

#include "builders/FileJobBuilder.h"
#include "engine/RunScheduler.h"
#include "intake/FileListModel.h"

#include <QMetaObject>

BatchEntryFeed::BatchEntryFeed(FileListModel &model, FileJobBuilder &builder,
                               RunScheduler &scheduler, int slots, std::function<bool()> start,
                               QObject *parent)
    : QObject(parent), m_model(model), m_builder(builder), m_scheduler(scheduler),
      m_slots(slots), m_startRun(std::move(start))
{
    m_builder.setEntriesComplete(false);
    connect(&m_model, &FileListModel::rowsAppended, this, &BatchEntryFeed::onRowsAppended);
}

void BatchEntryFeed::onRowsAppended(int first, int count)
{
    QVector<FileListEntry> entries;
    entries.reserve(count);
    for (int row = first; row < first + count; ++row)
        entries.append(m_model.item(row).Entry);
    m_builder.appendEntries(entries);
    // The run is started and built from the event loop, which the adding
    // keeps running between sources, not from inside the list's append.
    if (!m_advancePosted) {
        m_advancePosted = true;
        QMetaObject::invokeMethod(this, &BatchEntryFeed::advance, Qt::QueuedConnection);
    }
}

void BatchEntryFeed::advance()
{
    m_advancePosted = false;
    if (m_start == Start::Started)
        m_scheduler.entriesAdded();
    else if (m_start == Start::NotYet && !m_stopped && m_model.count() >= m_slots)
        startRun();
}

void BatchEntryFeed::startRun()
{
    m_start = m_startRun() ? Start::Started : Start::Refused;
}

void BatchEntryFeed::finishAdding()
{
    m_builder.setEntriesComplete(true);
    if (m_start == Start::Started)
        m_scheduler.entriesAdded();
    else if (m_start == Start::NotYet && !m_stopped)
        startRun();
}
