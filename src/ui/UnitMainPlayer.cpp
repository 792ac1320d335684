#include "ui/UnitMainPlayer.h"

#include "ui/ConverterPage.h"
#include "ui/MainMenus.h"
#include "ui/UnitMain.h"

#include <QAction>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>

#include <climits>

PlayerController::PlayerController(TMainForm &form) : QObject(&form), m_form(form)
{
    connectSignals();
}

void PlayerController::connectSignals()
{
    ConverterPage *c = m_form.converter();
    connect(c->PlayBtn, &QToolButton::clicked, this, &PlayerController::Play1Click);
    connect(m_form.menus()->Play1, &QAction::triggered, this, &PlayerController::Play1Click);
    connect(c->FileList, &QTreeWidget::itemDoubleClicked, this, &PlayerController::Play1Click);
    connect(c->PauseBtn, &QToolButton::clicked, this, &PlayerController::PauseBtnClick);
    connect(c->StopPlaybackBtn, &QToolButton::clicked, this,
            &PlayerController::StopPlaybackBtnClick);
    connect(c->PositionBar, &QSlider::sliderReleased, this, &PlayerController::PositionBarChange);
    connect(c->VolumeBar, &QSlider::valueChanged, this, &PlayerController::VolumeBarChange);
}

void PlayerController::resetPosition()
{
    m_form.converter()->PositionBar->setMaximum(INT_MAX);
    m_playingIndex = -1;
}

// Playback comes with the player.
void PlayerController::Play1Click() {}
void PlayerController::PauseBtnClick() {}
void PlayerController::StopPlaybackBtnClick() {}
void PlayerController::PositionBarChange() {}

void PlayerController::VolumeBarChange()
{
    ConverterPage *c = m_form.converter();
    c->VolumeLabel->setText(QString::number(c->VolumeBar->value()) + QLatin1Char('%'));
}
