#pragma once

#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

class MergeController;
class ProgressListMirror;
class RunReports;
class RunScheduler;
class TaskbarProgress;
class TMainForm;
struct RunInputs;

// A conversion run as the window sees it: "Start" gathers the window's
// current values and the file list and hands them to the scheduler; the
// progress view shows what the scheduler reports; "Stop" asks it to stop;
// the tray buttons hide and restore the window.
class BuildCancelKey;

class RunController : public QObject
{
    Q_OBJECT
public:
    explicit RunController(TMainForm &form);
    ~RunController() override;

    // True from Start until the run has ended (stopped, completed or
    // nothing built).
    bool isConverting() const;
    RunScheduler &scheduler() { return *m_scheduler; }
    MergeController *merge() const { return m_merge; }

    // The values a run is assembled from, as the window holds them now
    // (the models in memory, not the files).
    RunInputs currentInputs() const;

public Q_SLOTS:
    void StartBtnClick();
    void StopBtnClick();
    void SendtoTrayBtnClick();
    void menuTrayOpenClick();
    void TrayIconBalloonClick();
    void TrayIconActivated(QSystemTrayIcon::ActivationReason reason);

    // The window in and out of the run state.
    void EnterRunView();
    void LeaveRunView();
    // "Always on top" for the main window and the program's other windows.
    void applyAlwaysOnTop(bool onTop);

private:
    void connectSignals();
    void connectScheduler();
    void showBuilding(int entryCount);
    void hideBuilding();
    void clearFileList();

    TMainForm &m_form;
    std::unique_ptr<RunReports> m_reports;
    std::unique_ptr<TaskbarProgress> m_taskbar;
    RunScheduler *m_scheduler = nullptr;
    ProgressListMirror *m_progressMirror = nullptr;
    MergeController *m_merge = nullptr;
    BuildCancelKey *m_buildCancelKey = nullptr;
};
