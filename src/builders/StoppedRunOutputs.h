#pragma once

class LogWriter;
class RunScheduler;

// "Stop" (RunScheduler::Stop, which may ask first), then the removal of the
// stopped jobs' half-written outputs: they sit in the output folders under the
// run's own temporary names, which the run's job records hold. Each removal
// logs "Deleted: ".
// False when nothing was stopped.
bool StopRunAndRemovePartialOutputs(RunScheduler &scheduler, LogWriter *log);
