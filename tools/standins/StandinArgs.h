#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

// The switches a tool understands. Switches are matched exactly (case matters).
struct ArgSpec {
    QStringList flags;        // switches without a value
    QStringList valueOptions; // switches that take the next argument as their value
    QRegularExpression flagPattern; // further value-less switches (for example "-7"), when valid
    int trailingOperands = 0; // file operands at the end of the remaining arguments
};

struct ParsedArgs {
    QHash<QString, QString> values; // value option -> its last value
    QStringList flags;              // value-less switches seen, in order
    QStringList operands;           // the trailing file operands
    QStringList unknown;            // everything else, in order: not honoured
    QString error;                  // set when the line cannot be read

    bool has(const QString &option) const { return values.contains(option) || flags.contains(option); }
    QString value(const QString &option) const { return values.value(option); }
};

// Reads a tool's argv (without the program name). Blank arguments (the " "
// placeholder some command lines begin with) are skipped. Value options take the
// next argument whatever it looks like, so a file name beginning with "-" is read
// as a value. The file operands are the last trailingOperands arguments left
// after the value options; custom options always come before them, so anything
// left in front is a value-less switch or something the tool does not honour.
ParsedArgs ParseArgs(const QStringList &args, const ArgSpec &spec);

// A non-negative number written with "." or ",": ok false when it is none.
double ParseNumber(const QString &text, bool *ok);
// The same with an optional leading "+" or "-".
double ParseSignedNumber(const QString &text, bool *ok);
