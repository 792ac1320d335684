#include "cd/LocalHttpServer.h"
#include "fixtures/MainRunFixture.h"
#include "ui/Application.h"
#include "ui/ConverterPage.h"
#include "ui/UnitSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWindow>

using namespace MainRunFixture;

// Every window the main window opens belongs to it: a child window of it or
// transient for it (so the window manager keeps it above the main window,
// also an "Always on top" one), opened centred over it.
class TestSecondaryWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void opensOverTheMainWindow_data();
    void opensOverTheMainWindow();
    void settingsTabsFit();

private:
    RunWorld &w() { return *m_world; }
    void closeOthers();

    std::unique_ptr<RunWorld> m_world;
    std::unique_ptr<LocalHttpServer> m_server;
};

void TestSecondaryWindows::initTestCase()
{
    qputenv("SONICMILL_AUDIO_OUTPUT", "null");
    // The update window stays open only for a newer version.
    m_server = std::make_unique<LocalHttpServer>([](const QByteArray &target) {
        LocalHttpServer::Reply r;
        r.body = target.endsWith("_Whatsnew.txt") ? QByteArray("New things\n") : QByteArray("2");
        return r;
    });
    m_world = std::make_unique<RunWorld>();
    MainFormContext context = w().context();
    context.branding.helpHomePageLink = m_server->url();
    context.branding.version = QStringLiteral("1.0");
    w().form = std::make_unique<TMainForm>(context);
    CreateOtherWindows(*w().form, context);
    w().form->resize(900, 640);
    w().form->move(140, 90);
    w().form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w().form.get()));
    w().form->bottom()->ModeSelectionList->setCurrentIndex(CodecsPage);
    w().chooseCodec(etWAV);
    const QString a = w().media(QStringLiteral("a.wav"));
    QVERIFY(TestMedia::MakeWav(a, 20, 8000, 1));
    w().addFiles({a});
    QCOMPARE(w().list().count(), 1);
}

void TestSecondaryWindows::cleanupTestCase()
{
    m_world.reset();
    m_server.reset();
}

void TestSecondaryWindows::closeOthers()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != w().form.get() && window->isVisible())
            window->close();
    }
    w().form->setEnabled(true);
}

// The command (a menu action or a button, by objectName) and the window it
// opens (by objectName).
void TestSecondaryWindows::opensOverTheMainWindow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    const QList<QPair<const char *, const char *>> rows = {
        {"G1", "SettingsForm"},
        {"LogsOutput1", "LogForm"},
        {"Info1", "InfoForm"},
        {"CodecSettingsBtn", "CodecSettingsForm"},
        {"AudioEffectsBtn", "FiltersForm"},
        {"EditCustomTags1", "TagForm"},
        {"EditSelectedTags1", "TagEditorForm"},
        {"E5", "MergeTagForm"},
        {"Trim1", "TrimmerForm"},
        {"CheckUpdate1", "UpdaterForm"},
        {"Components1", "ComponentsForm"},
        {"About1", "AboutForm"},
    };
    for (const auto &row : rows)
        QTest::newRow(row.first) << QString::fromLatin1(row.first)
                                 << QString::fromLatin1(row.second);
}

void TestSecondaryWindows::opensOverTheMainWindow()
{
    QFETCH(QString, command);
    QFETCH(QString, window);
    TMainForm *form = w().form.get();
    closeOthers();
    QTreeWidget *list = form->converter()->FileList;
    list->setCurrentItem(list->topLevelItem(0));
    list->topLevelItem(0)->setSelected(true);
    if (auto *action = form->findChild<QAction *>(command)) {
        QVERIFY2(action->isEnabled(), qPrintable(command));
        action->trigger();
    } else {
        auto *button = form->findChild<QAbstractButton *>(command);
        QVERIFY2(button && button->isEnabled(), qPrintable(command));
        button->click();
    }
    QWidget *opened = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == window && top->isVisible())
            opened = top;
    }
    QVERIFY2(opened, qPrintable(window + QStringLiteral(" is not shown")));
    QVERIFY(QTest::qWaitForWindowExposed(opened));
    QVERIFY(opened->windowHandle());
    // The type X11 marks transient (WM_TRANSIENT_FOR): a plain Qt::Window
    // would only be transient inside Qt, and the window manager would let
    // the main window cover it.
    QCOMPARE(opened->windowType(), Qt::Dialog);
    QCOMPARE(opened->windowHandle()->transientParent(), form->windowHandle());
    if (opened->parentWidget())
        QCOMPARE(opened->parentWidget()->window(), form);
    const QPoint offset = opened->frameGeometry().center() - form->frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1 is off the centre by %2,%3")
                            .arg(window).arg(offset.x()).arg(offset.y())));
    closeOthers();
}

// The general settings window at the size it opens with shows every tab's
// caption: no tab behind scroll arrows.
void TestSecondaryWindows::settingsTabsFit()
{
    closeOthers();
    w().form->OpenSettingsWindow(0);
    QWidget *settings = w().form->settingsForm();
    QVERIFY(settings && settings->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    auto *pages = settings->findChild<QTabWidget *>(QStringLiteral("SettingsPages"));
    QTabBar *tabs = pages->tabBar();
    QVERIFY(tabs->count() >= 7);
    QVERIFY2(tabs->tabRect(tabs->count() - 1).right() < tabs->width(),
             qPrintable(QStringLiteral("tab bar %1 wide, its tabs %2")
                            .arg(tabs->width())
                            .arg(tabs->tabRect(tabs->count() - 1).right() + 1)));
    for (int i = 0; i < tabs->count(); ++i)
        QCOMPARE(tabs->tabText(i).contains(QChar(0x2026)), false);
    closeOthers();
}

QTEST_MAIN(TestSecondaryWindows)
#include "tst_secondarywindows.moc"
