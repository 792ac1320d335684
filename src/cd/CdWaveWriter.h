#pragma once

#include "cd/CdDisc.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// One track to read into a WAV file.
struct CdRipRequest {
    QString source;  // drive or disc image
    int track = 1;   // disc track number; 0: the audio before the first track
    QString wavPath;
    CdReadMode mode = CdReadMode::Plain;
    // The drive's read offset in samples: sample i of the disc is delivered
    // at position i - offset, so the reads are shifted by it; samples before
    // the disc's start or past its end are silence.
    int readOffsetSamples = 0;
    // Test and copy: the track is read once for a test CRC32, then copied
    // until the copy's CRC32 agrees with an earlier read (at most
    // TestAndCopyReads copies). Reads that never agree fail the track unless
    // keepFailedTracks, which keeps it with the difference in its result.
    bool testAndCopy = false;
    bool keepFailedTracks = false;
};
inline constexpr int TestAndCopyReads = 3;

// What a finished read gave.
struct CdRipResult {
    bool ok = false;
    bool stopped = false;
    QString error;       // "Trying to rip a data track", "Read error at sector ...", ...
    qint64 samples = 0;  // stereo samples written
    quint32 accurateRipV1 = 0;
    quint32 accurateRipV2 = 0;
    quint32 crc32 = 0; // of the samples written (the copy CRC)
    quint32 testCrc = 0; // of the test read, with test and copy
    bool testAndCopyDiffer = false; // no copy agreed with an earlier read
};

// The canonical 44-byte header of a 16-bit stereo 44100 Hz PCM WAV holding
// dataBytes of samples.
QByteArray CanonicalWavHeader(quint32 dataBytes);

// The WAV writer of the CD ripper: reads one track on its own thread and
// writes it as a canonical WAV. Its three events arrive on the thread that
// owns it (the GUI thread). A read that fails deletes its partial WAV, so no
// truncated track is taken for a rip; Stop leaves what was written.
class CdWaveWriter : public QObject
{
    Q_OBJECT
public:
    explicit CdWaveWriter(QObject *parent = nullptr);
    ~CdWaveWriter() override;

    // Starts reading; false (with "The component is busy") while a read runs.
    bool Run(const CdRipRequest &request);
    // Ends the read and waits for its thread; no event of the stopped read
    // follows. The WAV written so far stays (with a header that fits it).
    void Stop();
    bool isBusy() const { return m_busy; }
    int Progress() const { return m_progress; }
    QString lastException() const { return m_lastException; }
    const CdRipResult &lastResult() const { return m_result; }

Q_SIGNALS:
    void OnProgress(int percent);
    // After a read ends (also after OnThreadException).
    void OnDone();
    void OnThreadException(const QString &text);

private:
    void deliverProgress(int generation, int percent);
    void deliverEnd(int generation, const CdRipResult &result);
    void join();

    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    int m_generation = 0;
    bool m_busy = false;
    int m_progress = 0;
    QString m_lastException;
    CdRipResult m_result;
};

// Reads one track into the request's WAV file on the calling thread:
// progress(percent) is called whenever the rounded percentage changes, and
// cancel is polled between sectors. The worker of CdWaveWriter, public for
// batch use and benchmarks.
CdRipResult RipTrackToWav(const CdRipRequest &request, const std::atomic<bool> &cancel,
                          const std::function<void(int)> &progress);
