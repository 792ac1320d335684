#pragma once

#include "common/UnitCommonTypes.h"

#include <QObject>

class TMainForm;

// The choosers of what a run produces: the processing method, "Convert to:"
// with its preset and codec pages, the codec arrows and "Codec Options". It
// keeps the encoder kind the codec list selects.
class EncodingControls : public QObject
{
    Q_OBJECT
public:
    explicit EncodingControls(TMainForm &form);

    TEncoderType currentEncoder() const { return m_currentEncoder; }
    void setCurrentEncoder(TEncoderType kind) { m_currentEncoder = kind; }

public Q_SLOTS:
    void AudioMethodListChange();
    void AudioCodecListChange();
    void ModeSelectionListChange();
    void ProfilesListChange();
    void PrevCodecBtnClick();
    void NextCodecBtnClick();
    void CodecSettingsBtnClick();

private:
    void connectSignals();
    // Refreshes the codec summary under the choosers.
    void refreshCodecSummary();

    TMainForm &m_form;
    TEncoderType m_currentEncoder = etFFMpegAAC;
};
