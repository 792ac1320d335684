#include "ui/UnitMainPlayer.h"

#include "app/LogWriter.h"
#include "app/PlatformActions.h"
#include "app/UserPrompt.h"
#include "common/Debug.h"
#include "common/TextHelpers.h"
#include "extras/UnitPlayer.h"
#include "intake/FileListColumns.h"
#include "intake/FileListModel.h"
#include "ui/ConverterPage.h"
#include "ui/FileListBinding.h"
#include "ui/FileListTree.h"
#include "ui/LauncherEntryProgress.h"
#include "ui/MainMenus.h"
#include "ui/UnitMain.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <climits>
#include <cmath>

namespace {
constexpr int BarMaximum = INT_MAX; // 2147483647
constexpr int PlaybackInterval = 200;
constexpr int PlayingImage = 4;
const QString ZeroLabel = QStringLiteral("00:00:00/00:00:00");
} // namespace

PlayerController::PlayerController(TMainForm &form)
    : QObject(&form), m_form(form),
      m_player(std::make_unique<TPlayer>(TPlayer::Options::fromEnvironment())),
      m_taskbar(std::make_unique<LauncherEntryProgress>(LauncherEntryProgress::DefaultAppUri()))
{
    PlaybackTimer = new QTimer(this);
    PlaybackTimer->setObjectName(QStringLiteral("PlaybackTimer"));
    PlaybackTimer->setInterval(PlaybackInterval);
    if (m_player->Error == TPlayer::InitFailed)
        DebugMessage(QStringLiteral("Preview player: ") + m_player->ErrorText);
    connectSignals();
}

PlayerController::~PlayerController() = default;

void PlayerController::connectSignals()
{
    ConverterPage *c = m_form.converter();
    connect(c->PlayBtn, &QToolButton::clicked, this, &PlayerController::Play1Click);
    connect(m_form.menus()->Play1, &QAction::triggered, this, &PlayerController::Play1Click);
    connect(c->FileList, &QTreeWidget::itemDoubleClicked, this, &PlayerController::Play1Click);
    connect(c->PauseBtn, &QToolButton::clicked, this, &PlayerController::PauseBtnClick);
    connect(c->StopPlaybackBtn, &QToolButton::clicked, this,
            &PlayerController::StopPlaybackBtnClick);
    connect(c->VolumeBar, &QSlider::valueChanged, this, &PlayerController::VolumeBarChange);
    connect(PlaybackTimer, &QTimer::timeout, this, &PlayerController::PlaybackTimerTimer);
    // The bars act on the press itself, not on the slider's own page steps.
    c->PositionBar->installEventFilter(this);
    c->VolumeBar->installEventFilter(this);

    FileListModel &model = m_form.fileList()->model();
    connect(&model, &FileListModel::rowsRemoved, this, &PlayerController::onRowsRemoved);
    connect(&model, &FileListModel::rowsSwapped, this, &PlayerController::onRowsSwapped);
    connect(&model, &FileListModel::cleared, this, [this] {
        m_playingIndex = -1;
        StopPlaybackBtnClick();
    });
}

void PlayerController::resetPosition()
{
    m_form.converter()->PositionBar->setMaximum(BarMaximum);
    m_playingIndex = -1;
}

void PlayerController::log(const QString &line)
{
    if (m_form.context().log)
        m_form.context().log->writeLog(LogChannel::Main, line);
}

void PlayerController::setRowImage(int row, int image)
{
    if (QTreeWidgetItem *item = m_form.converter()->FileList->topLevelItem(row))
        FileListTree::SetStateImage(item, image);
}

void PlayerController::restorePlayedRow()
{
    if (m_playingIndex >= 0 && m_playingIndex < m_form.fileList()->model().count())
        setRowImage(m_playingIndex, m_savedImage);
}

void PlayerController::Play1Click()
{
    const int row = m_form.fileList()->focusedRow();
    if (row < 0)
        return;
    restorePlayedRow();
    m_playingIndex = -1;

    if (!m_player->initialised()) {
        if (!m_initReported)
            log(QStringLiteral("Preview is not available: ") + m_player->ErrorText);
        m_initReported = true;
        reportNoAudioOutput();
        return;
    }

    ConverterPage *c = m_form.converter();
    const FileListEntry &entry = m_form.fileList()->model().item(row).Entry;
    QTreeWidgetItem *item = c->FileList->topLevelItem(row);
    m_playingIndex = row;
    m_savedImage = item ? item->data(ColFileName, FileListTree::KindRole).toInt() : -1;
    m_player->FileName = entry.SourceFile;
    m_player->StartSeconds = entry.StartMs / 1000;
    m_player->EndSeconds = entry.EndMs / 1000;
    setRowImage(row, PlayingImage);
    PlaybackTimer->stop();
    m_player->Play();
    m_player->SetVolume(c->VolumeBar->value());

    switch (m_player->Error) {
    case TPlayer::NoError:
        break;
    case TPlayer::UnsupportedType:
        // Not for the preview: the default application plays it.
        // Nothing plays here, and nothing more is said about it.
        if (m_form.context().desktop)
            m_form.context().desktop->openUrl(QUrl::fromLocalFile(entry.SourceFile));
        endPlayback();
        return;
    case TPlayer::InitFailed:
        endPlayback();
        reportNoAudioOutput();
        return;
    default:
        endPlayback();
        reportCannotPlay(entry.SourceFile);
        return;
    }

    // The timer's first tick ends a playback that never started.
    PlaybackTimer->start();
    m_taskbar->setState(TaskbarProgress::State::Normal);
    c->PositionBar->setMaximum(BarMaximum);
    c->PositionBar->setValue(0);
    c->PositionLabel->setText(QStringLiteral("00:00:00/") + FormatHms(m_player->EndSeconds));
}

