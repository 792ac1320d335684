#include "ui/ProgressBarValue.h"

#include <QProgressBar>

void SetProgressValueLater(QProgressBar *bar, int value)
{
    if (!bar || bar->value() == value)
        return;
    // A bar whose window has its updates off is painted when they come back
    // on; turning them on here would not undo the switch below.
    if (!bar->updatesEnabled()) {
        bar->setValue(value);
        return;
    }
    // With updates off the immediate paint is skipped; turning them back on
    // schedules an ordinary update of the bar.
    bar->setUpdatesEnabled(false);
    bar->setValue(value);
    bar->setUpdatesEnabled(true);
}
