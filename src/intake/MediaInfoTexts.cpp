#include "intake/MediaInfoTexts.h"

#include "common/TextHelpers.h"

#include <QStringList>

namespace
{

// A plain count the texts below know how to word; -1 otherwise.
qint64 plainNumber(const QString &text)
{
    if (!IsDigits(text) || text.size() > 15)
        return -1;
    return text.toLongLong();
}

// The library's thousands separator (a space) in the whole part.
QString grouped(const QString &number)
{
    const int point = number.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? number : number.left(point);
    const QString fraction = point < 0 ? QString() : number.mid(point);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(' '));
    return whole + fraction;
}

// A single-precision value written with `decimals` places, as the library
// writes its measures.
QString fixed(float value, int decimals)
{
    return grouped(QString::number(double(value), 'f', decimals));
}

// The library's "kilo" wording of a rate: well-known values exactly, else
// three significant digits in k, M or none.
QString kilo(qint64 value, const QString &unit, const QString &wellKnown)
{
    if (!wellKnown.isEmpty())
        return grouped(wellKnown) + QStringLiteral(" k") + unit;
    if (value > 10000000000LL)
        return QString();
    if (value > 10000000)
        return fixed(float(value) / 1000000, value > 100000000 ? 0 : 1) + QStringLiteral(" M") +
               unit;
    if (value > 10000)
        return fixed(float(value) / 1000, value > 100000 ? 0 : 1) + QStringLiteral(" k") + unit;
    return grouped(QString::number(value)) + QLatin1Char(' ') + unit;
}

} // namespace

QString AudioBitRateText(const QString &bitRate, const QString &format)
{
    if (bitRate.isEmpty())
        return QStringLiteral("");
    const qint64 value = plainNumber(bitRate);
    if (value < 0)
        return QString();
    static const QStringList constantRateFormats = {
        QStringLiteral("PCM"),       QStringLiteral("ADPCM"),     QStringLiteral("U-Law"),
        QStringLiteral("Qdesign 1"), QStringLiteral("Qdesign 2"), QStringLiteral("DTS")};
    QString wellKnown;
    if (constantRateFormats.contains(format)) {
        switch (value) {
        case 66150: wellKnown = QStringLiteral("66.15"); break;
        case 132300: wellKnown = QStringLiteral("132.3"); break;
        case 176400: wellKnown = QStringLiteral("176.4"); break;
        case 264600: wellKnown = QStringLiteral("264.6"); break;
        case 352800: wellKnown = QStringLiteral("352.8"); break;
        case 529200: wellKnown = QStringLiteral("529.2"); break;
        case 705600: wellKnown = QStringLiteral("705.6"); break;
        case 1411200: wellKnown = QStringLiteral("1411.2"); break;
        default: break;
        }
    }
    return kilo(value, QStringLiteral("b/s"), wellKnown);
}

QString SamplingRateText(const QString &samplingRate)
{
    if (samplingRate.isEmpty())
        return QStringLiteral("");
    const qint64 value = plainNumber(samplingRate);
    if (value < 0)
        return QString();
    QString wellKnown;
    switch (value) {
    case 11024: wellKnown = QStringLiteral("11.024"); break;
    case 11025: wellKnown = QStringLiteral("11.025"); break;
    case 22050: wellKnown = QStringLiteral("22.05"); break;
    case 44100: wellKnown = QStringLiteral("44.1"); break;
    case 88200: wellKnown = QStringLiteral("88.2"); break;
    case 176400: wellKnown = QStringLiteral("176.4"); break;
    case 352800: wellKnown = QStringLiteral("352.8"); break;
    default: break;
    }
    return kilo(value, QStringLiteral("Hz"), wellKnown);
}

QString ChannelsText(const QString &channels)
{
    if (channels.isEmpty())
        return QStringLiteral("");
    const qint64 value = plainNumber(channels);
    if (value < 1 || value > 32)
        return QString();
    return QString::number(value) +
           (value == 1 ? QStringLiteral(" channel") : QStringLiteral(" channels"));
}

QString FileSizeTextFromBytes(const QString &fileSize)
{
    if (fileSize.isEmpty())
        return QStringLiteral("");
    const qint64 bytes = plainNumber(fileSize);
    if (bytes < 0)
        return QString();
    float size = float(bytes);
    int power = 0;
    while (size >= 1024) {
        size /= 1024;
        ++power;
    }
    // Sizes the wording of which is not known here: under 100 bytes (the
    // library writes "50.0 Bytes", "2.00 Bytes"), and a first figure of four
    // digits.
    if (bytes < 100 || size >= 1000 || power > 4)
        return QString();
    if (power == 0)
        return QString::number(bytes) + QStringLiteral(" Bytes");
    static const char *const units[] = {"", " KiB", " MiB", " GiB", " TiB"};
    const int decimals = size >= 100 ? 0 : size >= 10 ? 1 : 2;
    return fixed(size, decimals) + QLatin1String(units[power]);
}
