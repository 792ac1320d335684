/*
 * Formats with six fixed decimals, then strips the padding zeros and a bare point.
 */
#include "builders/DecimalText.h"

QString DecimalText(double value)
{
    QString text = QString::number(value, 'f', 6);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative such as -0.0000001 becomes "-0.000000" and is stripped to "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}
