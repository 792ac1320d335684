#include "ui/NumberBoxFilter.h"

#include <QEvent>
#include <QLineEdit>
#include <QSpinBox>

namespace {
const QString EmptyNumberText = QStringLiteral("128");
}

void NumberBoxFilter::fillIfEmpty(QObject *numberBox)
{
    if (auto *edit = qobject_cast<QLineEdit *>(numberBox)) {
        if (edit->text().isEmpty())
            edit->setText(EmptyNumberText);
    } else if (auto *spin = qobject_cast<QSpinBox *>(numberBox)) {
        if (spin->cleanText().isEmpty())
            spin->setValue(EmptyNumberText.toInt());
    }
}

bool NumberBoxFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Leave)
        fillIfEmpty(watched);
    return QObject::eventFilter(watched, event);
}
