#include "ui/UnitMainEncoding.h"

#include "ui/BottomControls.h"
#include "ui/CodecList.h"
#include "ui/ConverterPage.h"
#include "ui/UnitMain.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

namespace {
const QString DesignSummaryText = QStringLiteral("Codec info");
const QString CopyingSummaryText = QStringLiteral("Copying audio");
} // namespace

EncodingControls::EncodingControls(TMainForm &form) : QObject(&form), m_form(form)
{
    connectSignals();
}

void EncodingControls::connectSignals()
{
    BottomControls *b = m_form.bottom();
    connect(m_form.converter()->AudioMethodList, &QComboBox::currentIndexChanged, this,
            &EncodingControls::AudioMethodListChange);
    connect(b->AudioCodecList, &QComboBox::currentIndexChanged, this,
            &EncodingControls::AudioCodecListChange);
    connect(b->ModeSelectionList, &QComboBox::currentIndexChanged, this,
            &EncodingControls::ModeSelectionListChange);
    connect(b->ProfilesList, &QComboBox::currentIndexChanged, this,
            &EncodingControls::ProfilesListChange);
    connect(b->PrevCodecBtn, &QPushButton::clicked, this, &EncodingControls::PrevCodecBtnClick);
    connect(b->NextCodecBtn, &QPushButton::clicked, this, &EncodingControls::NextCodecBtnClick);
    connect(b->CodecSettingsBtn, &QPushButton::clicked, this,
            &EncodingControls::CodecSettingsBtnClick);
}

void EncodingControls::AudioMethodListChange()
{
    BottomControls *b = m_form.bottom();
    const bool copying = m_form.converter()->AudioMethodList->currentIndex() == MethodCopy;
    for (QWidget *w : std::initializer_list<QWidget *>{
             b->CodecSettingsBtn, b->AudioCodecList, b->PrevCodecBtn, b->NextCodecBtn,
             m_form.converter()->AudioEffectsBtn, b->SummaryLabel, b->ProfilesList})
        w->setEnabled(!copying);
    if (copying && m_form.functionPages()->currentIndex() == ConverterTab)
        b->SummaryLabel->setText(CopyingSummaryText);
    else if (!copying)
        refreshCodecSummary();
}

void EncodingControls::AudioCodecListChange()
{
    const int index = m_form.bottom()->AudioCodecList->currentIndex();
    if (index >= 0 && index < CodecCount)
        m_currentEncoder = EncoderTypeOfCodecIndex(index);
    refreshCodecSummary();
}

void EncodingControls::ModeSelectionListChange()
{
    BottomControls *b = m_form.bottom();
    b->EncodeModePages->setCurrentIndex(b->ModeSelectionList->currentIndex());
    if (b->EncodeModePages->currentIndex() == CodecsPage)
        AudioCodecListChange();
    else
        ProfilesListChange();
}

void EncodingControls::ProfilesListChange()
{
    // Applies the chosen preset once presets are part of the program.
}

void EncodingControls::PrevCodecBtnClick()
{
    QComboBox *list = m_form.bottom()->AudioCodecList;
    if (list->currentIndex() > 0)
        list->setCurrentIndex(list->currentIndex() - 1);
}

void EncodingControls::NextCodecBtnClick()
{
    QComboBox *list = m_form.bottom()->AudioCodecList;
    if (list->currentIndex() < list->count() - 1)
        list->setCurrentIndex(list->currentIndex() + 1);
}

void EncodingControls::CodecSettingsBtnClick()
{
    // Opens the codec settings window once it is part of the program.
}

void EncodingControls::refreshCodecSummary()
{
    // The one-line codec summary comes with the encoder command lines; until
    // then the label shows its design text.
    m_form.bottom()->SummaryLabel->setText(DesignSummaryText);
}
