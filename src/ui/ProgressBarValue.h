#pragma once

class QProgressBar;

// Sets a progress bar's value and lets the event loop paint it with the rest
// of the window. QProgressBar::setValue paints the bar at once whenever its
// text changes; a run that moves the bar at every ended stage (or every built
// job) would then paint many times in one pass of the event loop.
void SetProgressValueLater(QProgressBar *bar, int value);
