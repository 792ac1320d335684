/*
 * Looks up switches that have several spellings in the parsed arguments. The order of the
 * spellings passed in decides which one counts, not the order on the command line.
 */
#include "ArgValues.h"

QString ValueOf(const ParsedArgs &parsed, std::initializer_list<const char *> spellings)
{
    for (const char *s : spellings) {
        const QString key = QLatin1String(s);
        if (parsed.values.contains(key))
            return parsed.values.value(key);
    }
    // An absent switch and one given an empty value look the same to the caller.
    return QString();
}

bool HasAny(const ParsedArgs &parsed, std::initializer_list<const char *> spellings)
{
    for (const char *s : spellings) {
        if (parsed.has(QLatin1String(s)))
            return true;
    }
    return false;
}

double NumberOf(const ParsedArgs &parsed, std::initializer_list<const char *> spellings, double fallback,
                QString *problem)
{
    for (const char *s : spellings) {
        const QString key = QLatin1String(s);
        if (!parsed.values.contains(key))
            continue;
        bool ok = false;
        const double value = ParseNumber(parsed.values.value(key), &ok);
        if (!ok && problem && problem->isEmpty())
            *problem = key + QStringLiteral(" needs a number, not \"") + parsed.values.value(key) +
                       QLatin1Char('"');
        // The first spelling present settles the result: a bad value yields the fallback without
        // trying the others, so callers must check *problem before using the number.
        return ok ? value : fallback;
    }
    return fallback;
}
