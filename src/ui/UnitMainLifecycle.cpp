// The creation, shown, closing and destruction steps of the main window, in
// the order the program runs them. Steps whose subsystem is not part of the
// window itself are run by that subsystem's controller.
#include "ui/UnitMain.h"

#include "app/GeneralSettings.h"
#include "app/LogFiles.h"
#include "app/TempFolderGuard.h"
#include "app/ToolTable.h"
#include "app/UserPrompt.h"
#include "common/Debug.h"
#include "engine/RunJournal.h"
#include "engine/RunScheduler.h"
#include "engine/TempFolderCleaner.h"
#include "intake/MediaInfoLibrary.h"
#include "ui/BottomControls.h"
#include "ui/CodecAvailabilityMarks.h"
#include "ui/CdRipperPage.h"
#include "ui/FileListBinding.h"
#include "ui/MainMenus.h"
#include "ui/UiFont.h"
#include "ui/UnitMainCd.h"
#include "ui/UnitMainEncoding.h"
#include "ui/UnitMainPlayer.h"
#include "ui/UnitMainRun.h"
#include "ui/UnitMainWindows.h"
#include "ui/UnitSettings.h"
#include "ui/UnitFilters.h"
#include "ui/WindowPlacement.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>

#include <unistd.h>


void TMainForm::runCreationSteps()
{
    // Caption, branding and the two function tabs.
    setWindowTitle(title());
    applyBrandingToTabs();
    // The tray item's design caption "Open %s" takes the title.
    m_menus->menuTrayOpen->setText(
        m_menus->menuTrayOpen->text().replace(QStringLiteral("%s"), title()));
    ApplyUiFont(this, UiFontFace());

    // The tool table: one message per missing tool; the end of the program
    // is requested and the remaining steps still run.
    const ToolTable tools = ToolTable::resolve(m_ctx.folders.programDir, m_ctx.toolSearchPath);
    SetTools(tools);
    CheckToolsAtStart(tools, *m_ctx.prompt, m_startup);
    MarkCodecAvailability(m_bottom->AudioCodecList, tools, m_ctx.folders.programDir);

    const QString mediaInfoError = LoadMediaInfoLibrary();
    if (!mediaInfoError.isEmpty()) {
        m_ctx.prompt->message(QStringLiteral("Fatal Error"), mediaInfoError,
                              UserPrompt::Icon::Error);
        m_startup.endRequested = true;
    }

    DeleteSelfUpdate(m_ctx.folders.programDir, *m_ctx.prompt);

    m_ctx.folders.createSettingsDir();
    WindowPlacement::restore(this, m_ctx.folders.placementFile());

    // Controls that wait for later choices.
    m_encoding->setCurrentEncoder(etFFMpegAAC);
    m_cd->FillDriveList();
    m_player->resetPosition();
    m_bottom->ProfilesList->setToolTip(m_bottom->ProfilesList->currentText());

    // Once the event loop runs, the companion start program opens when present.
    QTimer::singleShot(0, this, [this] {
        if (m_ctx.desktop)
            OpenSideStart(m_ctx.folders.programDir, *m_ctx.desktop);
    });
}

void TMainForm::applyBrandingToTabs()
{
    const Branding &b = m_ctx.branding;
    // An empty caption keeps the tab's own caption: a tab without a caption
    // could not be told apart.
    if (!b.tab1Caption.isEmpty())
        FunctionPages->setTabText(ConverterTab, b.tab1Caption);
    if (!b.tab2Caption.isEmpty())
        FunctionPages->setTabText(CdRipperTab, b.tab2Caption);
    FunctionPages->setTabVisible(ConverterTab, b.tab1Visible);
    FunctionPages->setTabVisible(CdRipperTab, b.tab2Visible);
}

