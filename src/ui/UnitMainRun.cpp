#include "ui/UnitMainRun.h"
#include "ui/UnitSettings.h"
#include "ui/UnitMainWindows.h"
#include "ui/UnitUpdater.h"
#include "builders/CodecAvailability.h"

#include "app/GeneralSettings.h"
#include "app/ToolTable.h"
#include "app/UserPrompt.h"
#include "builders/RunAssembly.h"
#include "common/IniFile.h"
#include "engine/RunReportFiles.h"
#include "engine/RunScheduler.h"
#include "engine/UnitEncoder.h"
#include "intake/FileListModel.h"
#include "ui/AddingFilesForm.h"
#include "ui/BuildCancelKey.h"
#include "ui/BottomControls.h"
#include "ui/ConverterPage.h"
#include "ui/FileListBinding.h"
#include "ui/FloatingPanels.h"
#include "ui/LauncherEntryProgress.h"
#include "ui/LogForm.h"
#include "ui/ProgressBarValue.h"
#include "ui/TagFormsController.h"
#include "ui/MainMenus.h"
#include "ui/ProgressListMirror.h"
#include "ui/ProgressView.h"
#include "ui/UnitFilters.h"
#include "ui/UnitInfo.h"
#include "ui/UnitMain.h"
#include "ui/UnitMainCommands.h"
#include "ui/UnitMainEncoding.h"
#include "ui/UnitMainMerge.h"
#include "ui/UnitMainPlayer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace
{
// The progress window of long log writes: the main window disabled, the
// text shown, "Abort" disabled.
LongTaskHooks logWriteHooks(TMainForm &form)
{
    LongTaskHooks hooks;
    hooks.begin = [&form](const QString &text) {
        AddingFilesForm &window = form.fileList()->progressForm();
        window.begin();
        window.showCurrentFile(text);
        window.AbortBtn->setEnabled(false);
    };
    hooks.processEvents = [] { QCoreApplication::processEvents(); };
    hooks.end = [&form] {
        AddingFilesForm &window = form.fileList()->progressForm();
        window.AbortBtn->setEnabled(true);
        window.end();
    };
    return hooks;
}
} // namespace

RunController::RunController(TMainForm &form) : QObject(&form), m_form(form)
{
    const MainFormContext &ctx = form.context();
    m_scheduler = new RunScheduler(ctx.prompt, ctx.log, this);
    m_scheduler->setServeWindow(true);
    m_scheduler->setDesktopActions(ctx.desktop);
    m_scheduler->setPowerActions(ctx.power);
    m_taskbar = std::make_unique<LauncherEntryProgress>(LauncherEntryProgress::DefaultAppUri());
    m_scheduler->setTaskbar(m_taskbar.get());
    m_merge = new MergeController(form, *m_scheduler, m_taskbar.get(), this);
    if (ctx.log) {
        m_reports = std::make_unique<RunReportFiles>(
            ctx.folders.settingsDir, *ctx.log, [this] { m_form.SaveSettings(); },
            logWriteHooks(form));
        m_scheduler->setReports(m_reports.get());
    }
    m_progressMirror = new ProgressListMirror(*m_scheduler->progressList(),
                                              *form.progressView()->ProgressList, this);
    connectSignals();
    connectScheduler();
}

RunController::~RunController() = default;

bool RunController::isConverting() const
{
    return m_scheduler->state() != RunScheduler::RunState::Idle;
}

void RunController::connectSignals()
{
    connect(m_form.bottom()->StartBtn, &QPushButton::clicked, this, &RunController::StartBtnClick);
    connect(m_form.progressView()->StopBtn, &QToolButton::clicked, this,
            &RunController::StopBtnClick);
    connect(m_form.progressView()->SendtoTrayBtn, &QToolButton::clicked, this,
            &RunController::SendtoTrayBtnClick);
    connect(m_form.menus()->menuTrayOpen, &QAction::triggered, this,
            &RunController::menuTrayOpenClick);
    if (QSystemTrayIcon *tray = m_form.trayIcon()) {
        connect(tray, &QSystemTrayIcon::messageClicked, this, &RunController::TrayIconBalloonClick);
        connect(tray, &QSystemTrayIcon::activated, this, &RunController::TrayIconActivated);
    }
}

void RunController::connectScheduler()
{
    RunScheduler *s = m_scheduler;
    ProgressView *view = m_form.progressView();
    connect(s, &RunScheduler::captionChanged, &m_form, &QWidget::setWindowTitle);
    connect(s, &RunScheduler::totalProgressChanged, view, [view](int position, int maximum) {
        view->TotalProgressBar->setMaximum(qMax(maximum, 1));
        SetProgressValueLater(view->TotalProgressBar, position);
    });
    connect(s, &RunScheduler::totalProgressLabelChanged, view->TotalProgressLabel,
            &QLabel::setText);
    connect(s, &RunScheduler::timeTextChanged, view->TimeEdit, &QLineEdit::setText);
    connect(s, &RunScheduler::buildingStarted, this, &RunController::showBuilding);
    connect(s, &RunScheduler::buildingProgress, this, [this](int entryIndex) {
        SetProgressValueLater(m_form.floatingPanels()->CreateCMDPanel->Bar, entryIndex);
    });
    connect(s, &RunScheduler::buildingFinished, this, &RunController::hideBuilding);
    connect(s, &RunScheduler::summaryChanged, view,
            [this, view] { view->showSummary(m_scheduler->summary()); });
    connect(s, &RunScheduler::runViewEntered, this, &RunController::EnterRunView);
    connect(s, &RunScheduler::runViewLeft, this, &RunController::LeaveRunView);
    connect(s, &RunScheduler::logWindowReloadRequested, this, [this] {
        if (TLogForm *logForm = m_form.logForm())
            logForm->ReloadIfShown();
    });
    connect(s, &RunScheduler::fileListClearRequested, this, &RunController::clearFileList);
    connect(s, &RunScheduler::previewStopRequested, m_form.player(),
            &PlayerController::StopPlaybackBtnClick);
    connect(s, &RunScheduler::closeRequested, this, [this] {
        if (m_form.context().endApplication)
            m_form.context().endApplication();
    });
}

