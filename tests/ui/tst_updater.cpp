#include "app/UpdateCheck.h"
#include "cd/LocalHttpServer.h"
#include "fixtures/AppHome.h"
#include "fixtures/Recorders.h"
#include "fixtures/MainWindowFixture.h"
#include "ui/UnitMain.h"
#include "ui/UnitMainWindows.h"
#include "ui/UnitUpdater.h"

#include <QAction>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

// The update check against a small HTTP server on 127.0.0.1, the update
// window and the components window.
class TestUpdater : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void startupCheck_data();
    void startupCheck();
    void updateWindow_data();
    void updateWindow();
    void componentsWindow();
    void openedFromTheMainWindow();
    void updateHostNames_data();
    void updateHostNames();
    void placeholderHostIsNotAskedAtStart();

private:
    Branding brandingFor(const QString &home) const;
    std::unique_ptr<AppHome> m_home;
    RecordingPrompt m_prompt;
    RecordingDesktopActions m_desktop;
};

void TestUpdater::init()
{
    m_home = std::make_unique<AppHome>();
    m_prompt.calls.clear();
    m_desktop.calls.clear();
}

void TestUpdater::cleanup()
{
    m_home.reset();
}

Branding TestUpdater::brandingFor(const QString &home) const
{
    Branding b;
    b.name = QStringLiteral("SonicMill");
    b.helpHomePageLink = home + QStringLiteral("/site/");
    b.helpCheckForUpdatesLink = QStringLiteral("https://download.example.org/");
    return b;
}

// "none" answers from a port where nothing listens; "huge" sends a body
// that never ends.
void TestUpdater::startupCheck_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("calls");
    const QString ask = QStringLiteral(
        "ask|New Version|There is a new version. Would you like to go homepage and download it?");
    QTest::newRow("same release") << QByteArray("1") << QStringList{};
    QTest::newRow("newer") << QByteArray("2\r\n") << QStringList{ask};
    QTest::newRow("newer with an empty second line") << QByteArray("2\r\n\r\n") << QStringList{};
    QTest::newRow("blank before the digits") << QByteArray(" 3") << QStringList{};
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\x01\x02", 4) << QStringList{};
    QTest::newRow("empty") << QByteArray() << QStringList{};
    QTest::newRow("no server") << QByteArray("none") << QStringList{};
    QTest::newRow("endless reply") << QByteArray("huge") << QStringList{};
}

void TestUpdater::startupCheck()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, calls);
    LocalHttpServer server([reply](const QByteArray &) {
        LocalHttpServer::Reply r;
        r.body = reply;
        if (reply == "huge") {
            r.mode = LocalHttpServer::Reply::Endless;
            r.body.clear(); // 64 KiB of garbage at a time
        }
        return r;
    });
    const QString home = reply == "none" ? LocalHttpServer::closedPortUrl() : server.url();
    StartupUpdateCheck check(brandingFor(home), m_prompt, m_desktop);
    QSignalSpy done(&check, &StartupUpdateCheck::done);
    check.start();
    QVERIFY(done.wait(UpdateRequestTimeoutMs + 5000));
    QCOMPARE(m_prompt.calls, calls);
    if (!calls.isEmpty())
        QCOMPARE(m_desktop.calls, QStringList{"openUrl|https://download.example.org/"});
    if (reply != "none") {
        QCOMPARE(server.targets.value(0), QByteArray("/site/SonicMill_Version.txt"));
        QVERIFY(server.heads.value(0).contains("User-Agent: JEDI-VCL"));
    }
}

void TestUpdater::updateWindow_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("whatsNew");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("downloadEnabled");
    QTest::newRow("latest") << QByteArray("1") << QByteArray() 
                            << QStringList{"message|Info|You have the latest version."}
                            << QStringList{} << false;
    QTest::newRow("blank and 3 is newer here") << QByteArray(" 3") << QByteArray("One\r\nTwo\r\n")
                                               << QStringList{} << QStringList{"One", "Two"} << true;
    QTest::newRow("no what's new")
        << QByteArray("2") << QByteArray()
        << QStringList{"message|Error|There seems to be a new version but SonicMill could not "
                       "download what's new info!."}
        << QStringList{} << true;
    QTest::newRow("no server") << QByteArray("none") << QByteArray()
                               << QStringList{"message|Error|Could not check for a new version: "}
                               << QStringList{} << false;
    QTest::newRow("endless reply") << QByteArray("huge") << QByteArray()
                                   << QStringList{"message|Error|Could not check for a new version: "}
                                   << QStringList{} << false;
    QTest::newRow("not a number") << QByteArray("soon") << QByteArray()
                                  << QStringList{"message|Error|Could not check for a new version: "
                                                 "the reply is not a version number."}
                                  << QStringList{} << false;
}

