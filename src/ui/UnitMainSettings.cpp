// The main window's stored values: LoadSettings moves them from settings.ini
// into the controls and then fires the handlers whose controls follow them;
// SaveSettings writes them back from the controls.
#include "ui/UnitMain.h"

#include "ui/BottomControls.h"
#include "ui/ConverterPage.h"
#include "ui/ProgressView.h"
#include "ui/UnitMainCommands.h"
#include "ui/UnitMainEncoding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>

namespace {
// Selects an item without firing the list's change handler; an index outside
// the list leaves the selection as it is.
void selectQuietly(QComboBox *list, int index)
{
    if (index < 0 || index >= list->count())
        return;
    const QSignalBlocker blocker(list);
    list->setCurrentIndex(index);
}
} // namespace

void TMainForm::LoadSettings()
{
    applyMainSettings(LoadMainSettings(m_ctx.folders.settingsFile()));
}

void TMainForm::SaveSettings()
{
    SaveMainSettings(m_ctx.folders.settingsFile(), currentMainSettings());
}

void TMainForm::applyMainSettings(const MainSettings &s)
{
    m_bottom->DirectoryEdit->setText(s.outputFolder);
    selectQuietly(m_bottom->AudioCodecList, s.codecIndex);
    selectQuietly(m_converter->AudioMethodList, s.audioMethod);
    {
        const QSignalBlocker blocker(m_bottom->SameAsSourceBtn);
        m_bottom->SameAsSourceBtn->setChecked(s.sameAsSource);
    }
    m_lastFolder = s.lastFolder;
    selectQuietly(m_progress->PostEncodeList, s.postEncodeAction);
    m_converter->VolumeBar->setValue(s.volume);
    m_storedPresetIndex = s.presetIndex;
    selectQuietly(m_bottom->ProfilesList, s.presetIndex);
    selectQuietly(m_bottom->ModeSelectionList, s.encodeModePage);
    m_bottom->EncodeModePages->setCurrentIndex(m_bottom->ModeSelectionList->currentIndex());
    SetAlwaysOnTop(s.alwaysOnTop);
    ShowExtraColumns(s.showExtraColumns);

    // Whatever was read, the dependent controls follow.
    m_commands->SameAsSourceBtnClick();
    m_encoding->AudioCodecListChange();
    // On the presets page the preset shown is the one a run uses: its codec
    // and values are applied, so the codec list, the summary line and Start
    // agree with it from the first start on (a stored codec index alone
    // would leave another codec in force behind the preset's name).
    if (m_bottom->EncodeModePages->currentIndex() == PresetsPage)
        m_encoding->ProfilesListChange();
    m_encoding->AudioMethodListChange();
}

MainSettings TMainForm::currentMainSettings() const
{
    MainSettings s;
    s.outputFolder = m_bottom->DirectoryEdit->text();
    s.codecIndex = m_bottom->AudioCodecList->currentIndex();
    s.audioMethod = m_converter->AudioMethodList->currentIndex();
    s.sameAsSource = m_bottom->SameAsSourceBtn->isChecked();
    s.lastFolder = m_lastFolder;
    s.postEncodeAction = m_progress->PostEncodeList->currentIndex();
    s.volume = m_converter->VolumeBar->value();
    // Before the presets are loaded the list is empty; the stored choice stays.
    s.presetIndex = m_bottom->ProfilesList->count() > 0 ? m_bottom->ProfilesList->currentIndex()
                                                        : m_storedPresetIndex;
    s.encodeModePage = m_bottom->EncodeModePages->currentIndex();
    return s;
}
