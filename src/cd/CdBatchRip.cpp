#include "cd/CdBatchRip.h"

#include "app/GeneralSettings.h"
#include "app/LogWriter.h"
#include "cd/AccurateRip.h"
#include "cd/CdTrackRecords.h"

#include <QEventLoop>

CdBatchRip::CdBatchRip(LogWriter *log, Print progress, QObject *parent)
    : QObject(parent), m_session(log), m_log(log), m_print(std::move(progress))
{
    connect(&m_session, &CdRipSession::ripProgress, this,
            [this](int item, int, const QString &status) {
                // A line per quarter of a track keeps the terminal readable.
                const int step = item / 25;
                const int key = m_session.queuePosition() * 10 + step;
                if (key != m_lastReported) {
                    m_lastReported = key;
                    m_print(status);
                }
            });
    connect(&m_session, &CdRipSession::trackFinished, this, [this](int row) {
        const TTrackInfo &t = m_session.tracks().at(row);
        QString line = QStringLiteral("Track ") + TwoDigitNumber(t.TrackNumber) +
                       QStringLiteral(": ") + RipStateLabel(t.RipState);
        if (t.RipState == rsRippingError && !m_session.writer()->lastResult().error.isEmpty())
            line += QStringLiteral(": ") + m_session.writer()->lastResult().error;
        m_print(line);
    });
}

QString CdBatchRip::readDisc(const QString &source, const QList<int> &chosen,
                             const GeneralSettings &settings, const QString &tempFolder)
{
    m_source = source;
    const CdTocResult toc = ReadCdTocBounded(source, 30000);
    if (!toc.ok)
        return toc.error.isEmpty() ? QStringLiteral("The drive is not ready") : toc.error;
    m_session.setDisc(toc.toc);
    // Audio before track 1 is not ripped; it is said, in the log too.
    const HiddenTrackOne hidden = FindHiddenTrackOneBounded(source, toc.toc, 30000);
    const bool ripHidden = hidden.found() && settings.cdRipHiddenTrack;
    if (hidden.found()) {
        m_print(hidden.text() + (ripHidden ? QStringLiteral(" (ripped as track 00)")
                                           : QStringLiteral(" (not ripped)")));
        if (m_log)
            m_log->writeLog(LogChannel::Main, hidden.text());
    }
    for (int n : chosen) {
        if ((n < toc.toc.firstTrack || n > toc.toc.lastTrack()) && !(n == 0 && ripHidden))
            return QStringLiteral("No track ") + QString::number(n) +
                   QStringLiteral(" on the disc (tracks ") + QString::number(toc.toc.firstTrack) +
                   QStringLiteral(" to ") + QString::number(toc.toc.lastTrack()) +
                   QStringLiteral(").");
    }
    const DiscTrackRecords records = BuildDiscTrackRecords(toc.toc, settings, tempFolder, m_log);
    if (records.fromRecord)
        m_print(QStringLiteral("Disc: ") + records.tracks.first().AlbumArtist +
                QStringLiteral(" / ") + records.tracks.first().Album + QStringLiteral(" (") +
                records.source + QLatin1Char(')'));
    if (!records.coverPath.isEmpty())
        m_print(QStringLiteral("Cover: ") + records.coverPath);
    else if (records.coverFailed)
        m_print(QString(records.coverErrorMessage).replace(QLatin1Char('\n'), QStringLiteral(" | ")));
    QVector<TTrackInfo> tracks = records.tracks;
    if (ripHidden)
        PrependHiddenTrack(tracks, hidden.sectors, tempFolder);
    // Without a choice every audio track; a data track only when chosen.
    const QVector<bool> ticks = DefaultTicks(tracks);
    for (int i = 0; i < tracks.size(); ++i)
        tracks[i].Selected = chosen.isEmpty() ? ticks.at(i) : chosen.contains(tracks[i].TrackNumber);
    m_session.setTracks(tracks);
    return QString();
}

