#pragma once

// Process entry of the window program: single-instance hand-over, branding,
// window creation and the event loop. Returns the process exit code.
int RunSonicMill(int argc, char **argv);
