/*
 * Appends the millisecond remainder as three digits, so 61005 ends in ".005".
 */
#include "intake/SourceEntry.h"

#include "common/TextHelpers.h"

QString FormatClock(qint64 ms)
{
    const qint64 fraction = ms % 1000;
    return FormatHms(ms / 1000) + QLatin1Char('.') +
           QString::number(fraction < 0 ? 0 : fraction).rightJustified(3, QLatin1Char('0'));
}
