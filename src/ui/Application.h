#pragma once

struct MainFormContext;
class SingleInstance;

// Process entry of the window program: single-instance hand-over, branding,
// window creation and the event loop. Returns the process exit code.
int RunSonicMill(int argc, char **argv);

// Creates the windows and runs the event loop with an existing application
// object. Paths that a later start hands over through instance (may be null)
// go to the main window. Returns 1 without running the loop when start-up
// found a fatal fault (after the remaining creation steps have run).
int RunMainWindow(const MainFormContext &context, SingleInstance *instance);
