#pragma once

#include "StandinConsole.h"

#include <QStringList>

// Exit codes of every stand-in.
enum StandinExit { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

// The first lines of an encoding stand-in: which tool is missing, what encodes
// instead, and each setting or custom option it cannot honour.
void AnnounceStandIn(StandinConsole &console, const QString &product, const QString &encodedBy,
                     const QStringList &notHonoured);
// A failed inner tool: its last lines, then that nothing was written.
void ReportInnerFailure(StandinConsole &console, const QString &innerTool, int exitCode,
                        const QStringList &tail);
// A command line the stand-in cannot read.
int ReportUsage(StandinConsole &console, const QString &problem, const QString &usage);
