#pragma once

#include "cd/CdDisc.h"
#include "cd/CdTracks.h"
#include "cd/CdWaveWriter.h"

#include <QObject>
#include <QVector>

class LogWriter;

// What a rip reads with, taken from the general settings at "Rip".
struct CdRipOptions {
    QString source;        // drive or disc image
    CdReadMode mode = CdReadMode::Plain;
    int readOffsetSamples = 0;
    // The AccurateRip database host; empty: no verification.
    QString accurateRipHost;
    int networkTimeoutSeconds = 10;
    bool testAndCopy = false;
    bool keepFailedTracks = false;
};
struct GeneralSettings;
// The rip options the settings give (test and copy in paranoid mode only).
CdRipOptions CdRipOptionsFrom(const GeneralSettings &settings, const QString &source);

// The CD ripper's state between "Rip" and the start of the conversion: the
// track records, the rip queue, the counters and the WAV writer whose events
// move the queue on. The window and batch mode show what it reports.
class CdRipSession : public QObject
{
    Q_OBJECT
public:
    explicit CdRipSession(LogWriter *log, QObject *parent = nullptr);

    QVector<TTrackInfo> &tracks() { return m_tracks; }
    const QVector<TTrackInfo> &tracks() const { return m_tracks; }
    void setTracks(const QVector<TTrackInfo> &tracks) { m_tracks = tracks; }
    void setDisc(const DiscToc &toc) { m_toc = toc; }
    const DiscToc &disc() const { return m_toc; }

    const QVector<TTrackIndexes> &queue() const { return m_queue; }
    int queuePosition() const { return m_position; }
    int tickedCount() const { return m_ticked; }
    int rippedCount() const { return m_ripped; }
    bool isRipping() const { return m_ripping; }
    CdWaveWriter *writer() { return &m_writer; }

    // Steps 2 to 6 of "Rip": resets the counters and states, builds the queue
    // from the ticks (one per row) and starts the first track. False, with
    // nothing started, when no row is ticked.
    bool StartRip(const QVector<bool> &ticks, const CdRipOptions &options);
    // Stops the writer at once; the queue is not resumed.
    void StopRip();

    // The overall percentage: item div ticked + ripped * 100 div ticked.
    int totalPercent(int itemPercent) const;
    // "Ripping to wav [r/t] | Progress: [i%/T%]".
    QString statusText(int itemPercent) const;

Q_SIGNALS:
    // The writer's progress, with the values the progress panel shows.
    void ripProgress(int itemPercent, int totalPercent, const QString &status);
    // A track ended (its record's state is final).
    void trackFinished(int row);
    // Every queued track was read and verified: the conversion may start.
    void ripFinished();

private:
    void WaveOutProgress(int percent);
    void WaveOutDone();
    void WaveOutThreadException(const QString &text);
    void runCurrent();
    void verifyAccurateRip();
    void writeLog(const QString &line);

    LogWriter *m_log = nullptr;
    CdWaveWriter m_writer;
    CdRipOptions m_options;
    DiscToc m_toc;
    QVector<TTrackInfo> m_tracks;
    QVector<TTrackIndexes> m_queue;
    int m_position = 0;
    int m_ticked = 0;
    int m_ripped = 0;
    bool m_ripping = false;
};
