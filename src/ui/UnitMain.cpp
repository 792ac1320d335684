#include "ui/UnitMain.h"

#include "common/Debug.h"
#include "ui/BottomControls.h"
#include "ui/CdRipperPage.h"
#include "ui/ConverterPage.h"
#include "ui/FloatingPanels.h"
#include "ui/MainMenus.h"
#include "ui/ProgressView.h"
#include "ui/SecondaryWindowPlacement.h"
#include "ui/UnitMainCd.h"
#include "ui/UnitMainCommands.h"
#include "ui/UnitMainEncoding.h"
#include "ui/FileListBinding.h"
#include "ui/UnitMainPlayer.h"
#include "app/UserPrompt.h"
#include "engine/RunScheduler.h"
#include "ui/UnitMainRun.h"
#include "ui/UnitMainTrim.h"
#include "ui/UnitMainWindows.h"
#include "ui/TagFormsController.h"
#include "ui/UnitFilters.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <utility>
#include <QGridLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
constexpr int DesignClientWidth = 856;
constexpr int DesignClientHeight = 571;
constexpr int MinimumWidth = 700;
constexpr int MinimumHeight = 600;
} // namespace

TMainForm::TMainForm(const MainFormContext &context, QWidget *parent)
    : QMainWindow(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("MainForm"));
    m_menus = new MainMenus(menuBar(), this);
    buildViews();
    buildTrayIcon();
    createControllers();

    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(DesignClientWidth, DesignClientHeight);
    if (const QScreen *screen = QApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    runCreationSteps();
}

TMainForm::~TMainForm()
{
    runDestructionSteps();
    // The panels' widgets are the window's children; the struct holding
    // them is the window's own.
    delete m_panels;
    m_panels = nullptr;
}

QString TMainForm::title() const
{
    return ApplicationTitle();
}

void TMainForm::buildViews()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Views"));
    auto *layout = new QGridLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);

    // Three full-window views on top of each other; exactly one is in front.
    m_views = new QStackedWidget(central);
    m_views->setObjectName(QStringLiteral("ViewStack"));
    MainPanel = buildMainPanel();
    m_progress = new ProgressView(m_views);
    m_ripProgress = new RipProgressView(m_views);
    m_views->addWidget(MainPanel);
    m_views->addWidget(m_progress);
    m_views->addWidget(m_ripProgress);
    m_views->setCurrentWidget(MainPanel);
    layout->addWidget(m_views, 0, 0);

    // The floating panels float over the views, centred.
    m_panels = new FloatingPanels(central);
    setCentralWidget(central);
}

QWidget *TMainForm::buildMainPanel()
{
    auto *panel = new QWidget(m_views);
    panel->setObjectName(QStringLiteral("MainPanel"));
    auto *layout = new QVBoxLayout(panel);

    FunctionPages = new QTabWidget(panel);
    FunctionPages->setObjectName(QStringLiteral("FunctionPages"));
    FunctionPages->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { min-height: 40px; font-weight: bold; }"));
    m_converter = new ConverterPage(FunctionPages);
    m_cdRipper = new CdRipperPage(FunctionPages);
    FunctionPages->insertTab(ConverterTab, m_converter,
                             style()->standardIcon(QStyle::SP_MediaVolume),
                             QStringLiteral("Audio Converter and Extractor"));
    FunctionPages->insertTab(CdRipperTab, m_cdRipper,
                             style()->standardIcon(QStyle::SP_DriveCDIcon),
                             QStringLiteral("CD Ripper"));
    layout->addWidget(FunctionPages, 1);

    m_bottom = new BottomControls(panel);
    layout->addWidget(m_bottom);
    return panel;
}

void TMainForm::buildTrayIcon()
{
    // Without a system tray (as on the offscreen platform) there is no icon;
    // the tray menu still exists and its items still work.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_trayIcon = new QSystemTrayIcon(QApplication::windowIcon(), this);
    m_trayIcon->setObjectName(QStringLiteral("TrayIcon"));
    m_trayIcon->setContextMenu(m_menus->TrayMenu);
}

