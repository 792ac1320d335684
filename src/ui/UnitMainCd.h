#pragma once

#include <QObject>

class TMainForm;

// The "CD Ripper" tab: drives, the track list with its tag boxes, "Rip" and
// the rip progress view.
class CdRipperController : public QObject
{
    Q_OBJECT
public:
    explicit CdRipperController(TMainForm &form);

    // Lists the CD drives in the drive list.
    void FillDriveList();

public Q_SLOTS:
    void RipBtnClick();
    void RefreshBtnClick();
    void EjectBtnClick();
    void CloseTrayBtnClick();
    void CDOptionsBtnClick();
    void DriversListChange();
    void TracksListClick();
    void SelectAll2Click();
    void S2Click();
    void SelectInvert1Click();
    void StopCDBtnClick();
    void TrackTagEditChange();
    void TracksListPopup(const QPoint &pos);

private:
    void connectSignals();

    TMainForm &m_form;
};
