// The main window's side of the general settings window: opening it on a
// page with the main window disabled, and following its values.
#include "ui/UnitMain.h"

#include "app/GeneralSettings.h"
#include "ui/BottomControls.h"
#include "ui/ConverterPage.h"
#include "ui/MainMenus.h"
#include "ui/ProgressView.h"
#include "ui/SecondaryWindowPlacement.h"
#include "ui/UnitCodecSettings.h"
#include "ui/UnitMainCommands.h"
#include "ui/UnitMainEncoding.h"
#include "ui/UnitMainRun.h"
#include "ui/UnitSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace
{
// "Don't use trimming" disables the trimmer's commands while ticked; unticked
// gives them back.
void applyTrimming(TMainForm &form, bool dontUseTrimming)
{
    QObject *trimmers[] = {form.converter()->TrimBtn, form.menus()->Trim1};
    for (QObject *trimmer : trimmers) {
        const bool enabled = !dontUseTrimming;
        if (auto *button = qobject_cast<QWidget *>(trimmer))
            button->setEnabled(enabled);
        else if (auto *action = qobject_cast<QAction *>(trimmer))
            action->setEnabled(enabled);
    }
}
} // namespace

TSettingsForm *TMainForm::settingsForm() const
{
    return m_settingsForm.data();
}

void TMainForm::setSettingsForm(TSettingsForm *form)
{
    m_settingsForm = form;
    if (!form)
        return;
    // The window has no parent (a disabled parent would disable it too): it
    // goes with the main window.
    connect(this, &QObject::destroyed, form, [form] { delete form; });
    SecondaryWindowPlacement::own(form);
    form->setOutputFolderSource([this] {
        return m_bottom->SameAsSourceBtn->isChecked() ? QString() : m_bottom->DirectoryEdit->text();
    });
    connect(form, &TSettingsForm::closed, this, [this] {
        setEnabled(true);
        m_run->applyAlwaysOnTop(m_settingsForm && m_settingsForm->settings().alwaysOnTop);
        raise();
        activateWindow();
    });
    connect(form, &TSettingsForm::postEncodeActionChanged, this, [this](int index) {
        m_progress->PostEncodeList->setCurrentIndex(index);
    });
    connect(form, &TSettingsForm::extraColumnsChanged, this, &TMainForm::ShowExtraColumns);
    connect(form, &TSettingsForm::toolbarTextChanged, this, &TMainForm::ShowToolBarText);
    connect(form, &TSettingsForm::trimmingChanged, this,
            [this](bool dontTrim) { applyTrimming(*this, dontTrim); });
    if (TCodecSettingsForm *codec = m_encoding->codecSettingsForm()) {
        connect(codec, &TCodecSettingsForm::encodingSettingsRequested, this, [this, codec] {
            codec->close();
            m_commands->EncodingSettingsBtnClick();
        });
    }
    // The rules of the loaded values that reach into the main window.
    ShowToolBarText(form->settings().toolbarText);
    applyTrimming(*this, form->settings().dontUseTrimming);
}

void TMainForm::OpenSettingsWindow(int page)
{
    if (!m_settingsForm)
        return;
    setEnabled(false);
    m_settingsForm->showPage(page);
}
