#pragma once

#include "builders/CodecSettings.h"
#include "builders/CustomOptions.h"
#include "builders/UnitPresets.h"
#include "common/UnitCommonTypes.h"

#include <QObject>
#include <QVector>

class TCodecSettingsForm;
class TMainForm;

// The choosers of what a run produces: the processing method, "Convert to:"
// with its preset and codec pages, the preset search, the codec arrows and
// "Codec Options". It keeps the encoder kind the codec list selects, the
// preset list, and the codec settings and custom options that the codec
// settings window edits and the builders read.
class EncodingControls : public QObject
{
    Q_OBJECT
public:
    explicit EncodingControls(TMainForm &form);

    TEncoderType currentEncoder() const { return m_currentEncoder; }
    void setCurrentEncoder(TEncoderType kind) { m_currentEncoder = kind; }

    CodecSettings &codecSettings() { return m_codecSettings; }
    CustomOptions &customOptions() { return m_customOptions; }
    const QVector<TPreset> &presets() const { return m_presets; }

    // The codec settings window, created after the main window.
    void setCodecSettingsForm(TCodecSettingsForm *window);
    TCodecSettingsForm *codecSettingsForm() const { return m_codecSettingsForm; }

    // Reads the presets of the program folder into the preset list (without
    // applying one).
    void LoadPresets(const QString &programDir);
    // Writes the codec settings and custom options (closing the program).
    void SaveCodecSettings();

public Q_SLOTS:
    void AudioMethodListChange();
    void AudioCodecListChange();
    void ModeSelectionListChange();
    void ProfilesListChange();
    void EditSearchChange();
    void PrevCodecBtnClick();
    void NextCodecBtnClick();
    void CodecSettingsBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectSignals();
    // Refreshes the codec summary under the choosers.
    void refreshCodecSummary();

    TMainForm &m_form;
    // The watched search box, held here: its events still come while the
    // form is being destroyed, when the form's own members are no longer called.
    QObject *m_searchBox = nullptr;
    TEncoderType m_currentEncoder = etFFMpegAAC;
    CodecSettings m_codecSettings;
    CustomOptions m_customOptions;
    QVector<TPreset> m_presets;
    PresetSearch m_search;
    TCodecSettingsForm *m_codecSettingsForm = nullptr;
};
