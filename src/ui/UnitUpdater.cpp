#include "ui/UnitUpdater.h"

#include "app/PlatformActions.h"
#include "app/ToolTable.h"
#include "app/UpdateCheck.h"
#include "app/UserPrompt.h"
#include "builders/CodecAvailability.h"
#include "builders/CodecList.h"
#include "builders/EncoderTemplates.h"
#include "cd/HttpFetch.h"
#include "common/Debug.h"
#include "ui/SecondaryWindowPlacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace
{
const QString CheckingCaption = QStringLiteral("Updater [Checking update please wait...]");

QNetworkRequest updateRequest(const QString &url)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, UpdateUserAgent());
    return request;
}

// The list's horizontal extent: its widest line plus 5 pixels.
void UpdateListboxScrollBox(QListWidget *list)
{
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(list->item(i)->text()));
    list->setProperty("scrollExtent", widest + 5);
}
} // namespace

// --- Update Checker window ---

TUpdaterForm::TUpdaterForm(const Branding &branding, UserPrompt &prompt, DesktopActions &desktop,
                           QWidget *parent)
    : QWidget(parent, SecondaryWindowFlags), m_branding(branding), m_prompt(prompt), m_desktop(desktop)
{
    setObjectName(QStringLiteral("UpdaterForm"));
    setWindowTitle(QStringLiteral("Updater"));
    m_network = new QNetworkAccessManager(this);
    m_version = new HttpFetch(m_network, this);
    m_whatsNew = new HttpFetch(m_network, this);
    connect(m_version, &HttpFetch::finished, this, &TUpdaterForm::DownloaderDoneStream);
    connect(m_whatsNew, &HttpFetch::finished, this, &TUpdaterForm::WNDownloaderDoneStream);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("What's new:"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("WhatsNewList"));
    layout->addWidget(m_list, 1);
    m_download = new QPushButton(QStringLiteral("Download the latest version"), this);
    m_download->setObjectName(QStringLiteral("HomeBtn"));
    connect(m_download, &QPushButton::clicked, this, &TUpdaterForm::HomeBtnClick);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(m_download);
    layout->addLayout(buttons);
    resize(480, 360);
}

TUpdaterForm::~TUpdaterForm() = default;

bool TUpdaterForm::isChecking() const
{
    return m_version->isRunning() || m_whatsNew->isRunning();
}

void TUpdaterForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setWindowTitle(CheckingCaption);
    m_list->clear();
    m_download->setEnabled(false);
    m_whatsNew->abort();
    m_version->start(updateRequest(VersionFileUrl(m_branding.helpHomePageLink, ApplicationTitle())),
                     UpdateReplyLimit, UpdateRequestTimeoutMs);
}

// A check that could not say anything leaves no empty window behind: the
// message says why, and the window closes.
void TUpdaterForm::failed(const QString &reason)
{
    setWindowTitle(QStringLiteral("Updater"));
    m_prompt.message(QStringLiteral("Error"),
                     QStringLiteral("Could not check for a new version: ") + reason,
                     UserPrompt::Icon::Error);
    close();
}

void TUpdaterForm::DownloaderDoneStream(const HttpFetchResult &result)
{
    if (!result.ok()) {
        failed(result.errorText);
        return;
    }
    const std::optional<int> number = WindowVersionNumber(result.body);
    if (!number) {
        // Not a release number: the check cannot say anything.
        failed(QStringLiteral("the reply is not a version number."));
        return;
    }
    if (*number <= ProgramReleaseNumber) {
        m_prompt.message(QStringLiteral("Info"), QStringLiteral("You have the latest version."),
                         UserPrompt::Icon::Information);
        setWindowTitle(QStringLiteral("Updater"));
        close();
        return;
    }
    m_whatsNew->start(
        updateRequest(WhatsNewFileUrl(m_branding.helpHomePageLink, ApplicationTitle())),
        UpdateReplyLimit, UpdateRequestTimeoutMs);
}

