#include "app/AppFolders.h"
#include "app/Branding.h"
#include "app/StartupSteps.h"
#include "common/Debug.h"
#include "fixtures/AppHome.h"
#include "fixtures/Recorders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace
{
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
} // namespace

class StartupStepsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void brandingSetsTitle();
    void missingBrandingNamesTheFile();
    void selfUpdate();
    void sideStart();
    void tempFolder_data();
    void tempFolder();
    void folders();
};

void StartupStepsTest::brandingSetsTitle()
{
    AppHome home{QString()};
    QTemporaryDir program;
    Branding written;
    written.name = QStringLiteral("Tüne Mill");
    written.version = QStringLiteral("2.1");
    QVERIFY(SaveBrandingFile(program.path() + QStringLiteral("/brandfile.dll"), written));
    RecordingPrompt prompt;
    StartupStatus status;
    Branding read;
    QVERIFY(LoadBrandingAtStart(program.path(), prompt, &read, status));
    QCOMPARE(read.version, QStringLiteral("2.1"));
    QCOMPARE(ApplicationTitle(), QStringLiteral("Tüne Mill"));
    QVERIFY(prompt.calls.isEmpty());
    QVERIFY(!status.endRequested);
}

void StartupStepsTest::missingBrandingNamesTheFile()
{
    AppHome home;
    QTemporaryDir program;
    RecordingPrompt prompt;
    StartupStatus status;
    Branding read;
    QVERIFY(!LoadBrandingAtStart(program.path(), prompt, &read, status));
    QVERIFY(status.endRequested);
    QCOMPARE(prompt.calls.size(), 1);
    QVERIFY2(prompt.calls.first().startsWith(QStringLiteral("message|Fatal Error|")),
             qPrintable(prompt.calls.first()));
    QVERIFY2(prompt.calls.first().contains(program.path() + QStringLiteral("/brandfile.dll")),
             qPrintable(prompt.calls.first()));
}

void StartupStepsTest::selfUpdate()
{
    QTemporaryDir program;
    const QString updater = program.path() + QStringLiteral("/selfupdate");
    RecordingPrompt prompt;

    DeleteSelfUpdate(program.path(), prompt); // absent: nothing to do
    QVERIFY(prompt.calls.isEmpty());

    touch(updater);
    DeleteSelfUpdate(program.path(), prompt);
    QVERIFY(!QFileInfo::exists(updater));
    QVERIFY(prompt.calls.isEmpty());

    // A non-empty folder of that name cannot be deleted as a file.
    QVERIFY(QDir().mkpath(updater + QStringLiteral("/inside")));
    DeleteSelfUpdate(program.path(), prompt);
    QCOMPARE(prompt.calls, QStringList{QStringLiteral("message|Error|Can't delete selfupdate.")});
}

void StartupStepsTest::sideStart()
{
    QTemporaryDir program;
    RecordingDesktopActions desktop;
    OpenSideStart(program.path(), desktop);
    QVERIFY(desktop.calls.isEmpty());
    touch(program.path() + QStringLiteral("/sidestart"));
    OpenSideStart(program.path(), desktop);
    QCOMPARE(desktop.calls, QStringList{QStringLiteral("openUrl|file://") + program.path() +
                                        QStringLiteral("/sidestart")});
}

void StartupStepsTest::tempFolder_data()
{
    QTest::addColumn<QString>("relative"); // under a scratch folder; "<empty>" for ""
    QTest::addColumn<bool>("exists");      // whether it exists after the step
    QTest::addColumn<QString>("warning");  // the warning's text when it does not
    const QString missing =
        QStringLiteral("Temporary files folder doesn't exist. Please specify a valid path.");
    QTest::newRow("already there") << "." << true << "";
    QTest::newRow("created, one level") << "SonicMill/" << true << "";
    QTest::newRow("two levels missing") << "missing/SonicMill/" << false << missing;
    QTest::newRow("a file of that name") << "file/" << false << "/file is not a folder.";
    QTest::newRow("no folder at all") << "<empty>" << false << missing;
}

void StartupStepsTest::tempFolder()
{
    QFETCH(QString, relative);
    QFETCH(bool, exists);
    QFETCH(QString, warning);
    QTemporaryDir scratch;
    touch(scratch.path() + QStringLiteral("/file"));
    const QString folder = relative == QLatin1String("<empty>")
                               ? QString()
                               : scratch.path() + QLatin1Char('/') + relative;
    RecordingLog log;
    RecordingPrompt prompt;
    QCOMPARE(PrepareTempFolder(folder, log), exists);
    QCOMPARE(QFileInfo(folder).isDir() && !folder.isEmpty(), exists);
    QCOMPARE(WarnIfTempFolderMissing(folder, prompt), !exists);
    if (exists) {
        QVERIFY(log.main.isEmpty());
        QVERIFY(prompt.calls.isEmpty());
    } else {
        QCOMPARE(log.main, QStringList{QStringLiteral("Cannot find temp folder: ") + folder});
        QCOMPARE(prompt.calls.size(), 1);
        QVERIFY2(prompt.calls.first().startsWith(QStringLiteral("message|Warning|")) &&
                     prompt.calls.first().contains(warning),
                 qPrintable(prompt.calls.first()));
    }
    // A folder it made is private to the user.
    if (exists && relative != QLatin1String("."))
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther |
                                                    QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
}

void StartupStepsTest::folders()
{
    AppHome home(QStringLiteral("Tune Mill"));
    const AppFolders f = AppFolders::forTitle(ApplicationTitle(), QStringLiteral("/opt/mill/"));
    QCOMPARE(f.programDir, QStringLiteral("/opt/mill"));
    QCOMPARE(f.settingsDir, home.config() + QStringLiteral("/Tune Mill/"));
    QCOMPARE(f.documentsOutputDir, home.documents() + QStringLiteral("/Tune Mill/"));
    // One folder per user.
    QCOMPARE(f.defaultTempDir, home.temp() + QStringLiteral("/Tune Mill-%1/").arg(::geteuid()));
    QCOMPARE(f.settingsFile(), f.settingsDir + QStringLiteral("settings.ini"));
    QCOMPARE(f.placementFile(), f.settingsDir + QStringLiteral("pos.ini"));

    QVERIFY(!QFileInfo(f.settingsDir).isDir());
    f.createSettingsDir();
    QVERIFY(QFileInfo(f.settingsDir).isDir());
    f.createSettingsDir(); // already there: nothing happens

    // A fresh account may have no configuration folder yet: it is made too,
    // private to the user, so that the settings can be saved.
    QVERIFY(QDir(home.config()).removeRecursively());
    f.createSettingsDir();
    QVERIFY(QFileInfo(f.settingsDir).isDir());
    QCOMPARE(QFileInfo(home.config()).permissions() &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
}

QTEST_GUILESS_MAIN(StartupStepsTest)
#include "tst_startupsteps.moc"
