#pragma once

#include "app/MainSettings.h"
#include "app/StartupSteps.h"
#include "builders/EffectsSettings.h"
#include "ui/MainFormContext.h"

#include <QMainWindow>
#include <QPointer>

class BottomControls;
class CdRipperController;
class CdRipperPage;
class ConverterPage;
class EncodingControls;
class FileListBinding;
class FloatingPanels;
class MainCommands;
class MainMenus;
class PlayerController;
class ProgressView;
class QStackedWidget;
class QSystemTrayIcon;
class QTabWidget;
class RipProgressView;
class RunController;
class TagFormsController;
class TFiltersForm;
class TInfoForm;
class TLogForm;
class TSettingsForm;
class ToolWindowsController;

// The main window. It lays out the three views (each part in its own section
// class), runs the creation, shown, closing and destruction steps of the
// program and moves the stored main-window values to and from the controls.
// The handlers live in one controller per subsystem, which the window owns.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    // Runs the creation steps. A fatal start-up fault is shown through the
    // prompt and recorded: see endRequested().
    explicit TMainForm(const MainFormContext &context, QWidget *parent = nullptr);
    ~TMainForm() override;

    // True when a creation step found a fault that ends the program.
    bool endRequested() const { return m_startup.endRequested; }

    // The stored main-window values to and from the controls
    // (UnitMainSettings.cpp).
    void LoadSettings();
    void SaveSettings();
    MainSettings currentMainSettings() const;
    void applyMainSettings(const MainSettings &settings);

    // A path handed over by a second instance: added now, or when the
    // conversion in progress has ended.
    void ReceiveHandedOverPath(const QString &path);
    // Restores the window from the tray or task bar and brings it to front.
    void BringToFront();

    // Presentation rules that the settings window applies too.
    void ShowExtraColumns(bool show);
    void ShowToolBarText(bool show);
    void SetAlwaysOnTop(bool onTop);

    // The view in front: the main panel, the progress view or the rip view.
    void showMainView();
    void showProgressView();
    void showRipProgressView();

    // The log window, created after the main window.
    void setLogForm(TLogForm *logForm) { m_logForm = logForm; }
    TLogForm *logForm() const { return m_logForm; }
    void setInfoForm(TInfoForm *infoForm) { m_infoForm = infoForm; }
    TInfoForm *infoForm() const { return m_infoForm; }
    // The effects window, created after the main window; it edits effects().
    // The Filters button follows its state from then on.
    void setFiltersForm(TFiltersForm *filtersForm);
    TFiltersForm *filtersForm() const { return m_filtersForm; }
    EffectsSettings &effects() { return m_effects; }
    // The general settings window, a window of its own (no parent) that the
    // main window owns and deletes (UnitMainSettingsWindow.cpp).
    void setSettingsForm(TSettingsForm *settingsForm);
    TSettingsForm *settingsForm() const;
    // Disables the main window and shows the settings window on a page (-1:
    // the page shown last); closing it enables the main window again.
    void OpenSettingsWindow(int page);

    // This window's own folder inside the temporary folder ("window-<pid>",
    // mode 0700), made when first asked for: every scratch file of its runs,
    // probes, CD rips and covers goes there, and it goes whole on closing.
    QString workFolder() const;

    QString lastFolder() const { return m_lastFolder; }
    void setLastFolder(const QString &folder) { m_lastFolder = folder; }
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    const MainFormContext &context() const { return m_ctx; }
    QString title() const;

    // The sections.
    ConverterPage *converter() const { return m_converter; }
    CdRipperPage *cdRipper() const { return m_cdRipper; }
    BottomControls *bottom() const { return m_bottom; }
    ProgressView *progressView() const { return m_progress; }
    RipProgressView *ripProgressView() const { return m_ripProgress; }
    FloatingPanels *floatingPanels() const { return m_panels; }
    MainMenus *menus() const { return m_menus; }
    QTabWidget *functionPages() const { return FunctionPages; }

    // The controllers.
    MainCommands *commands() const { return m_commands; }
    EncodingControls *encoding() const { return m_encoding; }
    FileListBinding *fileList() const { return m_fileList; }
    PlayerController *player() const { return m_player; }
    RunController *run() const { return m_run; }
    CdRipperController *cd() const { return m_cd; }
    ToolWindowsController *toolWindows() const { return m_toolWindows; }
    TagFormsController *tagForms() const { return m_tagForms; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Layout (UnitMain.cpp).
    void buildViews();
    QWidget *buildMainPanel();
    void buildTrayIcon();
    void createControllers();

    // Life cycle (UnitMainLifecycle.cpp).
    void runCreationSteps();
    void applyBrandingToTabs();
    void runShownSteps();
    void runClosingSteps();
    void runDestructionSteps();
    QString tempFolder() const;
    void checkTempFolderPlacement();
    void addHandedOverPath(const QString &path);
    void addPathsHandedOverDuringRun();

    MainFormContext m_ctx;
    StartupStatus m_startup;
    bool m_shownOnce = false;
    bool m_closingDone = false;
    QString m_lastFolder;
    mutable QStringList m_workFolders; // the work folders made, removed on closing
    QStringList m_handedOverDuringRun;
    int m_storedPresetIndex = 0;

    MainMenus *m_menus = nullptr;
    QStackedWidget *m_views = nullptr;
    QWidget *MainPanel = nullptr;
    QTabWidget *FunctionPages = nullptr;
    ConverterPage *m_converter = nullptr;
    CdRipperPage *m_cdRipper = nullptr;
    BottomControls *m_bottom = nullptr;
    ProgressView *m_progress = nullptr;
    RipProgressView *m_ripProgress = nullptr;
    FloatingPanels *m_panels = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    TLogForm *m_logForm = nullptr;
    TInfoForm *m_infoForm = nullptr;
    TFiltersForm *m_filtersForm = nullptr;
    QPointer<TSettingsForm> m_settingsForm;
    EffectsSettings m_effects;

    MainCommands *m_commands = nullptr;
    EncodingControls *m_encoding = nullptr;
    FileListBinding *m_fileList = nullptr;
    PlayerController *m_player = nullptr;
    RunController *m_run = nullptr;
    CdRipperController *m_cd = nullptr;
    ToolWindowsController *m_toolWindows = nullptr;
    TagFormsController *m_tagForms = nullptr;
};

// Tab indexes of FunctionPages.
enum FunctionPage { ConverterTab = 0, CdRipperTab = 1 };
