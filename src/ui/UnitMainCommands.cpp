#include "ui/UnitMainCommands.h"
#include "ui/UnitSettings.h"

#include "app/GeneralSettings.h"
#include "app/PlatformActions.h"
#include "app/ToolTable.h"
#include "app/UnitLog.h"
#include "app/UserPrompt.h"
#include "engine/RunScheduler.h"
#include "ui/LogForm.h"
#include "ui/BottomControls.h"
#include "ui/CdRipperPage.h"
#include "ui/ConverterPage.h"
#include "ui/FloatingPanels.h"
#include "ui/MainMenus.h"
#include "ui/ProgressView.h"
#include "ui/NumberBoxFilter.h"
#include "ui/UnitMain.h"
#include "ui/UnitMainEncoding.h"
#include "ui/UnitMainRun.h"
#include "ui/UnitFilters.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

const char NeroAacDownloadPage[] = "https://www.nero.com/eng/company/about-nero/nero-aac-codec.php";

namespace {
bool isExistingFolder(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}
} // namespace

MainCommands::MainCommands(TMainForm &form) : QObject(&form), m_form(form)
{
    connectSignals();
}

void MainCommands::connectSignals()
{
    ConverterPage *c = m_form.converter();
    BottomControls *b = m_form.bottom();
    MainMenus *m = m_form.menus();
    connect(c->AddBtn, &QToolButton::clicked, this, &MainCommands::AddBtnClick);
    connect(c->TagEditorBtn, &QToolButton::clicked, this, &MainCommands::TagEditorBtnClick);
    connect(c->AudioEffectsBtn, &QToolButton::clicked, this, &MainCommands::AudioEffectsBtnClick);
    connect(m->G1, &QAction::triggered, this, &MainCommands::G1Click);
    connect(m->LogsOutput1, &QAction::triggered, this, &MainCommands::LogsOutput1Click);
    connect(m->SelectAll1, &QAction::triggered, this, &MainCommands::SelectAll1Click);
    connect(m->SelectAll3, &QAction::triggered, this, &MainCommands::SelectAll1Click);
    connect(m->Exit1, &QAction::triggered, this, &MainCommands::Exit1Click);
    connect(m->E1, &QAction::triggered, this, &MainCommands::E1Click);
    connect(m->Homepage1, &QAction::triggered, this, &MainCommands::Homepage1Click);
    connect(m->Morefreetools1, &QAction::triggered, this, &MainCommands::Morefreetools1Click);
    connect(m->Contacttechnicalsupport1, &QAction::triggered, this,
            &MainCommands::Contacttechnicalsupport1Click);
    connect(m->SeeLogtxt1, &QAction::triggered, this, &MainCommands::SeeLogtxt1Click);
    connect(m->DownloadNeroAACTools1, &QAction::triggered, this,
            &MainCommands::DownloadNeroAACTools1Click);
    connect(b->SelectDirBtn, &QPushButton::clicked, this, &MainCommands::SelectDirBtnClick);
    connect(b->OutputBtn, &QToolButton::clicked, this, &MainCommands::OutputBtnClick);
    connect(m_form.progressView()->OpenOut2Btn, &QToolButton::clicked, this,
            &MainCommands::OutputBtnClick);
    connect(b->SameAsSourceBtn, &QCheckBox::clicked, this, &MainCommands::SameAsSourceBtnClick);
    connect(m_form.progressView()->PostEncodeList, &QComboBox::currentIndexChanged, this,
            &MainCommands::PostEncodeListChange);
    connect(m_form.functionPages(), &QTabWidget::currentChanged, this,
            &MainCommands::FunctionPagesChange);
    m_summaryLabel = b->SummaryLabel;
    m_summaryLabel->installEventFilter(this);
}

