#pragma once

#include <QObject>

// The mouse-leave rule of the program's number boxes: when the mouse leaves
// a number box (a line edit or spin box) whose text is empty, the text
// becomes "128". Install one filter on every number box of a window.
class NumberBoxFilter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Applies the rule to one box, as on a mouse leave.
    static void fillIfEmpty(QObject *numberBox);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
