/*
 * Sorts a typed date into complete, partial or refused with one pattern plus a calendar check, and
 * reuses that verdict to cut a date from the front of longer text.
 */
#include "intake/TagDateText.h"

#include <QDate>
#include <QRegularExpression>

namespace {

const QRegularExpression &datePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9]{4}(-(0[1-9]|1[0-2])(-(0[1-9]|[12][0-9]|3[01]))?)?$"));
    return pattern;
}

// A whole date must name a day of its month (no 2001-02-30).
bool realDay(const QString &text)
{
    return text.size() != 10 || QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

} // namespace

DateTextFit FitOfDateText(const QString &text)
{
    if (text.isEmpty())
        return DateTextFit::Complete;
    // A full match wins over a partial one, so "2001" is Complete though more could follow;
    // "2001-" is only Partial.
    const QRegularExpressionMatch match =
        datePattern().match(text, 0, QRegularExpression::PartialPreferCompleteMatch);
    if (match.hasMatch())
        return realDay(text) ? DateTextFit::Complete : DateTextFit::Refused;
    return match.hasPartialMatch() ? DateTextFit::Partial : DateTextFit::Refused;
}

QString CompleteDatePart(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Longest first: "2001-02-30" fails the calendar check at 10, then gives "2001-02".
    for (const int length : {10, 7, 4}) {
        const QString start = trimmed.left(length);
        // The size test skips lengths the text doesn't reach and keeps at(length) in range.
        // "2001-023" gives "2001", because a digit follows "2001-02".
        if (start.size() == length && FitOfDateText(start) == DateTextFit::Complete &&
            (trimmed.size() == length || !trimmed.at(length).isDigit()))
            return start;
    }
    return QString();
}