int PlayerController::scaledPosition()
{
    return SeekBarValue(m_player->PositionMs(), m_player->LengthMs());
}

void PlayerController::PlaybackTimerTimer()
{
    ConverterPage *c = m_form.converter();
    const quint8 status = m_player->GetStatus();
    if (status == TPlayer::Playing || status == TPlayer::Stalled) {
        const QString position = m_player->PositionText();
        if (m_player->EndReached()) {
            PlaybackTimer->stop();
            m_player->Stop();
            endPlayback();
            return;
        }
        const int value = scaledPosition();
        c->PositionBar->setValue(value);
        m_taskbar->setValue(value, BarMaximum);
        c->PositionLabel->setText(position + QLatin1Char('/') + FormatHms(m_player->EndSeconds));
        return;
    }
    if (status == TPlayer::Stopped) {
        // The stream ended by itself, or never started.
        const quint8 error = m_player->Error;
        endPlayback();
        if (error == TPlayer::InitFailed)
            reportNoAudioOutput();
        else if (error == TPlayer::StartFailed)
            reportCannotPlay(m_player->FileName);
    }
}

void PlayerController::reportNoAudioOutput()
{
    log(QStringLiteral("Preview: no audio output: ") + m_player->ErrorText);
    if (UserPrompt *prompt = m_form.context().prompt)
        prompt->message(QStringLiteral("Preview"), NoAudioOutputMessage(m_player->ErrorText),
                        UserPrompt::Icon::Warning);
}

void PlayerController::reportCannotPlay(const QString &file)
{
    const QString line = QStringLiteral("Cannot play ") + file + QStringLiteral(": ") +
                         m_player->ErrorText;
    log(line);
    if (UserPrompt *prompt = m_form.context().prompt)
        prompt->message(QStringLiteral("Preview"), line, UserPrompt::Icon::Error);
}

void PlayerController::endPlayback()
{
    ConverterPage *c = m_form.converter();
    PlaybackTimer->stop();
    c->PositionBar->setValue(0);
    c->PositionLabel->setText(ZeroLabel);
    m_taskbar->setValue(0, BarMaximum);
    m_taskbar->setState(TaskbarProgress::State::None);
    restorePlayedRow();
    m_playingIndex = -1;
}

void PlayerController::PauseBtnClick()
{
    const quint8 status = m_player->GetStatus();
    if (status == TPlayer::Playing) {
        m_player->Pause();
        PlaybackTimer->stop();
        m_taskbar->setState(TaskbarProgress::State::Paused);
    } else if (status == TPlayer::Paused) {
        m_player->Resume();
        m_player->SetVolume(m_form.converter()->VolumeBar->value());
        PlaybackTimer->start();
        m_taskbar->setState(TaskbarProgress::State::Normal);
    }
}

void PlayerController::StopPlaybackBtnClick()
{
    if (m_player->GetStatus() == TPlayer::Stopped && m_playingIndex < 0)
        return;
    PlaybackTimer->stop();
    m_player->Stop();
    endPlayback();
}

void PlayerController::PositionBarMouseDown(int x)
{
    if (m_player->GetStatus() != TPlayer::Playing)
        return;
    QSlider *bar = m_form.converter()->PositionBar;
    const int width = qMax(bar->contentsRect().width(), 1);
    const int target =
        int(std::llround(double(qBound(0, x, width)) / width * double(BarMaximum)));
    if (target == bar->value())
        return;
    bar->setValue(target);
    PlaybackTimer->stop();
    m_player->Pause();
    // The bar spans the whole file, also for a cue track.
    if (!m_player->SeekMs(SeekBarTargetMs(target, m_player->LengthMs())))
        bar->setValue(scaledPosition());
    QThread::msleep(50);
    PlaybackTimer->start();
    m_player->Resume();
}

void PlayerController::VolumeBarChange()
{
    ConverterPage *c = m_form.converter();
    const quint8 status = m_player->GetStatus();
    if (status == TPlayer::Playing || status == TPlayer::Paused)
        m_player->SetVolume(c->VolumeBar->value());
    c->VolumeLabel->setText(QString::number(c->VolumeBar->value()) + QLatin1Char('%'));
}

void PlayerController::VolumeBarMouseDown(int x)
{
    QSlider *bar = m_form.converter()->VolumeBar;
    const int width = qMax(bar->contentsRect().width(), 1);
    bar->setValue(int(std::lround(double(qBound(0, x, width)) / width * bar->maximum())));
}

bool PlayerController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    const auto *press = static_cast<QMouseEvent *>(event);
    if (press->button() != Qt::LeftButton)
        return QObject::eventFilter(watched, event);
    ConverterPage *c = m_form.converter();
    const int x = int(press->position().x());
    if (watched == c->PositionBar) {
        PositionBarMouseDown(x);
        return true;
    }
    if (watched == c->VolumeBar) {
        VolumeBarMouseDown(x);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PlayerController::onRowsRemoved(const QList<int> &descending)
{
    if (m_playingIndex < 0)
        return;
    int below = 0;
    for (int row : descending) {
        if (row == m_playingIndex) {
            // The row is gone: nothing to give its image back to.
            m_playingIndex = -1;
            StopPlaybackBtnClick();
            return;
        }
        if (row < m_playingIndex)
            ++below;
    }
    m_playingIndex -= below;
}

void PlayerController::onRowsSwapped(int upper, int lower)
{
    if (m_playingIndex == upper)
        m_playingIndex = lower;
    else if (m_playingIndex == lower)
        m_playingIndex = upper;
}

void PlayerController::playedRowMoved(int row)
{
    m_playingIndex = row;
    // A sort rebuilds the rows with their kind images.
    if (row >= 0)
        setRowImage(row, PlayingImage);
}
