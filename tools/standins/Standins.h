#pragma once

#include "StandinConsole.h"

#include <QStringList>

// One entry per tool name; each takes the tool's argv without the program name
// and returns the exit code.
int RunFdkAac(StandinConsole &console, const QStringList &args);
int RunFhgAac(StandinConsole &console, const QStringList &args);
int RunNeroAac(StandinConsole &console, const QStringList &args);
int RunQaac(StandinConsole &console, const QStringList &args);
int RunWmaEncode(StandinConsole &console, const QStringList &args);
int RunDcaEnc(StandinConsole &console, const QStringList &args);
int RunTtaEnc(StandinConsole &console, const QStringList &args);
int RunFlaccl(StandinConsole &console, const QStringList &args);
int RunAacGain(StandinConsole &console, const QStringList &args);
// Monkey's Audio, TAK, lossyWAV: nothing here can produce their formats.
int RunMissingTool(StandinConsole &console, const QStringList &args);
