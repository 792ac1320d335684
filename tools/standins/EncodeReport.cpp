#include "EncodeReport.h"

void AnnounceStandIn(StandinConsole &console, const QString &product, const QString &encodedBy,
                     const QStringList &notHonoured)
{
    console.message(product + QStringLiteral(" is not installed; SonicMill's stand-in encodes with ") +
                    encodedBy + QLatin1Char('.'));
    for (const QString &item : notHonoured)
        console.message(QStringLiteral("not honoured: ") + item);
}

void ReportInnerFailure(StandinConsole &console, const QString &innerTool, int exitCode,
                        const QStringList &tail)
{
    for (const QString &line : tail)
        console.raw(line);
    // RunChild gives -1 for both a failed start and a crash, so a negative code has no number
    // worth showing.
    const QString how = exitCode < 0 ? QStringLiteral("could not run or crashed")
                                     : QStringLiteral("failed (exit code %1)").arg(exitCode);
    console.message(innerTool + QLatin1Char(' ') + how + QStringLiteral("; no output written."));
}

int ReportUsage(StandinConsole &console, const QString &problem, const QString &usage)
{
    console.message(problem + QStringLiteral(". Usage: ") + console.toolName() + QLatin1Char(' ') + usage);
    return ExitUsage;
}
