#include "ui/UiFont.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>

namespace {
bool takesUiFont(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractItemView *>(w)
           || qobject_cast<const QTabWidget *>(w) || qobject_cast<const QTabBar *>(w)
           || qobject_cast<const QAbstractButton *>(w);
}

void setFace(QWidget *w, const QString &faceName)
{
    QFont font = w->font();
    font.setFamily(faceName);
    w->setFont(font);
}
} // namespace

QString UiFontFace()
{
    return QToolTip::font().family();
}

void ApplyUiFont(QWidget *window, const QString &faceName)
{
    if (!window || faceName.isEmpty())
        return;
    setFace(window, faceName);
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (takesUiFont(child))
            setFace(child, faceName);
    }
}
