#include "intake/FileListPipeline.h"

#include "intake/MediaInfoLibrary.h"

#include <QEventLoop>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>

namespace
{

// How many sources each worker may have prepared or in work ahead of the
// one the list takes: enough to keep the workers busy while the list's
// thread is not running (on a machine with as many cores as workers it
// often waits for one), few enough to hold little memory. An abort drops
// the queued ones unread, so it waits only for those in work.
constexpr int kAheadPerThread = 32;

} // namespace

SourcePipeline::SourcePipeline(const QStringList &paths, const AddSourceSettings &settings,
                               int threads, QObject *parent)
    : QObject(parent), m_paths(paths), m_settings(settings), m_results(paths.size())
{
    // The library is loaded here, on the list's thread, before any worker
    // asks for an instance.
    LoadMediaInfoLibrary();
    const int count = threads > 0 ? threads : std::max(1, QThread::idealThreadCount());
    m_pool.setMaxThreadCount(count);
    m_ahead = count * kAheadPerThread;
    queueUpTo(m_ahead - 1);
}

SourcePipeline::~SourcePipeline()
{
    m_cancelled = true;
    m_pool.clear();
    m_pool.waitForDone();
}

void SourcePipeline::queueUpTo(int index)
{
    const int last = std::min(index, size() - 1);
    for (; m_queued <= last; ++m_queued) {
        const int i = m_queued;
        m_pool.start([this, i] { prepare(i); });
    }
}

void SourcePipeline::prepare(int index)
{
    if (m_cancelled)
        return;
    PreparedSource source = PrepareSource(m_paths.at(index), m_settings);
    {
        QMutexLocker lock(&m_mutex);
        m_results[index] = std::move(source);
    }
    Q_EMIT prepared(index);
}

bool SourcePipeline::isReady(int index)
{
    QMutexLocker lock(&m_mutex);
    return m_results.at(index).has_value();
}

PreparedSource SourcePipeline::take(int index)
{
    queueUpTo(index + m_ahead);
    if (!isReady(index)) {
        QEventLoop loop;
        connect(this, &SourcePipeline::prepared, &loop, [this, &loop, index](int done) {
            if (done == index || isReady(index))
                loop.quit();
        });
        // The signal may have been sent between the check and the connect.
        if (!isReady(index))
            loop.exec();
    }
    QMutexLocker lock(&m_mutex);
    PreparedSource source = std::move(*m_results[index]);
    m_results[index].reset();
    return source;
}
