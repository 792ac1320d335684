// An AccurateRip database response of any bytes: the submissions it parses
// into are read and every track is verified against them without harm.
#include "cd/AccurateRip.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    const std::optional<QVector<AccurateRipSubmission>> db = ParseAccurateRipResponse(body);
    // The rip's checksums: the body's first eight bytes, so that the corpus
    // reaches the matching branches too.
    quint32 sums[2] = {0, 0};
    std::memcpy(sums, data, size < sizeof sums ? size : sizeof sums);
    const int tracks = db && !db->isEmpty() ? db->first().trackCount : 2;
    for (int index = -1; index <= tracks && index < 100; ++index)
        VerifyAccurateRipTrack(db, index, sums[0], sums[1]).text();
    VerifyAccurateRipTrack(std::nullopt, 0, sums[0], sums[1]).text();
    return 0;
}
