#pragma once

#include <QString>

class QWidget;

// Keeps a window's position and size in "pos.ini" in the settings folder
// (storage path "FormStore", default section "General"): the keys are
// "<storage path>.<key>" in that section.
namespace WindowPlacement {
// Restores the stored placement; leaves the window as it is when nothing
// usable is stored.
void restore(QWidget *window, const QString &placementFile);
// Stores the window's current (normal) placement.
void save(const QWidget *window, const QString &placementFile);
} // namespace WindowPlacement
