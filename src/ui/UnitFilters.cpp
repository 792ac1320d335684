#include "ui/UnitFilters.h"

#include "builders/DecimalText.h"
#include "builders/EffectsSettings.h"
#include "common/Debug.h"
#include "ui/SecondaryWindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace
{
constexpr double MinimumSpeedPercent = 0.001; // the smallest step of three decimals
constexpr double MaximumSpeedPercent = 100000.0;
constexpr double DefaultSpeedPercent = 100.0;

QString captionOf(const QString &objectName)
{
    for (const EffectsControl &control : EffectsControls()) {
        if (control.objectName == objectName)
            return control.caption;
    }
    return QString();
}
} // namespace

double SpeedPercentFromText(const QString &text)
{
    QString number = text.trimmed();
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double percent = number.toDouble(&ok);
    return ok && qIsFinite(percent) ? percent : DefaultSpeedPercent;
}

QString SpeedTextFromPercent(double percent)
{
    return DecimalText(percent);
}

QIcon FiltersButtonIcon(int image)
{
    QStyle *style = QApplication::style();
    return style->standardIcon(image == 0 ? QStyle::SP_MediaVolume : QStyle::SP_MediaVolumeMuted);
}

void ShowFiltersButtonState(QToolButton *button, bool effectsEnabled)
{
    if (!button)
        return;
    button->setIcon(FiltersButtonIcon(FiltersButtonImage(effectsEnabled)));
    button->setToolTip(FiltersButtonHint(effectsEnabled));
}

TFiltersForm::TFiltersForm(EffectsSettings &settings, const QString &settingsFile, QWidget *parent)
    : QWidget(parent, SecondaryWindowFlags), m_settings(settings), m_settingsFile(settingsFile)
{
    setObjectName(QStringLiteral("FiltersForm"));
    setWindowTitle(QStringLiteral("Audio Effects/Filters"));
    buildControls();
    m_settings = LoadEffectsSettings(m_settingsFile);
    refreshControls();
}

QCheckBox *TFiltersForm::addCheck(const char *name, bool EffectsSettings::*member)
{
    const QString objectName = QLatin1String(name);
    auto *box = new QCheckBox(captionOf(objectName), this);
    box->setObjectName(objectName);
    connect(box, &QCheckBox::toggled, this, [this, member](bool checked) {
        if (m_refreshing)
            return;
        m_settings.*member = checked;
        applyRules();
        Q_EMIT effectsChanged(m_settings.enabled);
    });
    return box;
}

void TFiltersForm::buildControls()
{
    EnableBtn = addCheck("EnableBtn", &EffectsSettings::enabled);
    VolumeBtn = addCheck("VolumeBtn", &EffectsSettings::volume);
    NormBtn = addCheck("NormBtn", &EffectsSettings::normalize);
    ThreadBtn = addCheck("ThreadBtn", &EffectsSettings::multiThreaded);
    GuardBtn = addCheck("GuardBtn", &EffectsSettings::guard);

    VolumeEdit = new QSpinBox(this);
    VolumeEdit->setObjectName(QStringLiteral("VolumeEdit"));
    VolumeEdit->setRange(0, std::numeric_limits<int>::max());
    SpeedEdit = new QDoubleSpinBox(this);
    SpeedEdit->setObjectName(QStringLiteral("SpeedEdit"));
    SpeedEdit->setDecimals(3);
    SpeedEdit->setSingleStep(0.1);
    SpeedEdit->setRange(MinimumSpeedPercent, MaximumSpeedPercent);
    SpeedEdit->setToolTip(EffectsTexts::SpeedHint);
    SpeedLabel = new QLabel(captionOf(QStringLiteral("SpeedEdit")), this);
    SpeedLabel->setObjectName(QStringLiteral("SpeedLabel"));
    SpeedLabel->setBuddy(SpeedEdit);
    connect(VolumeEdit, &QSpinBox::valueChanged, this, [this] {
        if (!m_refreshing)
            takeControls();
    });
    connect(SpeedEdit, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!m_refreshing)
            takeControls();
    });

    auto *options = new QFormLayout;
    options->addRow(VolumeBtn, VolumeEdit);
    options->addRow(SpeedLabel, SpeedEdit);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(EnableBtn);
    layout->addLayout(options);
    layout->addWidget(NormBtn);
    layout->addWidget(ThreadBtn);
    layout->addWidget(GuardBtn);
    layout->addStretch();
    layout->addLayout(buttons);
}

// The edits hold numbers only; the model keeps their texts.
void TFiltersForm::takeControls()
{
    m_settings.volumeText = QString::number(VolumeEdit->value());
    m_settings.speedText = SpeedTextFromPercent(SpeedEdit->value());
}

void TFiltersForm::refreshControls()
{
    m_refreshing = true;
    EnableBtn->setChecked(m_settings.enabled);
    VolumeBtn->setChecked(m_settings.volume);
    NormBtn->setChecked(m_settings.normalize);
    ThreadBtn->setChecked(m_settings.multiThreaded);
    GuardBtn->setChecked(m_settings.guard);
    bool ok = false;
    const qint64 volume = m_settings.volumeText.trimmed().toLongLong(&ok);
    VolumeEdit->setValue(ok && volume >= 0 && volume <= VolumeEdit->maximum()
                             ? int(volume)
                             : EffectsSettings().volumeText.toInt());
    SpeedEdit->setValue(SpeedPercentFromText(m_settings.speedText));
    m_refreshing = false;
    takeControls();
    applyRules();
    Q_EMIT effectsChanged(m_settings.enabled);
}

void TFiltersForm::applyRules()
{
    for (const EffectsControl &control : EffectsControls()) {
        if (QWidget *widget = findChild<QWidget *>(control.objectName))
            widget->setEnabled(m_settings.controlEnabled(control.objectName));
    }
    SpeedLabel->setEnabled(SpeedEdit->isEnabled());
}

void TFiltersForm::showWindow()
{
    show();
    raise();
    activateWindow();
}

bool TFiltersForm::saveSettings()
{
    takeControls();
    QDir().mkpath(QFileInfo(m_settingsFile).absolutePath());
    const bool saved = SaveEffectsSettings(m_settingsFile, m_settings);
    if (!saved)
        DebugMessage(QStringLiteral("Cannot save the effects settings in ") + m_settingsFile);
    return saved;
}

void TFiltersForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TFiltersForm::closeEvent(QCloseEvent *event)
{
    saveSettings();
    QWidget::closeEvent(event);
    Q_EMIT effectsChanged(m_settings.enabled);
    Q_EMIT closed();
}
