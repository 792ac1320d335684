#include "ui/UnitSettings.h"

#include "app/GeneralSettings.h"
#include "app/GeneralSettingsRules.h"
#include "app/OpenWithEntry.h"
#include "app/PlatformActions.h"
#include "app/TempFolderGuard.h"
#include "app/UserPrompt.h"
#include "common/Debug.h"
#include "ui/SecondaryWindowPlacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

using G = GeneralSettings;

TSettingsForm::TSettingsForm(GeneralSettings &settings, const AppFolders &folders,
                             UserPrompt &prompt, DesktopActions &desktop,
                             ChooseFolder chooseFolder, QWidget *parent)
    : QWidget(parent, SecondaryWindowFlags), m_settings(settings), m_folders(folders), m_prompt(prompt),
      m_desktop(desktop), m_chooseFolder(std::move(chooseFolder))
{
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(QStringLiteral("Settings [ESC to close]"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("SettingsPages"));
    // Every page's caption in view: the window is at least as wide as the
    // whole tab bar, never a tab bar behind scroll arrows.
    m_pages->setUsesScrollButtons(false);
    m_pages->setElideMode(Qt::ElideNone);
    const QStringList captions = GeneralSettingsLists::SettingsPages();
    const QVector<QWidget *> pages = {makeGeneralPage(),    makeEncodingPage(),
                                      makeArtworkPage(),    makeReplayGainPage(),
                                      makeFileAddingPage(), makeCdRipperPage(),
                                      makeInterfacePage()};
    for (int i = 0; i < pages.size(); ++i)
        m_pages->addTab(pages.at(i), captions.value(i));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    loadAndCheck();
}

TSettingsForm::~TSettingsForm() = default;

// Load: the stored values (defaults for what is missing or out of range),
// numeric texts that are no numbers replaced by their defaults, and a
// temporary folder that would lose files replaced by the default one.
void TSettingsForm::loadAndCheck()
{
    m_settings = LoadGeneralSettings(m_folders.settingsFile());
    const QStringList fixed = RepairGeneralSettingsTexts(m_settings);
    for (const QString &key : fixed)
        DebugMessage(QStringLiteral("settings.ini: ") + key + QStringLiteral(" is not valid; the default is used."));
    TempFolderSurroundings around =
        TempFolderSurroundings::forProgram(m_folders.programDir, m_folders.settingsDir);
    // A folder that is not the user's own is said at start-up, when the
    // main window finds it (it may be the default folder itself).
    const QString refusal = TempFolderPlacementRefusal(m_settings.tempFolder, around);
    if (!refusal.isEmpty()) {
        const QString stored = m_settings.tempFolder;
        m_settings.tempFolder = m_folders.defaultTempDir;
        m_prompt.message(QStringLiteral("Warning"),
                         TempFolderFallbackMessage(stored, refusal, m_folders.defaultTempDir),
                         UserPrompt::Icon::Warning);
    }
    refreshControls();
}

QCheckBox *TSettingsForm::check(QWidget *parent, const char *name, const QString &caption,
                                bool G::*member)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    connect(box, &QCheckBox::toggled, this, [this, member](bool on) {
        if (m_refreshing)
            return;
        m_settings.*member = on;
        applyRules();
    });
    m_refreshers.append([this, box, member] { box->setChecked(m_settings.*member); });
    return box;
}

QComboBox *TSettingsForm::list(QWidget *parent, const char *name, const QStringList &items,
                               int G::*member)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    connect(box, &QComboBox::currentIndexChanged, this, [this, member](int index) {
        if (m_refreshing || index < 0)
            return;
        m_settings.*member = index;
        applyRules();
    });
    m_refreshers.append([this, box, member] { box->setCurrentIndex(m_settings.*member); });
    return box;
}

QLineEdit *TSettingsForm::edit(QWidget *parent, const char *name, QString G::*member,
                               int minimum)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    if (minimum >= 0)
        box->setValidator(new QIntValidator(minimum, 999999999, box));
    connect(box, &QLineEdit::textChanged, this, [this, member](const QString &text) {
        if (!m_refreshing)
            m_settings.*member = text;
    });
    m_refreshers.append([this, box, member] { box->setText(m_settings.*member); });
    return box;
}

QWidget *TSettingsForm::button(QWidget *parent, const char *name, const QString &caption,
                               void (TSettingsForm::*handler)())
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    connect(b, &QPushButton::clicked, this, handler);
    return b;
}

void TSettingsForm::refreshControls()
{
    {
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        for (const auto &refresh : std::as_const(m_refreshers))
            refresh();
    }
    applyRules();
}

