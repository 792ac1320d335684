#include "cd/DiscToc.h"

#include <QStringList>

#include <discid/discid.h>

#include <memory>

namespace
{
constexpr int LeadInSectors = 150; // two seconds before sector 0
constexpr int SectorsPerSecond = 75;

int digitSum(int n)
{
    int sum = 0;
    for (; n > 0; n /= 10)
        sum += n % 10;
    return sum;
}

int secondsOf(int sector) { return (sector + LeadInSectors) / SectorsPerSecond; }
} // namespace

bool DiscToc::isValid() const
{
    if (trackStarts.isEmpty() || firstTrack < 1 || lastTrack() > 99)
        return false;
    int previous = -1;
    for (int start : trackStarts) {
        if (start < 0 || start <= previous)
            return false;
        previous = start;
    }
    return leadOut > previous;
}

DiscToc DiscToc::fromFrameOffsets(const QVector<int> &offsets, int leadOutOffset, int firstTrack)
{
    DiscToc toc;
    toc.firstTrack = firstTrack;
    for (int offset : offsets)
        toc.trackStarts.append(offset - LeadInSectors);
    toc.leadOut = leadOutOffset - LeadInSectors;
    return toc;
}

quint32 CddbDiscIdValue(const DiscToc &toc)
{
    if (toc.trackStarts.isEmpty())
        return 0;
    int checksum = 0;
    for (int start : toc.trackStarts)
        checksum += digitSum(secondsOf(start));
    const quint32 t = quint32(secondsOf(toc.leadOut) - secondsOf(toc.trackStarts.first()));
    return (quint32(checksum % 255) << 24) | ((t & 0xffff) << 8) |
           (quint32(toc.trackCount()) & 0xff);
}

QString CddbDiscId(const DiscToc &toc)
{
    return QStringLiteral("%1").arg(CddbDiscIdValue(toc), 8, 16, QLatin1Char('0'));
}

QString CddbQueryArguments(const DiscToc &toc)
{
    QStringList parts{QString::number(toc.trackCount())};
    for (int start : toc.trackStarts)
        parts.append(QString::number(start));
    const int first = toc.trackStarts.isEmpty() ? 0 : toc.trackStarts.first();
    parts.append(QString::number((toc.leadOut - first) / SectorsPerSecond));
    return parts.join(QLatin1Char(' '));
}

LibdiscidIds ComputeLibdiscidIds(const DiscToc &toc)
{
    if (!toc.isValid())
        return {};
    std::unique_ptr<DiscId, decltype(&discid_free)> disc(discid_new(), &discid_free);
    if (!disc)
        return {};
    // libdiscid takes frame offsets: [0] the lead-out, [i] track i.
    int offsets[100] = {};
    offsets[0] = toc.leadOut + LeadInSectors;
    for (int i = 0; i < toc.trackCount(); ++i)
        offsets[toc.firstTrack + i] = toc.trackStarts.at(i) + LeadInSectors;
    if (!discid_put(disc.get(), toc.firstTrack, toc.lastTrack(), offsets))
        return {};
    return {QString::fromLatin1(discid_get_freedb_id(disc.get())),
            QString::fromLatin1(discid_get_id(disc.get()))};
}
