#pragma once

#include <QStringList>

class LogWriter;
class RunScheduler;

// A stopped run leaves the half-written outputs of its unfinished jobs in the
// output folders under the run's own temporary names. These are read from the
// jobs' rename lists, which the stop deletes with the temporary folder, so
// they are taken before the stop and removed after it.

// The intermediate output paths of every job dealt to the worker slots.
QStringList IntermediateOutputs(const RunScheduler &scheduler);

// Removes those of the paths that still exist, with a "Deleted: " line each.
void RemoveIntermediateOutputs(const QStringList &paths, LogWriter *log);
