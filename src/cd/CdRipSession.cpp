#include "cd/CdRipSession.h"

#include "app/GeneralSettings.h"
#include "app/LogWriter.h"
#include "cd/AccurateRip.h"
#include "cd/AccurateRipFetch.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

CdRipOptions CdRipOptionsFrom(const GeneralSettings &settings, const QString &source)
{
    CdRipOptions options;
    options.source = source;
    options.mode = CdReadModeFor(settings.cdParanoid, settings.cdJitterDetection);
    options.readOffsetSamples = settings.cdReadOffset;
    options.accurateRipHost = settings.accurateRipHost.trimmed();
    options.networkTimeoutSeconds = settings.cddbTimeoutSeconds;
    options.testAndCopy = settings.cdParanoid && settings.cdTestAndCopy;
    options.keepFailedTracks = settings.cdKeepFailedTracks;
    return options;
}

CdRipSession::CdRipSession(LogWriter *log, QObject *parent) : QObject(parent), m_log(log)
{
    connect(&m_writer, &CdWaveWriter::OnProgress, this, &CdRipSession::WaveOutProgress);
    connect(&m_writer, &CdWaveWriter::OnDone, this, &CdRipSession::WaveOutDone);
    connect(&m_writer, &CdWaveWriter::OnThreadException, this,
            &CdRipSession::WaveOutThreadException);
}

void CdRipSession::writeLog(const QString &line)
{
    if (m_log)
        m_log->writeLog(LogChannel::Main, line);
}

bool CdRipSession::StartRip(const QVector<bool> &ticks, const CdRipOptions &options)
{
    if (m_ripping)
        return false;
    m_options = options;
    m_ticked = 0;
    m_ripped = 0;
    m_queue.clear();
    m_position = 0;
    for (int row = 0; row < m_tracks.size(); ++row) {
        TTrackInfo &t = m_tracks[row];
        t.RipState = rsWaiting;
        t.checksumsKnown = false;
        t.accurateRipText.clear();
        t.accurateRipMismatch = false;
        t.testCrc = 0;
        t.testAndCopyDiffer = false;
        t.Selected = row < ticks.size() && ticks.at(row);
        if (t.Selected) {
            ++m_ticked;
            m_queue.append(TTrackIndexes{t.TrackNumber, row});
        }
    }
    if (m_queue.isEmpty())
        return false;
    // The WAVs go to the rip stage folder, made here when missing.
    for (const TTrackIndexes &entry : std::as_const(m_queue))
        QDir().mkpath(QFileInfo(m_tracks.at(entry.ListIndex).WavPath).path());
    m_ripping = true;
    runCurrent();
    return true;
}

void CdRipSession::runCurrent()
{
    const TTrackIndexes &entry = m_queue.at(m_position);
    CdRipRequest request;
    request.source = m_options.source;
    request.track = entry.TrackNumber;
    request.wavPath = m_tracks.at(entry.ListIndex).WavPath;
    request.mode = m_options.mode;
    request.readOffsetSamples = m_options.readOffsetSamples;
    request.testAndCopy = m_options.testAndCopy;
    request.keepFailedTracks = m_options.keepFailedTracks;
    // A WAV left by an earlier rip must not pass for this one.
    QFile::remove(request.wavPath);
    if (!m_writer.Run(request))
        WaveOutThreadException(m_writer.lastException());
}

void CdRipSession::StopRip()
{
    m_writer.Stop();
    m_ripping = false;
}

int CdRipSession::totalPercent(int itemPercent) const
{
    if (m_ticked <= 0)
        return 0;
    return itemPercent / m_ticked + m_ripped * 100 / m_ticked;
}

QString CdRipSession::statusText(int itemPercent) const
{
    return QStringLiteral("Ripping to wav [") + QString::number(m_ripped) + QLatin1Char('/') +
           QString::number(m_ticked) + QStringLiteral("] | Progress: [") +
           QString::number(itemPercent) + QStringLiteral("%/") +
           QString::number(totalPercent(itemPercent)) + QStringLiteral("%]");
}

