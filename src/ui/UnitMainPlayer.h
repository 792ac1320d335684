#pragma once

#include <QObject>

#include <memory>

class LauncherEntryProgress;
class QTimer;
class TMainForm;
class TPlayer;

// The preview player's panel under the file list: Play (button, list menu,
// double click), Pause/Resume, Stop, the seek and volume bars and the 200 ms
// timer that follows the playback. The row being played shows state image 4
// and gets its own image back when playback ends; its index follows the row
// through moves, sorts and removals.
class PlayerController : public QObject
{
    Q_OBJECT
public:
    explicit PlayerController(TMainForm &form);
    ~PlayerController() override;

    // Position bar maximum 2147483647, nothing playing.
    void resetPosition();
    int playingIndex() const { return m_playingIndex; }
    // The played row's new index after the rows were sorted.
    void playedRowMoved(int row);

    TPlayer &player() { return *m_player; }
    QTimer *playbackTimer() const { return PlaybackTimer; }

public Q_SLOTS:
    void Play1Click();
    void PauseBtnClick();
    void StopPlaybackBtnClick();
    void PlaybackTimerTimer();
    void VolumeBarChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectSignals();
    void PositionBarMouseDown(int x);
    void VolumeBarMouseDown(int x);
    // The seek bar's value for the current position (0 without a length).
    int scaledPosition();
    // Back to idle: timer off, bar 0, label zero, the row's image back.
    void endPlayback();
    void restorePlayedRow();
    void setRowImage(int row, int image);
    void onRowsRemoved(const QList<int> &descending);
    void onRowsSwapped(int upper, int lower);
    void log(const QString &line);
    // The log line and the message of a preview that cannot sound: why, and
    // what the user can do about it.
    void reportNoAudioOutput();
    void reportCannotPlay(const QString &file);

    TMainForm &m_form;
    std::unique_ptr<TPlayer> m_player;
    std::unique_ptr<LauncherEntryProgress> m_taskbar;
    QTimer *PlaybackTimer = nullptr;
    int m_playingIndex = -1;
    int m_savedImage = -1;
    bool m_initReported = false;
};
