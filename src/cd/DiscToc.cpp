#include "cd/DiscToc.h"

#include <QStringList>

#include <discid/discid.h>

#include <memory>

namespace
{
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

int DiscToc::audioTrackCount() const
{
    int count = 0;
    for (int i = 0; i < trackCount(); ++i)
        count += isDataTrack(i) ? 0 : 1;
    return count;
}

int DiscToc::firstAudioIndex() const
{
    for (int i = 0; i < trackCount(); ++i)
        if (!isDataTrack(i))
            return i;
    return -1;
}

int DiscToc::lastAudioIndex() const
{
    for (int i = trackCount() - 1; i >= 0; --i)
        if (!isDataTrack(i))
            return i;
    return -1;
}

int DiscToc::trackEnd(int index) const
{
    if (index < 0 || index >= trackCount())
        return 0;
    if (index + 1 == trackCount())
        return leadOut;
    const int next = trackStarts.at(index + 1);
    if (multiSession && !isDataTrack(index) && isDataTrack(index + 1) &&
        next - SessionGapSectors > trackStarts.at(index))
        return next - SessionGapSectors;
    return next;
}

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
        parts.append(QString::number(start + LeadInSectors));
    parts.append(QString::number(secondsOf(toc.leadOut)));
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
