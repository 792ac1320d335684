#include "cd/AccurateRip.h"

#include <QtEndian>

namespace {
constexpr int SamplesPerSector = 588;
constexpr qint64 FirstTrackSkip = 5 * SamplesPerSector - 1;
constexpr qint64 LastTrackSkip = 5 * SamplesPerSector;

QString hex8(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}
} // namespace

AccurateRipChecksum::AccurateRipChecksum(qint64 totalSamples, bool firstTrack, bool lastTrack)
    : m_from(firstTrack ? FirstTrackSkip + 1 : 1),
      m_to(lastTrack ? totalSamples - LastTrackSkip : totalSamples)
{
}

void AccurateRipChecksum::add(const char *pcm, qint64 bytes)
{
    auto addSample = [this](const uchar *p) {
        ++m_position;
        if (m_position < m_from || m_position > m_to)
            return;
        const quint64 value = qFromLittleEndian<quint32>(p);
        const quint64 product = value * quint64(m_position);
        m_v1 += quint32(product);
        m_v2 += quint32(product) + quint32(product >> 32);
    };
    const uchar *p = reinterpret_cast<const uchar *>(pcm);
    const uchar *end = p + bytes;
    while (!m_carry.isEmpty() && p < end) {
        m_carry.append(char(*p++));
        if (m_carry.size() == 4) {
            addSample(reinterpret_cast<const uchar *>(m_carry.constData()));
            m_carry.clear();
        }
    }
    for (; end - p >= 4; p += 4)
        addSample(p);
    while (p < end)
        m_carry.append(char(*p++));
}

int AccurateRipAudioTrackCount(const DiscToc &toc)
{
    return toc.audioTrackCount();
}

int AccurateRipTrackEnd(const DiscToc &toc, int index)
{
    return toc.trackEnd(index);
}

AccurateRipDiscId ComputeAccurateRipDiscId(const DiscToc &toc)
{
    AccurateRipDiscId id;
    if (!toc.isValid() || toc.audioTrackCount() == 0)
        return id;
    // Only the audio tracks count, numbered from 1 in disc order (a mixed-mode
    // CD's data track 1 is left out), and the disc's own lead-out closes them:
    // an enhanced CD's lead-out is the one after its data session.
    int n = 0;
    for (int i = 0; i < toc.trackCount(); ++i) {
        if (toc.isDataTrack(i))
            continue;
        const quint32 start = quint32(toc.trackStarts.at(i));
        id.id1 += start;
        id.id2 += (start ? start : 1) * quint32(++n);
    }
    const quint32 leadOut = quint32(toc.leadOut);
    id.trackCount = n;
    id.id1 += leadOut;
    id.id2 += leadOut * quint32(n + 1);
    // The CDDB ID counts every track of the disc, data tracks included.
    id.cddbId = CddbDiscIdValue(toc);
    return id;
}

QString AccurateRipDiscId::fileName() const
{
    return QStringLiteral("dBAR-%1-").arg(trackCount, 3, 10, QLatin1Char('0')) + hex8(id1) +
           QLatin1Char('-') + hex8(id2) + QLatin1Char('-') + hex8(cddbId) + QStringLiteral(".bin");
}

QString AccurateRipDiscId::url(const QString &host) const
{
    QString base = host;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!base.contains(QLatin1String("://")))
        base.prepend(QStringLiteral("http://"));
    const QString digits = hex8(id1);
    return base + QStringLiteral("/accuraterip/") + digits.at(7) + QLatin1Char('/') + digits.at(6) +
           QLatin1Char('/') + digits.at(5) + QLatin1Char('/') + fileName();
}

std::optional<QVector<AccurateRipSubmission>> ParseAccurateRipResponse(const QByteArray &body)
{
    QVector<AccurateRipSubmission> result;
    const uchar *p = reinterpret_cast<const uchar *>(body.constData());
    qint64 left = body.size();
    if (left == 0)
        return std::nullopt;
    while (left > 0) {
        if (left < 13)
            return std::nullopt;
        AccurateRipSubmission s;
        s.trackCount = p[0];
        s.id1 = qFromLittleEndian<quint32>(p + 1);
        s.id2 = qFromLittleEndian<quint32>(p + 5);
        s.cddbId = qFromLittleEndian<quint32>(p + 9);
        p += 13;
        left -= 13;
        if (s.trackCount == 0 || left < qint64(s.trackCount) * 9)
            return std::nullopt;
        for (int i = 0; i < s.trackCount; ++i) {
            AccurateRipEntry e;
            e.confidence = p[0];
            e.crc = qFromLittleEndian<quint32>(p + 1);
            e.frame450Crc = qFromLittleEndian<quint32>(p + 5);
            s.tracks.append(e);
            p += 9;
            left -= 9;
        }
        result.append(s);
    }
    return result;
}

QString AccurateRipVerdict::text() const
{
    switch (kind) {
    case Accurate:
        return QStringLiteral("Accurately ripped (confidence ") + QString::number(confidence) +
               QStringLiteral(", v") + QString::number(version) + QLatin1Char(')');
    case Mismatch:
        return QStringLiteral("Not accurate: the checksum does not match the database");
    case NotInDatabase:
        return QStringLiteral("Not in the AccurateRip database");
    case TrackNotInDatabase:
        return QStringLiteral("Track not in the AccurateRip database (the disc is)");
    case NotChecked:
        break;
    }
    return QStringLiteral("AccurateRip could not be checked");
}

AccurateRipVerdict VerifyAccurateRipTrack(const std::optional<QVector<AccurateRipSubmission>> &db,
                                          int index, quint32 v1, quint32 v2)
{
    AccurateRipVerdict verdict;
    if (!db) {
        verdict.kind = AccurateRipVerdict::NotInDatabase;
        return verdict;
    }
    int v1Confidence = 0;
    int v2Confidence = 0;
    bool any = false;
    for (const AccurateRipSubmission &s : *db) {
        if (index < 0 || index >= s.tracks.size())
            continue;
        const AccurateRipEntry &e = s.tracks.at(index);
        // An empty slot (a data track's, a track too short) says nothing.
        if (e.crc == 0 && e.confidence == 0)
            continue;
        any = true;
        if (e.crc == v1)
            v1Confidence += e.confidence;
        if (e.crc == v2)
            v2Confidence += e.confidence;
    }
    if (!any) {
        verdict.kind = AccurateRipVerdict::TrackNotInDatabase;
    } else if (v2Confidence > 0 || v1Confidence > 0) {
        verdict.kind = AccurateRipVerdict::Accurate;
        verdict.version = v2Confidence >= v1Confidence ? 2 : 1;
        verdict.confidence = verdict.version == 2 ? v2Confidence : v1Confidence;
    } else {
        verdict.kind = AccurateRipVerdict::Mismatch;
    }
    return verdict;
}
