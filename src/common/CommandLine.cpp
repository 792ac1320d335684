#include "common/CommandLine.h"

QString QuoteArg(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out.append(QLatin1Char('"'));
    int backslashes = 0;
    for (QChar c : value) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            // 2n+1 backslashes before a quote give n backslashes and the quote.
            out.append(QString(backslashes * 2 + 1, QLatin1Char('\\')));
            out.append(c);
        } else {
            out.append(QString(backslashes, QLatin1Char('\\')));
            out.append(c);
        }
        backslashes = 0;
    }
    // Backslashes before the closing quote are doubled so it stays a quote.
    out.append(QString(backslashes * 2, QLatin1Char('\\')));
    out.append(QLatin1Char('"'));
    return out;
}

static bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringList SplitCommandLine(const QString &commandLine)
{
    QStringList args;
    const int n = commandLine.size();
    int i = 0;

    // The program name: up to the next quote when it starts with one, otherwise
    // up to the first blank. No backslash escapes here.
    QString program;
    if (n > 0 && commandLine.at(0) == QLatin1Char('"')) {
        i = 1;
        while (i < n && commandLine.at(i) != QLatin1Char('"'))
            program.append(commandLine.at(i++));
        if (i < n)
            ++i;
    } else {
        while (i < n && !isBlank(commandLine.at(i)))
            program.append(commandLine.at(i++));
    }
    args.append(program);
    while (i < n && isBlank(commandLine.at(i)))
        ++i;

    QString current;
    bool started = false; // raw characters seen for the current argument
    int quoteCount = 0;   // as in CommandLineToArgvW: 1 inside quotes
    int backslashes = 0;
    while (i < n) {
        const QChar c = commandLine.at(i);
        if (isBlank(c) && quoteCount == 0) {
            args.append(current);
            current.clear();
            started = false;
            backslashes = 0;
            while (i < n && isBlank(commandLine.at(i)))
                ++i;
            continue;
        }
        started = true;
        if (c == QLatin1Char('\\')) {
            current.append(c);
            ++backslashes;
            ++i;
        } else if (c == QLatin1Char('"')) {
            if (backslashes % 2 == 0) {
                current.chop(backslashes / 2);
                ++quoteCount;
            } else {
                current.chop(backslashes / 2 + 1);
                current.append(QLatin1Char('"'));
            }
            ++i;
            backslashes = 0;
            while (i < n && commandLine.at(i) == QLatin1Char('"')) {
                if (++quoteCount == 3) {
                    current.append(QLatin1Char('"'));
                    quoteCount = 0;
                }
                ++i;
            }
            if (quoteCount == 2)
                quoteCount = 0;
        } else {
            current.append(c);
            backslashes = 0;
            ++i;
        }
    }
    if (started)
        args.append(current);
    return args;
}

QStringList SplitArguments(const QString &argumentString)
{
    QStringList args = SplitCommandLine(argumentString);
    args.removeFirst();
    return args;
}
