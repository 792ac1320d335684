#pragma once

#include "intake/FileListSource.h"

#include <QMutex>
#include <QObject>
#include <QThreadPool>
#include <QVector>

#include <atomic>
#include <optional>

// Prepares sources on worker threads a little ahead of the list's thread,
// which takes them strictly in the order given. Taking a source that is not
// ready yet keeps the event loop running until it is, so the window repaints
// and its Abort button works. A pipeline that is destroyed early lets the
// sources in work finish and drops the rest.
class SourcePipeline : public QObject
{
    Q_OBJECT
public:
    SourcePipeline(const QStringList &paths, const AddSourceSettings &settings,
                   int threads = 0, QObject *parent = nullptr);
    ~SourcePipeline() override;

    int size() const { return int(m_paths.size()); }
    // The prepared source at `index`; indexes are taken once each, in order.
    PreparedSource take(int index);

Q_SIGNALS:
    void prepared(int index);

private:
    void queueUpTo(int index);
    void prepare(int index);
    bool isReady(int index);

    const QStringList m_paths;
    const AddSourceSettings m_settings;
    QThreadPool m_pool;
    QMutex m_mutex;
    QVector<std::optional<PreparedSource>> m_results;
    int m_queued = 0;
    int m_ahead = 0;
    std::atomic_bool m_cancelled{false};
};
