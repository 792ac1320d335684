#include "cd/CdWaveWriter.h"

#include "cd/AccurateRip.h"
#include "cd/TrackCrc.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace {

constexpr int SampleBytes = 4; // 16-bit stereo

void putLe32(QByteArray &b, int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }
void putLe16(QByteArray &b, int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }

} // namespace

QByteArray CanonicalWavHeader(quint32 dataBytes)
{
    QByteArray h(44, '\0');
    std::memcpy(h.data(), "RIFF", 4);
    putLe32(h, 4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    putLe32(h, 16, 16);
    putLe16(h, 20, 1); // PCM
    putLe16(h, 22, 2);
    putLe32(h, 24, 44100);
    putLe32(h, 28, 44100 * SampleBytes);
    putLe16(h, 32, SampleBytes);
    putLe16(h, 34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    putLe32(h, 40, dataBytes);
    return h;
}

namespace {

// One read of the track into request.wavPath.
CdRipResult ripOnce(const CdRipRequest &request, const std::atomic<bool> &cancel,
                    const std::function<void(int)> &progress)
{
    CdRipResult result;
    std::unique_ptr<CdAudioSource> source = CdAudioSource::open(request.source, &result.error);
    if (!source)
        return result;
    const DiscToc &toc = source->toc();
    // Track 0 is the audio before the first track's INDEX 01 (hidden track
    // one audio), from the disc's first sector.
    const bool hidden = request.track == 0 && !toc.isDataTrack(0);
    const int index = request.track - toc.firstTrack;
    if (!hidden && (request.track < toc.firstTrack || index >= toc.trackCount())) {
        result.error = QStringLiteral("The start track out of range");
        return result;
    }
    if (!hidden && toc.isDataTrack(index)) {
        result.error = QStringLiteral("Trying to rip a data track");
        return result;
    }
    const qint64 firstSample = hidden ? 0 : qint64(toc.trackStarts.at(index)) * CdSamplesPerSector;
    const qint64 endSample =
        qint64(hidden ? toc.trackStarts.first() : AccurateRipTrackEnd(toc, index)) *
        CdSamplesPerSector;
    const qint64 totalSamples = endSample - firstSample;
    if (totalSamples <= 0) {
        result.error = QStringLiteral("The end track out of range");
        return result;
    }
    // The shifted span, and the part of it that lies on the disc.
    const qint64 wantFrom = firstSample + request.readOffsetSamples;
    const qint64 wantTo = endSample + request.readOffsetSamples;
    const qint64 discEnd = qint64(toc.leadOut) * CdSamplesPerSector;
    const qint64 readFrom = qBound<qint64>(0, wantFrom, discEnd);
    const qint64 readTo = qBound<qint64>(0, wantTo, discEnd);

    QFile wav(request.wavPath);
    if (!wav.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        result.error = QStringLiteral("Cannot write ") + request.wavPath + QStringLiteral(": ") +
                       wav.errorString();
        return result;
    }
    // The first and the last audio track leave out their outer sectors.
    AccurateRipChecksum checksum(totalSamples, index == toc.firstAudioIndex(),
                                 index == toc.lastAudioIndex());
    TrackCrc crc;
    qint64 written = 0;
    auto write = [&](const char *data, qint64 bytes) {
        checksum.add(data, bytes);
        crc.add(data, bytes);
        if (wav.write(data, bytes) != bytes)
            return false;
        written += bytes;
        return true;
    };
    auto writeSilence = [&](qint64 samples) {
        const QByteArray zeros(int(qMin<qint64>(samples, 65536) * SampleBytes), '\0');
        for (qint64 left = samples; left > 0;) {
            const qint64 n = qMin<qint64>(left, 65536);
            if (!write(zeros.constData(), n * SampleBytes))
                return false;
            left -= n;
        }
        return true;
    };
    auto fail = [&](const QString &error) {
        wav.close();
        QFile::remove(request.wavPath);
        result.error = error;
        return result;
    };

    bool ok = wav.write(CanonicalWavHeader(0)) == 44;
    ok = ok && writeSilence(readFrom - wantFrom);
    if (!ok)
        return fail(QStringLiteral("Cannot write ") + request.wavPath + QStringLiteral(": ") +
                    wav.errorString());
    int lastPercent = -1;
    if (readTo > readFrom) {
        const int firstSector = int(readFrom / CdSamplesPerSector);
        const int endSector = int((readTo + CdSamplesPerSector - 1) / CdSamplesPerSector);
        QString error;
        source->lockTray(true);
        if (!source->beginRead(firstSector, request.mode, &error))
            return fail(error);
        char sector[CdSectorBytes];
        for (int s = firstSector; s < endSector; ++s) {
            if (cancel.load()) {
                result.stopped = true;
                break;
            }
            if (!source->readNext(sector, &error))
                return fail(error);
            // The part of this sector inside the wanted span.
            const qint64 sectorFirst = qint64(s) * CdSamplesPerSector;
            const qint64 from = qMax(sectorFirst, readFrom) - sectorFirst;
            const qint64 to = qMin(sectorFirst + CdSamplesPerSector, readTo) - sectorFirst;
            if (!write(sector + from * SampleBytes, (to - from) * SampleBytes))
                return fail(QStringLiteral("Cannot write ") + request.wavPath +
                            QStringLiteral(": ") + wav.errorString());
            const int percent = int(qRound(100.0 * (s - firstSector + 1) / (endSector - firstSector)));
            if (percent != lastPercent && progress) {
                lastPercent = percent;
                progress(percent);
            }
        }
        source->lockTray(false);
    }
    if (!result.stopped && !writeSilence(wantTo - readTo))
        return fail(QStringLiteral("Cannot write ") + request.wavPath + QStringLiteral(": ") +
                    wav.errorString());
    // The header gets the sizes of what was written.
    if (!wav.seek(0) || wav.write(CanonicalWavHeader(quint32(written))) != 44 || !wav.flush())
        return fail(QStringLiteral("Cannot write ") + request.wavPath + QStringLiteral(": ") +
                    wav.errorString());
    wav.close();
    if (result.stopped)
        return result;
    if (lastPercent != 100 && progress)
        progress(100);
    result.ok = true;
    result.samples = written / SampleBytes;
    result.accurateRipV1 = checksum.v1();
    result.accurateRipV2 = checksum.v2();
    result.crc32 = crc.value();
    return result;
}

QString hexCrc(quint32 crc)
{
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

CdRipResult RipTrackToWav(const CdRipRequest &request, const std::atomic<bool> &cancel,
                          const std::function<void(int)> &progress)
{
    if (!request.testAndCopy)
        return ripOnce(request, cancel, progress);
    // Test and copy: a first read gives the test CRC (its WAV is dropped),
    // then the copy is read until its CRC agrees with an earlier read.
    const auto scaled = [&](int from, int to) {
        return std::function<void(int)>([&progress, from, to](int percent) {
            if (progress)
                progress(from + percent * (to - from) / 100);
        });
    };
    CdRipRequest test = request;
    test.wavPath = request.wavPath + QStringLiteral(".test.wav");
    const CdRipResult tested = ripOnce(test, cancel, scaled(0, 50));
    QFile::remove(test.wavPath);
    if (!tested.ok)
        return tested;
    QVector<quint32> reads{tested.crc32};
    CdRipResult copy;
    for (int attempt = 0; attempt < TestAndCopyReads; ++attempt) {
        copy = ripOnce(request, cancel, scaled(50, 100));
        if (!copy.ok)
            return copy;
        copy.testCrc = tested.crc32;
        if (reads.contains(copy.crc32))
            return copy;
        reads.append(copy.crc32);
    }
    copy.testAndCopyDiffer = true;
    copy.error = QStringLiteral("Test and copy CRCs differ (test ") + hexCrc(tested.crc32) +
                 QStringLiteral(", copy ") + hexCrc(copy.crc32) + QLatin1Char(')');
    if (!request.keepFailedTracks) {
        copy.ok = false;
        QFile::remove(request.wavPath);
    }
    return copy;
}

// --- CdWaveWriter ---

CdWaveWriter::CdWaveWriter(QObject *parent) : QObject(parent) {}

CdWaveWriter::~CdWaveWriter()
{
    Stop();
}

void CdWaveWriter::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool CdWaveWriter::Run(const CdRipRequest &request)
{
    if (m_busy) {
        m_lastException = QStringLiteral("The component is busy");
        return false;
    }
    join();
    m_busy = true;
    m_progress = 0;
    m_cancel = false;
    m_result = CdRipResult();
    const int generation = ++m_generation;
    m_thread = std::thread([this, request, generation] {
        const CdRipResult result = RipTrackToWav(request, m_cancel, [&](int percent) {
            QMetaObject::invokeMethod(
                this, [this, generation, percent] { deliverProgress(generation, percent); },
                Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(
            this, [this, generation, result] { deliverEnd(generation, result); },
            Qt::QueuedConnection);
    });
    return true;
}

void CdWaveWriter::Stop()
{
    if (!m_busy) {
        join();
        return;
    }
    m_cancel = true;
    join();
    ++m_generation; // what the stopped read posted is dropped
    m_busy = false;
}

void CdWaveWriter::deliverProgress(int generation, int percent)
{
    if (generation != m_generation || !m_busy || percent == m_progress)
        return;
    m_progress = percent;
    Q_EMIT OnProgress(percent);
}

void CdWaveWriter::deliverEnd(int generation, const CdRipResult &result)
{
    if (generation != m_generation || !m_busy)
        return;
    join();
    m_busy = false;
    m_result = result;
    if (!result.ok) {
        m_lastException = result.error;
        Q_EMIT OnThreadException(result.error);
    }
    Q_EMIT OnDone();
}
