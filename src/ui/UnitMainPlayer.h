#pragma once

#include <QObject>

class TMainForm;

// The preview player's panel under the file list.
class PlayerController : public QObject
{
    Q_OBJECT
public:
    explicit PlayerController(TMainForm &form);

    // Position bar maximum 2147483647, nothing playing.
    void resetPosition();
    int playingIndex() const { return m_playingIndex; }

public Q_SLOTS:
    void Play1Click();
    void PauseBtnClick();
    void StopPlaybackBtnClick();
    void PositionBarChange();
    void VolumeBarChange();

private:
    void connectSignals();

    TMainForm &m_form;
    int m_playingIndex = -1;
};
