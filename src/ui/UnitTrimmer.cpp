#include "ui/UnitTrimmer.h"

#include "app/UserPrompt.h"
#include "intake/FileListEntry.h"
#include "ui/SecondaryWindowPlacement.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace
{

QSlider *makeBar(QWidget *parent, const char *name)
{
    auto *bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(QLatin1String(name));
    bar->setMinimum(0);
    bar->setSingleStep(100);
    bar->setPageStep(1000);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

QLineEdit *makeBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    return box;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

TTrimmerForm::TTrimmerForm(UserPrompt *prompt, QWidget *parent)
    : QWidget(parent, SecondaryWindowFlags), m_prompt(prompt)
{
    setObjectName(QStringLiteral("TrimmerForm"));
    setWindowTitle(QStringLiteral("Trimmer"));
    setMinimumSize(500, 155);

    StartBar = makeBar(this, "StartBar");
    EndBar = makeBar(this, "EndBar");
    StartEdit = makeBox(this, "StartEdit");
    EndEdit = makeBox(this, "EndEdit");
    DurationEdit = makeBox(this, "DurationEdit");
    OrigDurEdit = makeBox(this, "OrigDurEdit");
    ResetBtn = makeButton(this, "ResetBtn", QStringLiteral("Reset"));
    CancelBtn = makeButton(this, "CancelBtn", QStringLiteral("Cancel"));
    SaveBtn = makeButton(this, "SaveBtn", QStringLiteral("Save"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Start:"), this), 0, 0);
    grid->addWidget(StartBar, 0, 1);
    grid->addWidget(StartEdit, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("End:"), this), 1, 0);
    grid->addWidget(EndBar, 1, 1);
    grid->addWidget(EndEdit, 1, 2);
    auto *durations = new QHBoxLayout;
    durations->addWidget(new QLabel(QStringLiteral("Selected duration:"), this));
    durations->addWidget(DurationEdit);
    durations->addWidget(new QLabel(QStringLiteral("Original duration:"), this));
    durations->addWidget(OrigDurEdit);
    grid->addLayout(durations, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ResetBtn);
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addWidget(SaveBtn);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(StartBar, &QSlider::valueChanged, this, &TTrimmerForm::StartBarChange);
    connect(EndBar, &QSlider::valueChanged, this, &TTrimmerForm::EndBarChange);
    connect(ResetBtn, &QPushButton::clicked, this, &TTrimmerForm::ResetBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TTrimmerForm::SaveBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TTrimmerForm::CancelBtnClick);
}

void TTrimmerForm::showFor(int entryIndex, const FileListEntry &entry)
{
    m_model.load(entryIndex, entry);
    setBars();
    OrigDurEdit->setText(m_model.originalDurationText());
    StartBarChange(StartBar->value());
    EndBarChange(EndBar->value());
    show();
    raise();
    activateWindow();
    StartBar->setFocus();
}

void TTrimmerForm::setBars()
{
    const QSignalBlocker blockStart(StartBar);
    const QSignalBlocker blockEnd(EndBar);
    StartBar->setRange(0, m_model.TotalMs);
    EndBar->setRange(0, m_model.TotalMs);
    StartBar->setValue(m_model.StartMs);
    EndBar->setValue(m_model.EndMs);
}

void TTrimmerForm::showTexts()
{
    StartEdit->setText(m_model.startText());
    EndEdit->setText(m_model.endText());
    DurationEdit->setText(m_model.durationText());
}

void TTrimmerForm::StartBarChange(int value)
{
    const int taken = m_model.startChanged(value);
    if (taken != value) {
        const QSignalBlocker block(StartBar);
        StartBar->setValue(taken);
    }
    showTexts();
}

void TTrimmerForm::EndBarChange(int value)
{
    const int taken = m_model.endChanged(value);
    if (taken != value) {
        const QSignalBlocker block(EndBar);
        EndBar->setValue(taken);
    }
    showTexts();
}

void TTrimmerForm::ResetBtnClick()
{
    if (m_prompt && !m_prompt->askYesNo(QStringLiteral("Confirm"),
                                        QStringLiteral("Do you want to reset position values?"),
                                        UserPrompt::Icon::Question))
        return;
    m_model.reset();
    setBars();
    showTexts();
}

void TTrimmerForm::SaveBtnClick()
{
    Q_EMIT saveRequested(m_model.EntryIndex, m_model.StartMs, m_model.EndMs, StartEdit->text(),
                         EndEdit->text());
}

void TTrimmerForm::CancelBtnClick()
{
    close();
}

void TTrimmerForm::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

void TTrimmerForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
