#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class CdJobBuilder;
class CdRipSession;
class QWidget;
class TMainForm;

// The "CD Ripper" tab: drives and disc images, the track list with its tag
// boxes, "Rip", the rip progress view and the hand-over of the ripped tracks
// to the conversion run.
class CdRipperController : public QObject
{
    Q_OBJECT
public:
    explicit CdRipperController(TMainForm &form);
    ~CdRipperController() override;

    // Lists the CD drives in the drive list.
    void FillDriveList();
    // Reads the chosen drive's or image's table of contents into the list.
    void ReadDisc();
    CdRipSession &session() { return *m_session; }
    // Adds an image to the drive list (if it is not there) and selects it.
    void addDiscImage(const QString &path);

    // The file dialog of "Open disc image..."; empty when cancelled.
    std::function<QString(QWidget *parent)> chooseImage;
    // How long a drive may take to give its table of contents.
    int tocTimeoutMs = 30000;

public Q_SLOTS:
    void RipBtnClick();
    void RefreshBtnClick();
    void EjectBtnClick();
    void CloseTrayBtnClick();
    void CDOptionsBtnClick();
    void DriversListChange();
    void OpenImageBtnClick();
    void TracksListClick();
    void SelectAll2Click();
    void S2Click();
    void SelectInvert1Click();
    void StopCDBtnClick();
    void TrackTagEditChange();
    void DiscTagEditChange();
    void TracksListPopup(const QPoint &pos);
    void CDProgressTimerTimer();

private:
    void connectSignals();
    void updateTrayButtons();
    void FillRipProgressList();
    void onRipProgress(int itemPercent, int totalPercent, const QString &status);
    void onRipFinished();
    void leaveRipView();
    void setTagBoxes(int row);
    void setDiscBoxes();
    QString currentSource() const;
    bool ripChecks();

    TMainForm &m_form;
    std::unique_ptr<CdRipSession> m_session;
    std::unique_ptr<CdJobBuilder> m_builder; // lives while its run does
    QTimer m_progressTimer;
};
