/*
 * Sorts a command line in two passes: the first takes out blanks and value options, the second
 * splits the rest into flags and unknown arguments once the trailing operands are cut off.
 */
#include "StandinArgs.h"

ParsedArgs ParseArgs(const QStringList &args, const ArgSpec &spec)
{
    ParsedArgs parsed;
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg.trimmed().isEmpty())
            continue;
        if (spec.valueOptions.contains(arg)) {
            if (i + 1 >= args.size()) {
                parsed.error = arg + QStringLiteral(" needs a value");
                return parsed;
            }
            // Moving i past the value keeps it out of rest, where it could be taken for an
            // operand.
            parsed.values.insert(arg, args.at(++i));
            continue;
        }
        rest.append(arg);
    }
    if (rest.size() < spec.trailingOperands) {
        parsed.error = spec.trailingOperands == 1 ? QStringLiteral("the input file is missing")
                                                  : QStringLiteral("the input or output file is missing");
        return parsed;
    }
    // With two operands, "-7 in.wav out.wav" leaves only "-7" to be tested as a switch.
    parsed.operands = rest.mid(rest.size() - spec.trailingOperands);
    rest.resize(rest.size() - spec.trailingOperands);
    for (const QString &arg : std::as_const(rest)) {
        // An empty pattern is valid and matches everything, which would leave unknown empty.
        const bool patternFlag =
            spec.flagPattern.isValid() && !spec.flagPattern.pattern().isEmpty() &&
            spec.flagPattern.match(arg).hasMatch();
        if (spec.flags.contains(arg) || patternFlag)
            parsed.flags.append(arg);
        else
            parsed.unknown.append(arg);
    }
    return parsed;
}

// The comma is a decimal mark, so "1,5" gives 1.5 and "1,000" gives 1. Signs and exponents are
// refused.
double ParseNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral("^\\d+(\\.\\d*)?$|^\\.\\d+$"));
    *ok = number.match(t).hasMatch();
    return *ok ? t.toDouble() : 0.0;
}

double ParseSignedNumber(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('-')))
        return -ParseNumber(t.mid(1), ok);
    if (t.startsWith(QLatin1Char('+')))
        return ParseNumber(t.mid(1), ok);
    return ParseNumber(t, ok);
}
