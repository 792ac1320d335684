/*
 * Builds the progress text for each imitated tool from a percentage, times in seconds or both. The
 * forms with a clock share minutesClock and differ in the width of its minutes.
 */
#include "ProgressForms.h"

#include <cmath>

namespace ProgressForms {

static QString minutesClock(double seconds, int minuteWidth)
{
    // Rounding to whole milliseconds before splitting lets the carry work: 59.9996 seconds becomes
    // 1:00.000, not 0:60.000. Minutes do not wrap into hours, so 3600 seconds reads 60:00.000.
    const qint64 ms = qMax<qint64>(0, std::llround(seconds * 1000));
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000, minuteWidth, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString Fdk(int percent, double doneSeconds, double totalSeconds)
{
    return QStringLiteral("[%1%] %2/%3")
        .arg(percent)
        .arg(minutesClock(doneSeconds, 2), minutesClock(totalSeconds, 2));
}

QString Fhg(int percent)
{
    return QStringLiteral("Progress: %1%").arg(percent);
}

QString Nero(double doneSeconds)
{
    return QStringLiteral("Processed %1 seconds...").arg(static_cast<qint64>(std::floor(doneSeconds)));
}

QString Qaac(int percent, double doneSeconds, double totalSeconds)
{
    return QStringLiteral("[%1.0%] %2/%3")
        .arg(percent)
        .arg(minutesClock(doneSeconds, 1), minutesClock(totalSeconds, 1));
}

QString Wma(int percent)
{
    return QStringLiteral("%1%").arg(percent);
}

QString Dca(int percent)
{
    return QStringLiteral("[%1.0%]").arg(percent);
}

QString Tta(int percent, double doneSeconds, double totalSeconds)
{
    // Zeros keep the percentage three characters wide, so 7 is written 007.
    return QStringLiteral("Encoding %1% %2/%3")
        .arg(percent, 3, 10, QLatin1Char('0'))
        .arg(minutesClock(doneSeconds, 1), minutesClock(totalSeconds, 1));
}

} // namespace ProgressForms