void TestUpdater::updateWindow()
{
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, whatsNew);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, lines);
    QFETCH(bool, downloadEnabled);
    LocalHttpServer server([version, whatsNew](const QByteArray &target) {
        LocalHttpServer::Reply r;
        r.body = target.endsWith("_Whatsnew.txt") ? whatsNew : version;
        if (version == "huge") {
            r.mode = LocalHttpServer::Reply::Endless;
            r.body.clear(); // 64 KiB of garbage at a time
        }
        return r;
    });
    const QString home = version == "none" ? LocalHttpServer::closedPortUrl() : server.url();
    TUpdaterForm form(brandingFor(home), m_prompt, m_desktop);
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Updater [Checking update please wait...]"));
    QTRY_VERIFY_WITH_TIMEOUT(!form.isChecking(), UpdateRequestTimeoutMs + 5000);
    QTRY_COMPARE(form.windowTitle(), QStringLiteral("Updater"));
    QCOMPARE(m_prompt.calls.size(), calls.size());
    for (int i = 0; i < calls.size(); ++i)
        QVERIFY2(m_prompt.calls.at(i).startsWith(calls.at(i)), qPrintable(m_prompt.calls.at(i)));
    auto *list = form.findChild<QListWidget *>(QStringLiteral("WhatsNewList"));
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown.append(list->item(i)->text());
    QCOMPARE(shown, lines);
    auto *download = form.findChild<QPushButton *>(QStringLiteral("HomeBtn"));
    QCOMPARE(download->isEnabled(), downloadEnabled);
    // Only a newer version keeps the window: the latest one and a failed
    // check leave no empty "Updater" window behind their message.
    QCOMPARE(form.isVisible(), downloadEnabled);
    if (downloadEnabled) {
        download->click();
        QCOMPARE(m_desktop.calls, QStringList{"openUrl|https://download.example.org/"});
    }
}

void TestUpdater::componentsWindow()
{
    const QString programDir = m_home->root() + QStringLiteral("/program");
    QDir().mkpath(programDir);
    QFile file(programDir + QStringLiteral("/components.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("ffmpeg|N-1234\nlame\n\"odd|name\"|2.0\na|b|c\n");
    for (int i = 0; i < 10000; ++i)
        file.write("tool" + QByteArray::number(i) + "|1\n");
    file.close();
    TComponentsForm form(programDir);
    auto *list = form.findChild<QTreeWidget *>(QStringLiteral("ComponentsList"));
    QVERIFY(list->topLevelItemCount() >= 10002);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("ffmpeg"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("N-1234"));
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("odd|name"));
    QCOMPARE(list->topLevelItem(2)->text(0), QStringLiteral("tool0"));
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Component Name"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Version"));
    form.resize(600, 400);
    form.show();
    QTRY_COMPARE(list->columnWidth(1), 170);
    QSignalSpy closed(&form, &TComponentsForm::closed);
    form.findChild<QPushButton *>(QStringLiteral("sButton1"))->click();
    QCOMPARE(closed.count(), 1);
}

void TestUpdater::openedFromTheMainWindow()
{
    m_home.reset();
    LocalHttpServer server([](const QByteArray &target) {
        LocalHttpServer::Reply r;
        r.body = target.endsWith("_Whatsnew.txt") ? QByteArray("New things\n") : QByteArray("2");
        return r;
    });
    MainWindowFixture::World world;
    world.general.checkUpdates = true; // the test world turns it off
    MainFormContext context = world.context();
    context.branding.helpHomePageLink = server.url();
    context.branding.helpCheckForUpdatesLink = QStringLiteral("https://download.example.org/");
    world.prompt.answerYes = false;
    TMainForm window(context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The start-up check ("Check updates on start up").
    QTRY_COMPARE(world.prompt.calls,
                 QStringList{"ask|New Version|There is a new version. Would you like to go "
                             "homepage and download it?"});
    QVERIFY(world.desktop.calls.isEmpty());

    // "Check Update": the window, with the main window disabled until it closes.
    QAction *check = window.findChild<QAction *>(QStringLiteral("CheckUpdate1"));
    QVERIFY(check->isEnabled());
    check->trigger();
    TUpdaterForm *updater = window.toolWindows()->updaterForm();
    QVERIFY(updater && updater->isVisible());
    QVERIFY(!window.isEnabled());
    auto *list = updater->findChild<QListWidget *>(QStringLiteral("WhatsNewList"));
    QTRY_COMPARE(list->count(), 1);
    updater->close();
    QVERIFY(window.isEnabled());

    QAction *components = window.findChild<QAction *>(QStringLiteral("Components1"));
    QVERIFY(components->isEnabled());
    components->trigger();
    QVERIFY(window.toolWindows()->componentsForm()->isVisible());
    QVERIFY(!window.isEnabled());
    window.toolWindows()->componentsForm()->close();
    QVERIFY(window.isEnabled());
}

void TestUpdater::updateHostNames_data()
{
    QTest::addColumn<QString>("homePage");
    QTest::addColumn<bool>("real");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("shipped placeholder") << QStringLiteral("https://sonicmill.example.org/") << false;
    QTest::newRow("example.com") << QStringLiteral("http://EXAMPLE.com/x/") << false;
    QTest::newRow(".test domain") << QStringLiteral("https://updates.sonicmill.test/") << false;
    QTest::newRow(".invalid domain") << QStringLiteral("https://a.invalid") << false;
    QTest::newRow("no url") << QStringLiteral("not a url") << false;
    QTest::newRow("real host") << QStringLiteral("https://www.sonicmill.net/") << true;
    QTest::newRow("lookalike") << QStringLiteral("https://myexample.org/") << true;
    QTest::newRow("local server") << QStringLiteral("http://127.0.0.1:8080/") << true;
}

void TestUpdater::updateHostNames()
{
    QFETCH(QString, homePage);
    QFETCH(bool, real);
    QCOMPARE(NamesRealUpdateHost(homePage), real);
}

// "Check updates on start up" with the shipped placeholder home page asks
// nobody at every start.
void TestUpdater::placeholderHostIsNotAskedAtStart()
{
    m_home.reset();
    MainWindowFixture::World world;
    world.general.checkUpdates = true;
    MainFormContext context = world.context();
    context.branding.helpHomePageLink = QStringLiteral("https://sonicmill.example.org/");
    TMainForm window(context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.toolWindows()->startupUpdateCheck());
    QVERIFY(world.prompt.calls.isEmpty());
}

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
