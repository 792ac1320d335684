#include "ui/UnitMainEncoding.h"

#include "builders/CodecList.h"
#include "builders/CodecSummary.h"
#include "ui/BottomControls.h"
#include "ui/ConverterPage.h"
#include "ui/UnitCodecSettings.h"
#include "ui/UnitMain.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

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
    connect(b->EditSearch, &QLineEdit::textChanged, this, &EncodingControls::EditSearchChange);
    m_searchBox = b->EditSearch;
    m_searchBox->installEventFilter(this);
    connect(b->PrevCodecBtn, &QPushButton::clicked, this, &EncodingControls::PrevCodecBtnClick);
    connect(b->NextCodecBtn, &QPushButton::clicked, this, &EncodingControls::NextCodecBtnClick);
    connect(b->CodecSettingsBtn, &QPushButton::clicked, this,
            &EncodingControls::CodecSettingsBtnClick);
}

void EncodingControls::setCodecSettingsForm(TCodecSettingsForm *window)
{
    m_codecSettingsForm = window;
    if (window)
        connect(window, &TCodecSettingsForm::closed, this, &EncodingControls::AudioCodecListChange);
}

void EncodingControls::LoadPresets(const QString &programDir)
{
    m_presets = ::LoadPresets(programDir);
    QComboBox *list = m_form.bottom()->ProfilesList;
    const QSignalBlocker blocker(list);
    list->clear();
    for (const TPreset &preset : std::as_const(m_presets))
        list->addItem(preset.name);
}

void EncodingControls::SaveCodecSettings()
{
    if (m_codecSettingsForm)
        m_codecSettingsForm->saveSettings();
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
        b->SummaryLabel->setText(CopyingAudioSummary);
    else if (!copying)
        refreshCodecSummary();
}

void EncodingControls::AudioCodecListChange()
{
    TEncoderType kind = etFFMpegAAC;
    if (KindForCodecIndex(m_form.bottom()->AudioCodecList->currentIndex(), &kind))
        m_currentEncoder = kind;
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
    QComboBox *list = m_form.bottom()->ProfilesList;
    const int index = list->currentIndex();
    if (index < 0 || index >= m_presets.size())
        return;
    const TPreset &preset = m_presets.at(index);
    const int codecIndex = m_codecSettingsForm ? m_codecSettingsForm->applyPreset(preset)
                                               : ApplyPreset(preset, m_codecSettings);
    QComboBox *codecs = m_form.bottom()->AudioCodecList;
    if (codecIndex >= 0 && codecIndex < codecs->count()) {
        const QSignalBlocker blocker(codecs);
        codecs->setCurrentIndex(codecIndex);
    }
    AudioCodecListChange();
    list->setToolTip(preset.name);
}

void EncodingControls::EditSearchChange()
{
    QComboBox *list = m_form.bottom()->ProfilesList;
    const int index =
        m_search.indexFor(m_presets, m_form.bottom()->EditSearch->text(), list->currentIndex());
    if (index < 0 || index >= list->count())
        return;
    {
        const QSignalBlocker blocker(list);
        list->setCurrentIndex(index);
    }
    ProfilesListChange();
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
    if (m_codecSettingsForm)
        m_codecSettingsForm->editCodec(m_form.bottom()->AudioCodecList->currentIndex());
}

bool EncodingControls::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the search box remembers the preset to return to.
    if (watched == m_searchBox && event->type() == QEvent::FocusIn)
        m_search.enter(m_form.bottom()->ProfilesList->currentIndex());
    return QObject::eventFilter(watched, event);
}

void EncodingControls::refreshCodecSummary()
{
    m_form.bottom()->SummaryLabel->setText(CodecSummaryLabel(m_currentEncoder, m_codecSettings));
}