void TUpdaterForm::WNDownloaderDoneStream(const HttpFetchResult &result)
{
    setWindowTitle(QStringLiteral("Updater"));
    const QStringList lines = result.ok() ? ReplyLines(result.body) : QStringList();
    m_list->addItems(lines);
    UpdateListboxScrollBox(m_list);
    if (lines.isEmpty()) {
        m_prompt.message(QStringLiteral("Error"),
                         QStringLiteral("There seems to be a new version but ") +
                             ApplicationTitle() +
                             QStringLiteral(" could not download what's new info!."),
                         UserPrompt::Icon::Error);
    }
    // The download page is offered whenever a newer version exists.
    m_download->setEnabled(true);
}

void TUpdaterForm::HomeBtnClick()
{
    m_desktop.openUrl(QUrl(m_branding.helpCheckForUpdatesLink));
}

void TUpdaterForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TUpdaterForm::closeEvent(QCloseEvent *event)
{
    m_version->abort();
    m_whatsNew->abort();
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

// --- Start-up check ---

StartupUpdateCheck::StartupUpdateCheck(const Branding &branding, UserPrompt &prompt,
                                       DesktopActions &desktop, QObject *parent)
    : QObject(parent), m_branding(branding), m_prompt(prompt), m_desktop(desktop)
{
    m_network = new QNetworkAccessManager(this);
    m_fetch = new HttpFetch(m_network, this);
    connect(m_fetch, &HttpFetch::finished, this, &StartupUpdateCheck::UpdateCheckerDoneStream);
}

void StartupUpdateCheck::start()
{
    m_fetch->start(updateRequest(VersionFileUrl(m_branding.helpHomePageLink, ApplicationTitle())),
                   UpdateReplyLimit, UpdateRequestTimeoutMs);
}

bool StartupUpdateCheck::isRunning() const
{
    return m_fetch->isRunning();
}

void StartupUpdateCheck::UpdateCheckerDoneStream(const HttpFetchResult &result)
{
    const std::optional<int> number =
        result.ok() ? StartupVersionNumber(result.body) : std::nullopt;
    if (number && *number > ProgramReleaseNumber &&
        m_prompt.askYesNo(QStringLiteral("New Version"),
                          QStringLiteral("There is a new version. Would you like to go homepage "
                                         "and download it?"),
                          UserPrompt::Icon::Question))
        m_desktop.openUrl(QUrl(m_branding.helpCheckForUpdatesLink));
    Q_EMIT done();
}

// --- Components window ---

namespace
{
constexpr int VersionColumnWidth = 170;

} // namespace

TComponentsForm::TComponentsForm(const QString &programDir, QWidget *parent)
    : QWidget(parent, SecondaryWindowFlags)
{
    setObjectName(QStringLiteral("ComponentsForm"));
    setWindowTitle(QStringLiteral("Components"));
    auto *list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("ComponentsList"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("Component Name"), QStringLiteral("Version")});
    list->header()->setStretchLastSection(false);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("sButton1"));
    connect(close, &QPushButton::clicked, this, &TComponentsForm::sButton1Click);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list, 1);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // components.txt, read once; the message loop runs between lines.
    QFile file(programDir + QStringLiteral("/components.txt"));
    if (file.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(file.read(16 * 1024 * 1024));
        for (const auto &row : ParseComponentLines(text)) {
            list->addTopLevelItem(new QTreeWidgetItem({row.first, row.second}));
            QCoreApplication::processEvents();
        }
    }
    // The codecs that cannot encode with the tools found at start-up.
    const ToolTable &tools = Tools();
    for (const CodecListEntry &entry : CodecListEntries()) {
        const CodecAvailability a = AvailabilityOf(entry.kind, tools, programDir);
        if (!a.available)
            list->addTopLevelItem(new QTreeWidgetItem(
                {QStringLiteral("Codec: ") + entry.captionName,
                 a.reason + QStringLiteral(". ") + a.fix}));
    }
    resize(560, 420);
}

void TComponentsForm::sButton1Click()
{
    close();
}

void TComponentsForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (auto *list = findChild<QTreeWidget *>(QStringLiteral("ComponentsList"))) {
        list->setColumnWidth(1, VersionColumnWidth);
        list->setColumnWidth(0, qMax(0, list->width() - VersionColumnWidth - 20));
    }
}

void TComponentsForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TComponentsForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    Q_EMIT closed();
}