void TSettingsForm::applyRules()
{
    const QHash<QString, bool> enabled = GeneralSettingsEnabledControls(m_settings);
    for (auto it = enabled.cbegin(); it != enabled.cend(); ++it) {
        if (QWidget *control = findChild<QWidget *>(it.key()))
            control->setEnabled(it.value());
    }
    m_replayGainEdit->setText(ReplayGainValueText(m_settings.replayGainValue));
}

void TSettingsForm::showPage(int page)
{
    if (page < 0)
        page = m_settings.settingsPage;
    if (page >= m_pages->count())
        page = GeneralPage;
    refreshControls();
    m_pages->setCurrentIndex(page);
    show();
    raise();
    activateWindow();
}

bool TSettingsForm::saveSettings()
{
    m_settings.settingsPage = m_pages->currentIndex();
    m_folders.createSettingsDir();
    const bool saved = SaveGeneralSettings(m_folders.settingsFile(), m_settings);
    if (!saved)
        DebugMessage(QStringLiteral("Cannot save the general settings in ") + m_folders.settingsDir);
    return saved;
}

void TSettingsForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TSettingsForm::closeEvent(QCloseEvent *event)
{
    saveSettings();
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

// --- Handlers ---

void TSettingsForm::SelectTmpBtnClick()
{
    m_prompt.message(QStringLiteral("Warning"),
                     QStringLiteral("You are about to select a temp folder. ") +
                         ApplicationTitle() +
                         QStringLiteral(" keeps its temporary files in a folder of its own "
                                        "there and deletes only those. Select a folder of "
                                        "your own that holds no music."),
                     UserPrompt::Icon::Warning);
    if (!m_chooseFolder)
        return;
    const QString chosen = m_chooseFolder(this, QString());
    if (chosen.isEmpty())
        return;
    TempFolderSurroundings around =
        TempFolderSurroundings::forProgram(m_folders.programDir, m_folders.settingsDir);
    if (m_outputFolder)
        around.outputFolder = m_outputFolder();
    const QString refusal = TempFolderRefusal(chosen, around);
    if (!refusal.isEmpty()) {
        m_prompt.message(QStringLiteral("Warning"), refusal, UserPrompt::Icon::Warning);
        return;
    }
    m_settings.tempFolder = chosen;
    refreshControls();
}

void TSettingsForm::ResetTmpBtnClick()
{
    m_settings.tempFolder = m_folders.defaultTempDir;
    refreshControls();
}

void TSettingsForm::ResetProcessBtnClick()
{
    m_settings.processIndex = DefaultProcessIndex(CpuCount());
    refreshControls();
}

void TSettingsForm::RGResetBtnClick()
{
    m_settings.replayGainValue = GeneralSettings().replayGainValue;
    refreshControls();
}

void TSettingsForm::SeeLogBtnClick()
{
    m_desktop.openFolder(m_folders.settingsDir);
}

void TSettingsForm::sButton1Click()
{
    m_desktop.openUrl(
        QUrl::fromLocalFile(m_folders.programDir + QStringLiteral("/custompath.txt")));
}

void TSettingsForm::sButton3Click()
{
    m_settings.cddbServer = DefaultCddbServer;
    m_settings.cddbEmail = DefaultCddbEmail;
    m_settings.discLookup = GeneralSettings().discLookup;
    refreshControls();
}

void TSettingsForm::MBResetBtnClick()
{
    const GeneralSettings defaults;
    m_settings.musicBrainzHost = defaults.musicBrainzHost;
    m_settings.coverArtArchiveHost = defaults.coverArtArchiveHost;
    m_settings.musicBrainzContact = defaults.musicBrainzContact;
    refreshControls();
}

QString TSettingsForm::programIconFile() const
{
    return m_folders.programDir + QStringLiteral("/icon.png");
}

void TSettingsForm::ShellRegisterBtnClick()
{
    const QString executable = QCoreApplication::applicationFilePath();
    const QString icon = programIconFile();
    const int step = RegisterOpenWithEntry(UserOpenWithPlaces(), ApplicationTitle(),
                                           executable, icon);
    if (step < 0)
        m_prompt.message(QStringLiteral("Info"), QStringLiteral("Register successful."),
                         UserPrompt::Icon::Information);
    else
        m_prompt.message(QStringLiteral("Error"),
                         QStringLiteral("Cannot register. Error:") + QString::number(step),
                         UserPrompt::Icon::Error);
}

void TSettingsForm::ShellUnregisterBtnClick()
{
    const int step =
        UnregisterOpenWithEntry(UserOpenWithPlaces(), ApplicationTitle(), programIconFile());
    if (step < 0)
        m_prompt.message(QStringLiteral("Unregister"), QStringLiteral("Unregister succesfull."),
                         UserPrompt::Icon::Information);
    else
        m_prompt.message(QStringLiteral("Error"),
                         QStringLiteral("Cannot unregister. Error:") + QString::number(step),
                         UserPrompt::Icon::Error);
}
