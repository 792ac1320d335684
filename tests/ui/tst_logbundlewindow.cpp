/*
 * Starts the main window in a world of its own, lets it write logs.zip and reads the archive back
 * with the external unzip program. The old log is planted before the window is built, because the
 * start is what renames it to log_main.previous.txt. Settings are written after that and must
 * arrive with the mail address taken out.
 */
#include "fixtures/LogTestFiles.h"
#include "fixtures/MainRunFixture.h"
#include "ui/Application.h"
#include "ui/LogForm.h"

#include <QProcess>

using namespace MainRunFixture;
using namespace LogTestFiles;

// The window's "Create log.zip" as the program wires it: the log of the start
// before, the settings files and the versions report go into the bundle.
class TestLogBundleWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bundleHoldsPreviousStartSettingsAndVersions();
};

namespace {

QByteArray Entry(const QString &zip, const QString &name)
{
    // With -p, unzip writes the entry to its standard output. An absent entry or a failed run
    // gives an empty array, which the content checks then reject.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, name});
    return unzip.waitForFinished() && unzip.exitCode() == 0 ? unzip.readAllStandardOutput() : QByteArray();
}

} // namespace

void TestLogBundleWindow::bundleHoldsPreviousStartSettingsAndVersions()
{
    RunWorld world;
    const AppFolders folders = world.folders();
    QVERIFY(QDir().mkpath(folders.logDir));
    QVERIFY(WriteBytes(folders.logDir + QStringLiteral("/log_main.txt"), "[1 Jan 2027 10:00:00] the start before\n"));

    MainFormContext context = world.context();
    world.form = std::make_unique<TMainForm>(context);
    CreateOtherWindows(*world.form, context);
    world.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(world.form.get()));
    // Polled, since the renamed log need not be there the moment the window is exposed.
    QTRY_VERIFY(QFileInfo::exists(folders.logDir + QStringLiteral("/log_main.previous.txt")));

    QVERIFY(WriteBytes(folders.settingsFile(), "[General]\ncdemail=someone@example.org\nthreads=2\n"));
    TLogForm *logForm = world.form->logForm();
    QVERIFY(logForm);
    const QString desktop = world.root() + QStringLiteral("/Desktop");
    logForm->setDesktopFolder(desktop);
    logForm->CreateLogBundleFromFiles();

    const QString zip = desktop + QStringLiteral("/logs.zip");
    QCOMPARE(Entry(zip, QStringLiteral("log_main.previous.txt")),
             QByteArray("[1 Jan 2027 10:00:00] the start before\n"));
    const QByteArray settings = Entry(zip, QStringLiteral("settings.ini"));
    // Only the value is replaced: the key stays, and other settings pass unchanged.
    QVERIFY(settings.contains("cdemail=(removed)\n"));
    QVERIFY(settings.contains("threads=2\n"));
    QVERIFY(!settings.contains("someone@example.org"));
    const QByteArray versions = Entry(zip, QStringLiteral("versions.txt"));
    QVERIFY(versions.startsWith("SonicMill "));
    QVERIFY(versions.contains("\nsox: /"));
    QVERIFY(versions.contains("\nTools:\n"));
}

QTEST_MAIN(TestLogBundleWindow)
#include "tst_logbundlewindow.moc"
