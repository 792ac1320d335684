#pragma once

#include <QString>

// The dates the tag boxes take: a year ("2001"), a year and month
// ("2001-02") or a whole date ("2001-02-03"), as people write them in tags.

enum class DateTextFit {
    Complete, // one of the three forms (or empty: no date)
    Partial,  // the start of one while it is typed ("2001-0")
    Refused,  // no date can begin with it
};

DateTextFit FitOfDateText(const QString &text);

// The longest complete date the text begins with, not followed by a digit
// ("2001-0" and "2001 live" give "2001"); empty when it begins with none.
// The blanks around it go.
QString CompleteDatePart(const QString &text);