void TMainForm::createControllers()
{
    m_commands = new MainCommands(*this);
    m_encoding = new EncodingControls(*this);
    m_fileList = new FileListBinding(*this);
    m_player = new PlayerController(*this);
    m_run = new RunController(*this);
    connect(&m_run->scheduler(), &RunScheduler::runStateChanged, this,
            [this](RunScheduler::RunState state) {
                if (state == RunScheduler::RunState::Idle)
                    addPathsHandedOverDuringRun();
            });
    m_cd = new CdRipperController(*this);
    m_toolWindows = new ToolWindowsController(*this);
    new TrimmerController(*this);
    new SecondaryWindowPlacement(this);
    m_tagForms = new TagFormsController(*this);
}

void TMainForm::setFiltersForm(TFiltersForm *filtersForm)
{
    m_filtersForm = filtersForm;
    if (!filtersForm)
        return;
    connect(filtersForm, &TFiltersForm::effectsChanged, this, [this](bool enabled) {
        ShowFiltersButtonState(m_converter->AudioEffectsBtn, enabled);
    });
    ShowFiltersButtonState(m_converter->AudioEffectsBtn, m_effects.enabled);
}

void TMainForm::showMainView()
{
    m_views->setCurrentWidget(MainPanel);
    // The lists of a view that was hidden take their widths now.
    m_commands->FormResize();
}

void TMainForm::showProgressView()
{
    m_views->setCurrentWidget(m_progress);
    // The lists of a view that was hidden take their widths now.
    m_commands->FormResize();
}

void TMainForm::showRipProgressView()
{
    m_views->setCurrentWidget(m_ripProgress);
    // The lists of a view that was hidden take their widths now.
    m_commands->FormResize();
}

void TMainForm::ShowExtraColumns(bool show)
{
    m_converter->setExtraColumnsVisible(show);
}

void TMainForm::ShowToolBarText(bool show)
{
    const Qt::ToolButtonStyle toolStyle =
        show ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly;
    for (QToolButton *b : {m_converter->AddBtn, m_converter->UpBtn, m_converter->DownBtn,
                           m_converter->RemoveBtn, m_converter->RemoveAllBtn, m_converter->InfoBtn,
                           m_converter->TagEditorBtn, m_converter->TrimBtn, m_cdRipper->RefreshBtn,
                           m_cdRipper->CDOptionsBtn})
        b->setToolButtonStyle(toolStyle);
    m_bottom->StartBtn->setText(show ? QStringLiteral("Start") : QString());
    m_bottom->RipBtn->setText(show ? QStringLiteral("Rip") : QString());
}

void TMainForm::SetAlwaysOnTop(bool onTop)
{
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible)
        show();
}

void TMainForm::BringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TMainForm::ReceiveHandedOverPath(const QString &path)
{
    // The list cannot change during a run; what is handed over then waits
    // for its end instead of being lost.
    if (m_run->isConverting())
        m_handedOverDuringRun.append(path);
    else
        addHandedOverPath(path);
    BringToFront();
}

void TMainForm::addHandedOverPath(const QString &path)
{
    m_fileList->AddSource(path);
    const QFileInfo info(path);
    if (info.isFile())
        m_lastFolder = info.absolutePath();
}

void TMainForm::addPathsHandedOverDuringRun()
{
    const QStringList paths = std::exchange(m_handedOverDuringRun, QStringList());
    for (const QString &path : paths)
        addHandedOverPath(path);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    runShownSteps();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Closing during a run asks first; on No the window stays and the run
    // goes on. On Yes the closing steps stop every slot, which also removes
    // the half-written outputs of the stopped jobs.
    if (!m_closingDone && m_run->isConverting()) {
        if (m_ctx.prompt &&
            !m_ctx.prompt->askYesNo(QStringLiteral("Stop"),
                                    QStringLiteral("A conversion is running. Stop it and quit?"),
                                    UserPrompt::Icon::Question)) {
            event->ignore();
            return;
        }
        // A run still being built starts no tool after this.
        m_run->scheduler().RequestBuildCancel();
    }
    if (!m_closingDone) {
        m_closingDone = true;
        runClosingSteps();
    }
    QMainWindow::closeEvent(event);
    if (m_ctx.endApplication)
        m_ctx.endApplication();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    m_commands->FormResize();
}
