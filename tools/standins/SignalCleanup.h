#pragma once

#include <QString>

// When the stand-in is stopped (SIGTERM, SIGINT, SIGHUP, or SIGPIPE when its
// reader has gone away), it first stops the inner tool it runs and removes the
// partial output it was writing, then ends by the same signal. Only one of
// each is watched at a time.
void WatchPartialFile(const QString &path);
void UnwatchPartialFile();
void WatchChild(long long pid);
void UnwatchChild();