RunInputs RunController::currentInputs() const
{
    const MainFormContext &ctx = m_form.context();
    RunInputs inputs;
    if (ctx.general)
        inputs.general = *ctx.general;
    inputs.main = m_form.currentMainSettings();
    EncodingControls *encoding = m_form.encoding();
    inputs.codec = encoding->codecSettings();
    inputs.customOptions = encoding->customOptions();
    inputs.effects = m_form.effects();
    inputs.customTags = m_form.tagForms()->customTags();
    inputs.tools = Tools();
    inputs.programFolder = ctx.folders.programDir;
    return inputs;
}

void RunController::StartBtnClick()
{
    // A second press while this one starts the run is refused by the
    // scheduler (see RunScheduler::Start).
    if (isConverting())
        return;
    RunInputs inputs = currentInputs();
    const QVector<FileListEntry> entries = FileListEntries(m_form.fileList()->model().items());
    // A codec that cannot encode here, or a temporary folder that holds the
    // output or a source, is refused before any job is built.
    const QString refusal = StartRefusal(inputs, entries, m_form.context().folders);
    if (!refusal.isEmpty()) {
        if (UserPrompt *prompt = m_form.context().prompt)
            prompt->message(QStringLiteral("Error"), refusal, UserPrompt::Icon::Error);
        return;
    }
    // The run's scratch files go into the window's own folder inside it.
    inputs.general.tempFolder = m_form.workFolder();
    if (inputs.method() == RunMethod::MergeAudio) {
        m_merge->start(inputs, entries);
        return;
    }
    std::unique_ptr<JobBuilder> builder = MakeJobBuilder(inputs, entries, m_form.context().log);
    m_scheduler->Start(AssembleRunSettings(inputs), *builder);
}

void RunController::StopBtnClick()
{
    m_scheduler->Stop();
}

void RunController::showBuilding(int entryCount)
{
    if (!m_buildCancelKey) {
        m_buildCancelKey =
            new BuildCancelKey([this] { m_scheduler->RequestBuildCancel(); }, &m_form, this);
    }
    m_buildCancelKey->arm();
    m_form.setEnabled(false);
    FloatingPanel *panel = m_form.floatingPanels()->CreateCMDPanel;
    if (panel->Bar) {
        panel->Bar->setMaximum(qMax(entryCount, 1));
        panel->Bar->setValue(0);
    }
    panel->showCentred();
}

void RunController::hideBuilding()
{
    if (m_buildCancelKey)
        m_buildCancelKey->disarm();
    m_form.floatingPanels()->CreateCMDPanel->hide();
    m_form.setEnabled(true);
}

void RunController::EnterRunView()
{
    BottomControls *b = m_form.bottom();
    b->StartBtn->setEnabled(false);
    m_form.progressView()->StopBtn->setEnabled(true);
    b->DirectoryEdit->setEnabled(false);
    b->SameAsSourceBtn->setEnabled(false);
    m_form.showProgressView();
    m_form.progressView()->fitColumns();
    m_form.setAcceptDrops(false);
    m_form.menus()->setMainMenuEnabled(false);
    m_form.update();
}

void RunController::LeaveRunView()
{
    BottomControls *b = m_form.bottom();
    b->StartBtn->setEnabled(true);
    m_form.progressView()->StopBtn->setEnabled(false);
    m_form.floatingPanels()->MergePanel->hide();
    b->SameAsSourceBtn->setEnabled(true);
    m_form.commands()->SameAsSourceBtnClick();
    m_form.showMainView();
    m_form.menus()->setMainMenuEnabled(true);
    m_form.setAcceptDrops(true);
    const GeneralSettings *general = m_form.context().general;
    applyAlwaysOnTop(general && general->alwaysOnTop);
}

// The main window and the program's other windows that exist.
void RunController::applyAlwaysOnTop(bool onTop)
{
    m_form.SetAlwaysOnTop(onTop);
    const QList<QWidget *> windows = {m_form.logForm(), m_form.infoForm(), m_form.filtersForm(),
                                      &m_form.fileList()->progressForm(),
                                      m_form.settingsForm(),
                                      m_form.toolWindows()->updaterForm(),
                                      m_form.toolWindows()->componentsForm()};
    for (QWidget *window : windows) {
        if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
            continue;
        const bool visible = window->isVisible();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (visible)
            window->show();
    }
}

void RunController::clearFileList()
{
    m_form.fileList()->model().clear();
    m_form.converter()->AudioTrackList->clear();
}

void RunController::SendtoTrayBtnClick()
{
    // Without a tray the window stays: it could not be brought back.
    QSystemTrayIcon *tray = m_form.trayIcon();
    if (!tray)
        return;
    tray->show();
    m_form.hide();
}

void RunController::menuTrayOpenClick()
{
    m_form.BringToFront();
}

void RunController::TrayIconBalloonClick()
{
    // A balloon speaks of the run: clicking it brings the window back from
    // the tray (or from behind other windows) to show it.
    m_form.BringToFront();
}

void RunController::TrayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::DoubleClick)
        return;
    if (m_form.isVisible() && !m_form.isMinimized())
        m_form.showMinimized();
    else
        m_form.BringToFront();
}
