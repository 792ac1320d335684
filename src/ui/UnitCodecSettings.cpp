#include "ui/UnitCodecSettings.h"

#include "ui/NumberBoxFilter.h"

#include "app/PlatformActions.h"
#include "app/ToolTable.h"
#include "builders/CodecList.h"
#include "builders/CodecSettings.h"
#include "builders/CustomOptions.h"
#include "builders/UnitPresets.h"
#include "common/Debug.h"
#include "ui/UnitCodecSettingsControls.h"
#include "ui/UnitCodecSettingsPages.h"
#include "ui/SecondaryWindowPlacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace L = CodecLists;
using C = CodecSettings;

QString FhgReadmePath(const QString &programDir)
{
    const QString toolFolder = QFileInfo(ToolSpecFor(ToolRole::FhgAacEncoder).relativePath).path();
    return programDir + QLatin1Char('/') + toolFolder + QStringLiteral("/Readme.txt");
}

TCodecSettingsForm::TCodecSettingsForm(CodecSettings &settings, CustomOptions &customOptions,
                                       const AppFolders &folders, UserPrompt &prompt,
                                       DesktopActions &desktop, QWidget *parent)
    : QWidget(parent, SecondaryWindowFlags), m_settings(settings), m_custom(customOptions),
      m_folders(folders), m_prompt(prompt), m_desktop(desktop),
      m_binder(std::make_unique<CodecControlBinder>(settings, [this] { applyRules(); }))
{
    setObjectName(QStringLiteral("CodecSettingsForm"));
    setWindowTitle(QStringLiteral("Codec Settings"));
    setWindowModality(Qt::WindowModal);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("CodecPages"));
    const CodecPageContext context{*m_binder, m_prompt, [this] { openFhgReadme(); }};
    for (QWidget *page : MakeCodecPages(context))
        m_pages->addWidget(page);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(makeCustomOptions());
    layout->addWidget(makeLossyWav());
    layout->addWidget(makeDecoderOptions());
    layout->addWidget(makeButtons());

    // The kbit/s number boxes take "128" when the mouse leaves them empty,
    // so that no encoder gets an empty bitrate.
    auto *numberBoxes = new NumberBoxFilter(this);
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        if (edit->objectName().endsWith(QLatin1String("BitrateEdit")))
            edit->installEventFilter(numberBoxes);
    }

    m_settings = LoadCodecSettings(m_folders.settingsFile());
    m_custom = CustomOptions::load(m_folders.customFile());
    refreshControls();
}

TCodecSettingsForm::~TCodecSettingsForm() = default;

QWidget *TCodecSettingsForm::makeCustomOptions()
{
    auto *row = new QWidget(this);
    auto *layout = new QFormLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_customEdit = new QLineEdit(row);
    m_customEdit->setObjectName(QStringLiteral("CustomCodecOptionsEdit"));
    layout->addRow(QStringLiteral("Custom options:"), m_customEdit);
    return row;
}

QWidget *TCodecSettingsForm::makeLossyWav()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("lossyWAV:"), row));
    layout->addWidget(
        m_binder->list(row, "LossyWAVQualityList", L::LossyWavQualities(), &C::lossyWavQuality));
    layout->addWidget(m_binder->check(row, "LossyWAVEncoderOptBtn",
                                      QStringLiteral("Extra encoder options for lossyWAV"),
                                      &C::lossyWavExtra));
    layout->addStretch();
    return row;
}

QWidget *TCodecSettingsForm::makeDecoderOptions()
{
    auto *box = new QGroupBox(QStringLiteral("Decoder options"), this);
    auto *layout = new QFormLayout(box);
    layout->addRow(QStringLiteral("Sampling rate:"),
                   m_binder->list(box, "SampleList", L::SampleRates(), &C::sampleRate));
    layout->addRow(QStringLiteral("Channels:"),
                   m_binder->list(box, "ChannelList", L::Channels(), &C::channels));
    layout->addRow(QStringLiteral("Bit Depth:"),
                   m_binder->list(box, "BitDepthList", L::BitDepths(), &C::bitDepth));
    return box;
}

QWidget *TCodecSettingsForm::makeButtons()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *close = new QPushButton(QStringLiteral("Close"), row);
    close->setObjectName(QStringLiteral("CloseBtn"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *general = new QPushButton(QStringLiteral("Encoding settings"), row);
    general->setObjectName(QStringLiteral("EncodingSettingsBtn"));
    general->setToolTip(QStringLiteral("Processes, output folder structure and other settings "
                                       "of every codec"));
    connect(general, &QPushButton::clicked, this, &TCodecSettingsForm::encodingSettingsRequested);
    layout->addWidget(general);
    layout->addStretch();
    layout->addWidget(close);
    return row;
}

void TCodecSettingsForm::refreshControls()
{
    applyRules();
}

void TCodecSettingsForm::applyRules()
{
    // Bars write the edits that follow them, limits follow the bitrate.
    m_binder->refresh();
    for (const QString &name : DependentControlNames()) {
        if (QWidget *control = findChild<QWidget *>(name))
            control->setEnabled(m_settings.controlEnabled(name));
    }
    TEncoderType kind = etWAV;
    const bool codecShown = KindForCodecIndex(m_shownCodec, &kind);
    findChild<QWidget *>(QStringLiteral("LossyWAVQualityList"))
        ->setEnabled(codecShown && m_settings.lossyWavListEnabled(kind));
    findChild<QWidget *>(QStringLiteral("LossyWAVEncoderOptBtn"))
        ->setEnabled(codecShown && m_settings.lossyWavExtraEnabled(kind));
}

bool TCodecSettingsForm::editCodec(int codecIndex)
{
    TEncoderType kind;
    if (!KindForCodecIndex(codecIndex, &kind))
        return false;
    keepCustomText();
    m_shownCodec = codecIndex;
    m_pages->setCurrentIndex(codecIndex);
    setWindowTitle(CodecSettingsCaption(codecIndex));
    m_customEdit->setText(m_custom.text(codecIndex));
    refreshControls();
    show();
    raise();
    activateWindow();
    return true;
}

int TCodecSettingsForm::applyPreset(const TPreset &preset)
{
    const int codecIndex = ApplyPreset(preset, m_settings);
    refreshControls();
    return codecIndex;
}

void TCodecSettingsForm::keepCustomText()
{
    if (m_shownCodec >= 0)
        m_custom.setText(m_shownCodec, m_customEdit->text());
}

bool TCodecSettingsForm::saveSettings()
{
    keepCustomText();
    m_folders.createSettingsDir();
    const bool settingsSaved = SaveCodecSettings(m_folders.settingsFile(), m_settings);
    const bool customSaved = m_custom.save(m_folders.customFile());
    if (!settingsSaved || !customSaved)
        DebugMessage(QStringLiteral("Cannot save the codec settings in ") + m_folders.settingsDir);
    return settingsSaved && customSaved;
}

void TCodecSettingsForm::openFhgReadme()
{
    const QString readme = FhgReadmePath(m_folders.programDir);
    if (QFileInfo::exists(readme))
        m_desktop.openUrl(QUrl::fromLocalFile(readme));
}

void TCodecSettingsForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TCodecSettingsForm::closeEvent(QCloseEvent *event)
{
    saveSettings();
    QWidget::closeEvent(event);
    Q_EMIT closed();
}
