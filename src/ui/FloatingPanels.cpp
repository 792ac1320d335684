#include "ui/FloatingPanels.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

FloatingPanel::FloatingPanel(QWidget *parent, const char *name, const char *labelName,
                             const QString &caption, const char *barName)
    : QFrame(parent)
{
    setObjectName(QLatin1String(name));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    Label = new QLabel(caption, this);
    Label->setAlignment(Qt::AlignCenter);
    if (labelName)
        Label->setObjectName(QLatin1String(labelName));
    layout->addWidget(Label);
    if (barName) {
        Bar = new QProgressBar(this);
        Bar->setObjectName(QLatin1String(barName));
        layout->addWidget(Bar);
    }
    setFixedSize(360, Bar ? 80 : 50);
    hide();
}

void FloatingPanel::centre()
{
    if (QWidget *p = parentWidget())
        move((p->width() - width()) / 2, (p->height() - height()) / 2);
}

void FloatingPanel::showCentred()
{
    centre();
    show();
    raise();
}

FloatingPanels::FloatingPanels(QWidget *parent)
    : CreateCMDPanel(new FloatingPanel(parent, "CreateCMDPanel", "CreateCMDLabel",
                                       QStringLiteral("Creating command lines, please wait..."),
                                       "CreateCMDProgressBar")),
      MergePanel(new FloatingPanel(parent, "MergePanel", "MergePanelLabel",
                                   QStringLiteral("Merging"), "MergeProgressBar")),
      WaitPanel(new FloatingPanel(parent, "WaitPanel", "WaitPanelLabel",
                                  QStringLiteral("Please wait..."), nullptr))
{
    // Building a large run takes a while; Escape stops it (BuildCancelKey).
    auto *hint = new QLabel(QStringLiteral("Press Esc to cancel."), CreateCMDPanel);
    hint->setObjectName(QStringLiteral("CreateCMDHintLabel"));
    hint->setAlignment(Qt::AlignCenter);
    CreateCMDPanel->layout()->addWidget(hint);
    CreateCMDPanel->setFixedSize(CreateCMDPanel->width(),
                                 CreateCMDPanel->height() + hint->sizeHint().height());
}

void FloatingPanels::centreAll()
{
    for (FloatingPanel *panel : {CreateCMDPanel, MergePanel, WaitPanel})
        panel->centre();
}
