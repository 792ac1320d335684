#include "ui/UnitMainWindows.h"

#include "app/UpdateCheck.h"
#include "intake/FileListModel.h"
#include "ui/ConverterPage.h"
#include "ui/FileListBinding.h"
#include "ui/LogForm.h"
#include "ui/MainMenus.h"
#include "ui/SecondaryWindowPlacement.h"
#include "ui/UiFont.h"
#include "ui/UnitAbout.h"
#include "ui/UnitInfo.h"
#include "ui/UnitMain.h"
#include "ui/UnitUpdater.h"

#include <QAction>
#include <QToolButton>

ToolWindowsController::ToolWindowsController(TMainForm &form) : QObject(&form), m_form(form)
{
    connectSignals();
}

void ToolWindowsController::connectSignals()
{
    ConverterPage *c = m_form.converter();
    MainMenus *m = m_form.menus();
    connect(c->InfoBtn, &QToolButton::clicked, this, &ToolWindowsController::InfoBtnClick);
    connect(m->Info1, &QAction::triggered, this, &ToolWindowsController::InfoBtnClick);
    connect(m->Info3, &QAction::triggered, this, &ToolWindowsController::InfoBtnClick);
    connect(m->CheckUpdate1, &QAction::triggered, this, &ToolWindowsController::CheckUpdateClick);
    connect(m->CreateLogZip1, &QAction::triggered, this, &ToolWindowsController::CreateLogZipClick);
    connect(m->Components1, &QAction::triggered, this, &ToolWindowsController::ComponentsClick);
    connect(m->About1, &QAction::triggered, this, &ToolWindowsController::AboutClick);
}

// The information window for the selected entry; nothing without one.
void ToolWindowsController::InfoBtnClick()
{
    TInfoForm *info = m_form.infoForm();
    const int row = m_form.fileList()->focusedRow();
    if (!info || row < 0)
        return;
    // A copy: the probe runs the event loop, and the list may change under
    // it (a hand-over, a sort) and move or free the entry.
    const FileListEntry entry = m_form.fileList()->model().item(row).Entry;
    info->showFor(entry.SourceFile, entry.Tags);
}

TUpdaterForm *ToolWindowsController::updaterForm() const
{
    return m_updater.data();
}

TComponentsForm *ToolWindowsController::componentsForm() const
{
    return m_components.data();
}

void ToolWindowsController::showOwnWindow(QWidget *window)
{
    m_form.setEnabled(false);
    window->show();
    window->raise();
    window->activateWindow();
}

void ToolWindowsController::CheckUpdateClick()
{
    const MainFormContext &ctx = m_form.context();
    if (!ctx.prompt || !ctx.desktop)
        return;
    if (!m_updater) {
        // No parent: a disabled main window would disable it too.
        m_updater = new TUpdaterForm(ctx.branding, *ctx.prompt, *ctx.desktop);
        SecondaryWindowPlacement::own(m_updater);
        TUpdaterForm *updater = m_updater;
        connect(&m_form, &QObject::destroyed, updater, [updater] { delete updater; });
        connect(updater, &TUpdaterForm::closed, &m_form, [this] { m_form.setEnabled(true); });
    }
    showOwnWindow(m_updater);
}

void ToolWindowsController::ComponentsClick()
{
    if (!m_components) {
        m_components = new TComponentsForm(m_form.context().folders.programDir);
        SecondaryWindowPlacement::own(m_components);
        TComponentsForm *components = m_components;
        connect(&m_form, &QObject::destroyed, components, [components] { delete components; });
        connect(components, &TComponentsForm::closed, &m_form,
                [this] { m_form.setEnabled(true); });
    }
    showOwnWindow(m_components);
}

void ToolWindowsController::StartUpdateCheck()
{
    const MainFormContext &ctx = m_form.context();
    // A placeholder host (a build without its own web site) is not asked.
    if (!ctx.prompt || !ctx.desktop || !NamesRealUpdateHost(ctx.branding.helpHomePageLink))
        return;
    if (!m_startupCheck)
        m_startupCheck = new StartupUpdateCheck(ctx.branding, *ctx.prompt, *ctx.desktop, this);
    m_startupCheck->start();
}

// The about box, created on first use and reused.
void ToolWindowsController::AboutClick()
{
    auto *about = m_form.findChild<TAboutForm *>();
    if (!about) {
        about = new TAboutForm(m_form.context().branding, &m_form);
        ApplyUiFont(about, UiFontFace());
    }
    about->showWindow();
}

void ToolWindowsController::CreateLogZipClick()
{
    if (TLogForm *logForm = m_form.logForm())
        logForm->CreateLogBundleFromFiles();
}