void TMainForm::runShownSteps()
{
    DebugMessage(QStringLiteral("debug test message."));
    DebugMessage(QStringLiteral("Portable: ") + QStringLiteral("False"));

    KeepPreviousLogs(m_ctx.folders.logDir);
    m_encoding->LoadPresets(m_ctx.folders.programDir);
    LoadSettings();
    checkTempFolderPlacement();
    if (m_ctx.log)
        PrepareTempFolder(tempFolder(), *m_ctx.log);
    // A run killed with the program left its partial outputs in the output
    // folders; its journal names them. Work folders of processes that are
    // gone go whole; of the rest of the temporary folder only the
    // program's GUID-named files go.
    RemoveLeftoverRuns(tempFolder(), m_ctx.log);
    CleanTempFolder(tempFolder(), m_ctx.folders.programDir, true, m_ctx.log);
    workFolder();
    if (m_ctx.general && m_ctx.general->checkUpdates)
        m_toolWindows->StartUpdateCheck();

    for (const QString &path : std::as_const(m_ctx.commandLinePaths)) {
        m_fileList->AddSource(path);
        const QFileInfo info(path);
        if (info.isFile())
            m_lastFolder = info.absolutePath();
    }

    const QPixmap cover(m_ctx.folders.programDir + QStringLiteral("/cd.png"));
    if (!cover.isNull())
        m_cdRipper->CoverImg->setPixmap(cover.scaled(m_cdRipper->CoverImg->size(),
                                                     Qt::KeepAspectRatio, Qt::SmoothTransformation));

    raise();
    activateWindow();
    for (const QString &warning : std::as_const(m_ctx.startupWarnings))
        m_ctx.prompt->message(QStringLiteral("Warning"), warning, UserPrompt::Icon::Warning);
    if (WarnIfTempFolderMissing(tempFolder(), *m_ctx.prompt))
        OpenSettingsWindow(0);
}

QString TMainForm::tempFolder() const
{
    return m_ctx.general ? m_ctx.general->tempFolder : m_ctx.folders.defaultTempDir;
}

// A temporary folder that is, holds or lies inside the output folder or
// the folder of a file named on the command line gives way to the default
// one before anything there is cleaned (the settings window has already
// checked the program, settings and home folders when it read the file).
void TMainForm::checkTempFolderPlacement()
{
    if (!m_ctx.general)
        return;
    const MainSettings main = currentMainSettings();
    const QString fallback = TempFolderFallback(
        tempFolder(),
        TempFolderSurroundings::forRun(m_ctx.folders.programDir, m_ctx.folders.settingsDir,
                                       main.sameAsSource ? QString() : main.outputFolder,
                                       m_ctx.commandLinePaths),
        m_ctx.folders.defaultTempDir);
    if (fallback.isEmpty())
        return;
    m_ctx.general->tempFolder = m_ctx.folders.defaultTempDir;
    m_ctx.prompt->message(QStringLiteral("Warning"), fallback, UserPrompt::Icon::Warning);
}

QString TMainForm::workFolder() const
{
    const QString temp = tempFolder();
    const QString name = WindowWorkFolderName(::getpid());
    // The folder follows the setting: another temporary folder gets a work
    // folder of its own; every one made goes on closing.
    const QString wanted = WorkFolderPath(temp, name);
    if (m_workFolders.contains(wanted) && IsWorkFolder(wanted))
        return wanted;
    if (!temp.isEmpty() && TempFolderOwnershipRefusal(temp).isEmpty()) {
        if (m_ctx.log && !QFileInfo(temp).isDir())
            PrepareTempFolder(temp, *m_ctx.log);
        const QString made = MakeWorkFolder(temp, name);
        if (!made.isEmpty() && !m_workFolders.contains(made))
            m_workFolders.append(made);
    }
    // A folder that could not be made is not there: nothing is written into
    // it, and Start says why the temporary folder cannot be used.
    return wanted;
}

void TMainForm::runClosingSteps()
{
    m_encoding->SaveCodecSettings();
    m_run->scheduler().StopSlots();
    // An open effects window saves its values as it closes.
    if (m_filtersForm && m_filtersForm->isVisible())
        m_filtersForm->close();
    if (m_settingsForm && m_settingsForm->isVisible())
        m_settingsForm->close();
    SaveSettings();
    // The work folders go whole, the CD ripper's files and cover with them.
    for (const QString &folder : std::as_const(m_workFolders))
        RemoveWorkFolder(folder, m_ctx.folders.programDir, m_ctx.log);
    m_workFolders.clear();
}

void TMainForm::runDestructionSteps()
{
    if (m_shownOnce)
        WindowPlacement::save(this, m_ctx.folders.placementFile());
}