void CdRipSession::WaveOutProgress(int percent)
{
    if (!m_ripping)
        return;
    m_tracks[m_queue.at(m_position).ListIndex].RipState = rsRipping;
    Q_EMIT ripProgress(percent, totalPercent(percent), statusText(percent));
}

void CdRipSession::WaveOutThreadException(const QString &text)
{
    writeLog(QLatin1Char('[') + QString::number(errno) + QStringLiteral("] CD ripper error: ") +
             text);
}

void CdRipSession::WaveOutDone()
{
    if (!m_ripping)
        return;
    const int row = m_queue.at(m_position).ListIndex;
    TTrackInfo &track = m_tracks[row];
    // A failed read deletes its partial WAV, so existence means a whole track.
    const CdRipResult &result = m_writer.lastResult();
    if (result.ok && QFileInfo::exists(track.WavPath)) {
        track.RipState = rsRipped;
        track.checksumsKnown = true;
        track.accurateRipV1 = result.accurateRipV1;
        track.accurateRipV2 = result.accurateRipV2;
        track.copyCrc = result.crc32;
        track.testCrc = result.testCrc;
        track.testAndCopyDiffer = result.testAndCopyDiffer;
        if (result.testAndCopyDiffer)
            writeLog(QStringLiteral("Track ") + TwoDigitNumber(track.TrackNumber) +
                     QStringLiteral(": ") + result.error + QStringLiteral("; kept as asked"));
        ++m_ripped;
    } else {
        track.RipState = rsRippingError;
        QFile::remove(track.WavPath);
    }
    Q_EMIT trackFinished(row);
    ++m_position;
    if (m_position < m_queue.size()) {
        runCurrent();
        return;
    }
    m_ripping = false;
    verifyAccurateRip();
    Q_EMIT ripFinished();
}

void CdRipSession::verifyAccurateRip()
{
    if (m_options.accurateRipHost.isEmpty() || m_ripped == 0 || !m_toc.isValid())
        return;
    const AccurateRipDiscId id = ComputeAccurateRipDiscId(m_toc);
    const AccurateRipLookup lookup =
        FetchAccurateRip(id, m_options.accurateRipHost, m_options.networkTimeoutSeconds);
    writeLog(QStringLiteral("AccurateRip: disc ") + id.fileName());
    for (int row = 0; row < m_tracks.size(); ++row) {
        TTrackInfo &t = m_tracks[row];
        if (t.RipState != rsRipped || !t.checksumsKnown)
            continue;
        const int index = t.TrackNumber - m_toc.firstTrack;
        AccurateRipVerdict verdict;
        // The database's slots follow the disc's tracks (a mixed-mode CD's
        // data track 1 has one); a track past them is not in the database.
        if (lookup.state == AccurateRipLookup::Failed)
            verdict.kind = AccurateRipVerdict::NotChecked;
        else
            verdict = VerifyAccurateRipTrack(lookup.submissions, index, t.accurateRipV1,
                                             t.accurateRipV2);
        t.accurateRipText = verdict.text();
        t.accurateRipMismatch = verdict.kind == AccurateRipVerdict::Mismatch;
        writeLog(QStringLiteral("AccurateRip: track ") + TwoDigitNumber(t.TrackNumber) +
                 QStringLiteral(" [v1 ") +
                 QStringLiteral("%1").arg(t.accurateRipV1, 8, 16, QLatin1Char('0')) +
                 QStringLiteral(", v2 ") +
                 QStringLiteral("%1").arg(t.accurateRipV2, 8, 16, QLatin1Char('0')) +
                 QStringLiteral(", CRC32 ") +
                 QStringLiteral("%1").arg(t.copyCrc, 8, 16, QLatin1Char('0')).toUpper() +
                 (t.testCrc || t.testAndCopyDiffer
                      ? QStringLiteral(", test CRC32 ") +
                            QStringLiteral("%1").arg(t.testCrc, 8, 16, QLatin1Char('0')).toUpper()
                      : QString()) +
                 QStringLiteral("]: ") + t.accurateRipText +
                 (lookup.state == AccurateRipLookup::Failed && !lookup.errorText.isEmpty()
                      ? QStringLiteral(" (") + lookup.errorText + QLatin1Char(')')
                      : QString()));
    }
}
