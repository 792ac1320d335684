#pragma once

#include "app/Branding.h"

#include <QWidget>

class DesktopActions;
class HttpFetch;
class QListWidget;
class QNetworkAccessManager;
class QPushButton;
class UserPrompt;
struct HttpFetchResult;

// The "Update Checker" window: on show it asks the web site for the newest
// release number and, when there is a newer one, for what is new in it. A
// window of its own (no parent), so that the main window can be disabled
// while it is open; closed() gives the main window back.
class TUpdaterForm : public QWidget
{
    Q_OBJECT
public:
    TUpdaterForm(const Branding &branding, UserPrompt &prompt, DesktopActions &desktop,
                 QWidget *parent = nullptr);
    ~TUpdaterForm() override;

    // True while a request is under way.
    bool isChecking() const;

Q_SIGNALS:
    void closed();

public Q_SLOTS:
    void HomeBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void DownloaderDoneStream(const HttpFetchResult &result);
    void WNDownloaderDoneStream(const HttpFetchResult &result);
    void failed(const QString &reason);

    Branding m_branding;
    UserPrompt &m_prompt;
    DesktopActions &m_desktop;
    QNetworkAccessManager *m_network = nullptr;
    HttpFetch *m_version = nullptr;
    HttpFetch *m_whatsNew = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_download = nullptr;
};

// The start-up check: asks for the release number once and, when it is
// newer, offers to open the download page. A failure says nothing.
class StartupUpdateCheck : public QObject
{
    Q_OBJECT
public:
    StartupUpdateCheck(const Branding &branding, UserPrompt &prompt, DesktopActions &desktop,
                       QObject *parent = nullptr);
    void start();
    bool isRunning() const;

Q_SIGNALS:
    void done();

private:
    void UpdateCheckerDoneStream(const HttpFetchResult &result);

    Branding m_branding;
    UserPrompt &m_prompt;
    DesktopActions &m_desktop;
    QNetworkAccessManager *m_network = nullptr;
    HttpFetch *m_fetch = nullptr;
};

// The "Components" window: the rows of components.txt in the program folder
// (the libraries, and every tool with its version, written at build time),
// then one row per codec that cannot encode with the tools found at start-up,
// with the reason and the fix.
class TComponentsForm : public QWidget
{
    Q_OBJECT
public:
    explicit TComponentsForm(const QString &programDir, QWidget *parent = nullptr);

Q_SIGNALS:
    void closed();

public Q_SLOTS:
    void sButton1Click(); // "Close"

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
