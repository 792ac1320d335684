#pragma once

#include <QString>

class QWidget;

// The face name every window uses: the face of the system's hint font.
QString UiFontFace();

// Sets the face name of a window's font and of the fonts of its combo boxes,
// edits, labels, lists, trees, tab pages and buttons.
void ApplyUiFont(QWidget *window, const QString &faceName);