void MainCommands::dropDown(QWidget *button, QMenu *menu)
{
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void MainCommands::AddBtnClick()
{
    dropDown(m_form.converter()->AddBtn, m_form.menus()->AddMenu);
}

void MainCommands::TagEditorBtnClick()
{
    dropDown(m_form.converter()->TagEditorBtn, m_form.menus()->TagEditMenu);
}

void MainCommands::AudioEffectsBtnClick()
{
    if (TFiltersForm *filters = m_form.filtersForm())
        filters->showWindow();
}

void MainCommands::G1Click()
{
    m_form.OpenSettingsWindow(-1);
}

void MainCommands::EncodingSettingsBtnClick()
{
    m_form.OpenSettingsWindow(TSettingsForm::EncodingPage);
}

void MainCommands::LogsOutput1Click()
{
    if (TLogForm *logForm = m_form.logForm()) {
        logForm->show();
        logForm->raise();
        logForm->activateWindow();
    }
}

void MainCommands::SelectAll1Click()
{
    m_form.converter()->FileList->selectAll();
}

void MainCommands::Exit1Click()
{
    // Ends at once: no closing steps (nothing is saved), only destruction.
    if (m_form.context().endApplication)
        m_form.context().endApplication();
}

void MainCommands::E1Click()
{
    if (m_form.context().prompt->askYesNo(
            QStringLiteral("Warning"),
            QStringLiteral("Are you sure you want to exit ") + m_form.title(),
            UserPrompt::Icon::Warning))
        m_form.close();
}

void MainCommands::openLink(const QString &link)
{
    if (link.isEmpty() || !m_form.context().desktop)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_form.context().desktop->openUrl(QUrl(link));
    QApplication::restoreOverrideCursor();
}

void MainCommands::Homepage1Click()
{
    openLink(m_form.context().branding.helpHomePageLink);
}

void MainCommands::Morefreetools1Click()
{
    openLink(m_form.context().branding.helpMoreFreeToolsLink);
}

void MainCommands::Contacttechnicalsupport1Click()
{
    openLink(m_form.context().branding.helpSupportLink);
}

void MainCommands::SeeLogtxt1Click()
{
    if (m_form.context().desktop)
        OpenLogFolder(*m_form.context().desktop, m_form.context().folders.logDir);
}

void MainCommands::DownloadNeroAACTools1Click()
{
    const QString encoder = ToolSpecFor(ToolRole::NeroAacEncoder).pathCommand;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    m_form.context().prompt->message(QStringLiteral("Info"),
                                     QStringLiteral("You must copy ") + encoder +
                                         QStringLiteral(" next to ") + program +
                                         QStringLiteral(" to get it working."),
                                     UserPrompt::Icon::Information);
    if (m_form.context().desktop)
        m_form.context().desktop->openUrl(QUrl(QString::fromLatin1(NeroAacDownloadPage)));
}

void MainCommands::SelectDirBtnClick()
{
    if (!m_form.context().chooseFolder)
        return;
    QLineEdit *edit = m_form.bottom()->DirectoryEdit;
    const QString start = isExistingFolder(edit->text()) ? edit->text() : QString();
    const QString chosen = m_form.context().chooseFolder(&m_form, start);
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

void MainCommands::OutputBtnClick()
{
    const QString folder = m_form.bottom()->DirectoryEdit->text();
    if (!isExistingFolder(folder)) {
        m_form.context().prompt->message(
            QStringLiteral("Error"),
            QStringLiteral("Cannot open output folder because it does not exist!"),
            UserPrompt::Icon::Error);
        return;
    }
    if (m_form.context().desktop)
        m_form.context().desktop->openFolder(folder);
}

void MainCommands::SameAsSourceBtnClick()
{
    BottomControls *b = m_form.bottom();
    b->DirectoryEdit->setEnabled(!b->SameAsSourceBtn->isChecked());
}

void MainCommands::PostEncodeListChange()
{
    // The settings window's post-encode list shows the same item; a running
    // conversion takes the new action at its end.
    const int index = m_form.progressView()->PostEncodeList->currentIndex();
    if (GeneralSettings *general = m_form.context().general)
        general->postEncodeAction = index;
    if (index >= 0 && m_form.run())
        m_form.run()->scheduler().setPostAction(PostEncodeAction(index));
}

void MainCommands::MainSummarListDblClick()
{
    if (m_form.converter()->AudioMethodList->currentIndex() == MethodEncode)
        m_form.encoding()->CodecSettingsBtnClick();
}

void MainCommands::AftenBitrateEditMouseLeave(QObject *numberBox)
{
    NumberBoxFilter::fillIfEmpty(numberBox);
}

void MainCommands::FunctionPagesChange()
{
    BottomControls *b = m_form.bottom();
    if (m_form.functionPages()->currentIndex() == ConverterTab) {
        m_form.encoding()->AudioMethodListChange();
        b->StartBtn->show();
        b->StartBtn->raise();
        b->RipBtn->hide();
        FormResize();
        return;
    }
    for (QWidget *w : std::initializer_list<QWidget *>{b->CodecSettingsBtn, b->AudioCodecList,
                                                       b->ProfilesList, b->PrevCodecBtn,
                                                       b->NextCodecBtn, b->SummaryLabel})
        w->setEnabled(true);
    m_form.encoding()->AudioCodecListChange();
    m_form.converter()->AudioEffectsBtn->setEnabled(false);
    b->RipBtn->show();
    b->RipBtn->raise();
    b->StartBtn->hide();
    FormResize(); // the track list was hidden until now
}

void MainCommands::FormResize()
{
    m_form.progressView()->fitColumns();
    m_form.cdRipper()->fitColumns();
    m_form.ripProgressView()->fitColumns();
    m_form.floatingPanels()->centreAll();
}

bool MainCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_summaryLabel && event->type() == QEvent::MouseButtonDblClick)
        MainSummarListDblClick();
    return QObject::eventFilter(watched, event);
}