int CdBatchRip::selectedCount() const
{
    int count = 0;
    for (const TTrackInfo &t : m_session.tracks())
        count += t.Selected ? 1 : 0;
    return count;
}

int CdBatchRip::notAccurateCount() const
{
    int count = 0;
    for (const TTrackInfo &t : m_session.tracks())
        count += t.Selected && t.RipState == rsRipped && t.accurateRipMismatch ? 1 : 0;
    return count;
}

QStringList CdBatchRip::tocLines() const
{
    const DiscToc &toc = m_session.disc();
    QStringList lines;
    lines << QStringLiteral("Disc: ") + m_source;
    lines << QStringLiteral("Tracks: ") + QString::number(toc.trackCount()) +
                 QStringLiteral(", CDDB ID ") + CddbDiscId(toc) + QStringLiteral(", AccurateRip ") +
                 ComputeAccurateRipDiscId(toc).fileName();
    for (int i = 0; i < toc.trackCount(); ++i) {
        // A hidden track 00 in front shifts the rows by one.
        const int row = i + (!m_session.tracks().isEmpty() &&
                                     m_session.tracks().first().TrackNumber == 0
                                 ? 1
                                 : 0);
        const bool listed = row < m_session.tracks().size();
        const TTrackInfo t = listed ? m_session.tracks().at(row) : TTrackInfo();
        const int end = toc.trackEnd(i);
        lines << QStringLiteral("Track ") + TwoDigitNumber(toc.firstTrack + i) + QStringLiteral("  ") +
                     TrackDurationText(TrackLengthOf(toc, i)) + QStringLiteral("  ") +
                     (toc.isDataTrack(i) ? QStringLiteral("data ") : QStringLiteral("audio")) +
                     QStringLiteral("  start ") + QString::number(toc.trackStarts.at(i)) +
                     QStringLiteral("  sectors ") + QString::number(end - toc.trackStarts.at(i)) +
                     (!listed ? QStringLiteral("  (not in the disc's record)")
                      : t.Selected ? QString(QStringLiteral("  ") + t.Title)
                                   : QStringLiteral("  (not chosen)"));
    }
    return lines;
}

int CdBatchRip::rip(const GeneralSettings &settings)
{
    const CdRipOptions options = CdRipOptionsFrom(settings, m_source);
    QVector<bool> ticks;
    for (const TTrackInfo &t : m_session.tracks())
        ticks.append(t.Selected);
    QEventLoop loop;
    connect(&m_session, &CdRipSession::ripFinished, &loop, &QEventLoop::quit);
    if (m_stopped || !m_session.StartRip(ticks, options))
        return selectedCount();
    loop.exec();
    int failed = 0;
    for (const TTrackInfo &t : m_session.tracks()) {
        if (!t.Selected)
            continue;
        if (t.RipState != rsRipped)
            ++failed;
        else
            m_print(QStringLiteral("Track ") + TwoDigitNumber(t.TrackNumber) +
                    QStringLiteral(": CRC32 ") +
                    QStringLiteral("%1").arg(t.copyCrc, 8, 16, QLatin1Char('0')).toUpper() +
                    (t.testCrc || t.testAndCopyDiffer
                         ? QStringLiteral(" (test ") +
                               QStringLiteral("%1").arg(t.testCrc, 8, 16, QLatin1Char('0')).toUpper() +
                               (t.testAndCopyDiffer ? QStringLiteral(", differs: kept)")
                                                    : QStringLiteral(")"))
                         : QString()) +
                    (t.accurateRipText.isEmpty() ? QString()
                                                 : QStringLiteral(", ") + t.accurateRipText));
    }
    return failed;
}

void CdBatchRip::stop()
{
    m_stopped = true;
    if (m_session.isRipping()) {
        m_session.StopRip();
        Q_EMIT m_session.ripFinished();
    }
}
