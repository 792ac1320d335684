#include "app/GeneralSettings.h"
#include "app/GeneralSettingsRules.h"
#include "app/OpenWithEntry.h"
#include "app/TempFolderGuard.h"
#include "engine/RunJournal.h"
#include "engine/TempFolderCleaner.h"
#include "fixtures/AppHome.h"
#include "fixtures/Recorders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

// The temporary folder is emptied at every start, run and close: the folders
// that hold the user's or the program's files are refused as temporary
// folder. Beside it: the repair of hand-edited number texts and the
// "Open With" desktop entry.
class TempFolderGuardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void refusals_data();
    void refusals();
    void linkToHomeIsRefused();
    void refusedPlaceFallsBackToTheDefault();
    void cleanerLeavesTheHomeFolderAlone();
    void numberTextsAreRepaired();
    void openWithEntryRoundTrip();
    void openWithEntryQuotesTheExecutable();

private:
    QString path(const QString &relative) const { return m_home->root() + QLatin1Char('/') + relative; }
    TempFolderSurroundings around() const;
    std::unique_ptr<AppHome> m_home;
};

void TempFolderGuardTest::init()
{
    m_home = std::make_unique<AppHome>();
    for (const char *dir : {"program", "config/SonicMill", "out/music", "src/album", "scratch",
                            "private", "elsewhere"})
        QVERIFY(QDir().mkpath(path(QLatin1String(dir))));
    QVERIFY(QFile::link(path(QStringLiteral("elsewhere")), path(QStringLiteral("linked"))));
    QFile plain(path(QStringLiteral("a file")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    // A folder of another user, where the machine lets the test make one.
    QVERIFY(QDir().mkpath(path(QStringLiteral("foreign"))));
    if (::geteuid() == 0)
        QVERIFY(::chown(QFile::encodeName(path(QStringLiteral("foreign"))).constData(), 65534,
                        65534) == 0);
}

void TempFolderGuardTest::cleanup()
{
    m_home.reset();
}

TempFolderSurroundings TempFolderGuardTest::around() const
{
    TempFolderSurroundings a =
        TempFolderSurroundings::forProgram(path(QStringLiteral("program")),
                                           path(QStringLiteral("config/SonicMill/")));
    a.outputFolder = path(QStringLiteral("out/music"));
    a.sourceFolders = {path(QStringLiteral("src/album"))};
    return a;
}

void TempFolderGuardTest::refusals_data()
{
    QTest::addColumn<QString>("folder"); // "~" is the test's home folder
    QTest::addColumn<QString>("refusal"); // a part of the message; empty: accepted
    QTest::newRow("own empty folder") << "~/scratch" << "";
    QTest::newRow("a fine private folder") << "~/private/" << "";
    QTest::newRow("new folder below the output folder")
        << "~/out/music/tmp" << "Please select a folder outside the output folder";
    QTest::newRow("folder inside a source folder")
        << "~/src/album/.scratch" << "outside a source folder";
    QTest::newRow("folder inside the settings folder")
        << "~/config/SonicMill/tmp" << "outside the settings folder";
    QTest::newRow("default under the system temp") << "~/tmp/SonicMill-1000/" << "";
    QTest::newRow("a symbolic link") << "~/linked" << "/linked is a symbolic link.";
    QTest::newRow("a file") << "~/a file" << "/a file is not a folder.";
    QTest::newRow("another user's folder") << "~/foreign" << "/foreign belongs to another user.";
    QTest::newRow("empty text") << "" << "Please select a temp folder.";
    QTest::newRow("program folder") << "~/program/"
                                    << "Please select a folder other than SonicMill's program folder.";
    QTest::newRow("parent of the program folder") << "~"
                                                  << "SonicMill's program folder";
    QTest::newRow("root") << "/" << "Please select a folder other than the root folder (/).";
    QTest::newRow("settings folder") << "~/config/SonicMill" << "other than the settings folder";
    QTest::newRow("parent of settings") << "~/config" << "does not hold the settings folder";
    QTest::newRow("output folder") << "~/out/music/" << "other than the output folder";
    QTest::newRow("parent of output") << "~/out" << "does not hold the output folder";
    QTest::newRow("source folder") << "~/src/album" << "other than a source folder";
    QTest::newRow("dot segments") << "~/scratch/../src" << "does not hold a source folder";
}

void TempFolderGuardTest::refusals()
{
    QFETCH(QString, folder);
    QFETCH(QString, refusal);
    if (refusal.contains(QLatin1String("another user")) && ::geteuid() != 0)
        QSKIP("making a folder of another user needs root");
    folder.replace(QLatin1Char('~'), m_home->root());
    const QString got = TempFolderRefusal(folder, around());
    if (refusal.isEmpty())
        QVERIFY2(got.isEmpty(), qPrintable(got));
    else
        QVERIFY2(got.contains(refusal), qPrintable(got));
}

// A stored folder inside the output folder gives way to the default one,
// said once; a fine folder and the default itself (nowhere to fall back to)
// stay.
void TempFolderGuardTest::refusedPlaceFallsBackToTheDefault()
{
    const QString out = path(QStringLiteral("out"));
    const QString fallbackTo = path(QStringLiteral("default-temp"));
    const TempFolderSurroundings around = TempFolderSurroundings::forRun(
        path(QStringLiteral("program")), path(QStringLiteral("settings")), out,
        {path(QStringLiteral("music/a.flac"))});
    const QString message = TempFolderFallback(out + QStringLiteral("/scratch"), around, fallbackTo);
    QVERIFY2(message.contains(fallbackTo + QStringLiteral(" is used instead.")), qPrintable(message));
    QCOMPARE(TempFolderFallback(path(QStringLiteral("scratch")), around, fallbackTo), QString());
    const TempFolderSurroundings holdingDefault = TempFolderSurroundings::forRun(
        path(QStringLiteral("program")), path(QStringLiteral("settings")), fallbackTo, {});
    QCOMPARE(TempFolderFallback(fallbackTo, holdingDefault, fallbackTo), QString());
}

void TempFolderGuardTest::linkToHomeIsRefused()
{
    // A program folder elsewhere, so that only the home rule can refuse.
    TempFolderSurroundings a = around();
    a.programDir = QStringLiteral("/nonexistent/program");
    QVERIFY(QFile::link(m_home->root(), path(QStringLiteral("scratch/home-link"))));
    const QString got = TempFolderRefusal(path(QStringLiteral("scratch/home-link")), a);
    QVERIFY2(got.contains(QStringLiteral("your home folder")), qPrintable(got));
    // A folder that does not exist yet below a link is followed too.
    QVERIFY(TempFolderRefusal(path(QStringLiteral("scratch/home-link/new/..")), a)
                .contains(QStringLiteral("home folder")));
}

void TempFolderGuardTest::cleanerLeavesTheHomeFolderAlone()
{
    // A settings file edited by hand that names the home folder as the
    // temporary folder: the cleaning deletes nothing there and says why.
    QFile file(path(QStringLiteral("letter.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    RecordingLog log;
    QCOMPARE(CleanTempFolder(m_home->root() + QLatin1Char('/'), QStringLiteral("/nonexistent/program"),
                             true, &log),
             0);
    QVERIFY(QFile::exists(path(QStringLiteral("letter.txt"))));
    QVERIFY(log.deletion.isEmpty());
    QVERIFY(log.main.filter(QStringLiteral("Temp folder not cleaned: ")).size() == 1);
    // A work folder of its own below is cleaned as before.
    const QString work =
        MakeWorkFolder(path(QStringLiteral("scratch")), WindowWorkFolderName(::getpid()));
    QVERIFY(!work.isEmpty());
    QFile inside(work + QStringLiteral("/old.wav"));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.close();
    QVERIFY(CleanTempFolder(work, QStringLiteral("/nonexistent/program"), true, &log) >= 1);
    QVERIFY(!inside.exists());
}

void TempFolderGuardTest::numberTextsAreRepaired()
{
    GeneralSettings s;
    s.artworkWidth = QStringLiteral("-5");
    s.artworkHeight = QStringLiteral("640");
    s.fileLengthSeconds = QStringLiteral("99999999999999999999");
    s.folderDepth = QStringLiteral("0");
    const QStringList fixed = RepairGeneralSettingsTexts(s);
    QCOMPARE(fixed, (QStringList{QStringLiteral("artw"), QStringLiteral("filelength2"),
                                 QStringLiteral("dirdepth")}));
    QCOMPARE(s.artworkWidth, QStringLiteral("300"));
    QCOMPARE(s.artworkHeight, QStringLiteral("640"));
    QCOMPARE(s.fileLengthSeconds, QStringLiteral("1800"));
    QCOMPARE(s.folderDepth, QStringLiteral("1"));
}

void TempFolderGuardTest::openWithEntryRoundTrip()
{
    // A program without an installed entry (its build tree): the user's own
    // entry, its icon by theme name, copied into the user's theme.
    OpenWithPlaces places = UserOpenWithPlaces();
    QVERIFY2(places.applicationsFolder.startsWith(m_home->root()), qPrintable(places.applicationsFolder));
    QVERIFY2(places.iconThemeFolder.startsWith(m_home->root()), qPrintable(places.iconThemeFolder));
    QVERIFY2(places.installedEntry.isEmpty(), qPrintable(places.installedEntry));
    const QString apps = places.applicationsFolder;
    const QString icon = QStringLiteral(SONICMILL_PROGRAM_DIR "/icon.png");
    const QString themed = places.iconThemeFolder + QStringLiteral("/64x64/apps/sonicmill.png");
    // Unregistering what was never registered names the failing step.
    QCOMPARE(UnregisterOpenWithEntry(places, QStringLiteral("SonicMill"), icon), 0);
    QCOMPARE(RegisterOpenWithEntry(places, QStringLiteral("SonicMill"),
                                   QStringLiteral("/opt/sonicmill/sonicmill"), icon),
             -1);
    const QString file = OpenWithEntryFile(apps, QStringLiteral("SonicMill"));
    QFile entry(file);
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    QVERIFY(text.contains(QStringLiteral("Name=Encode with SonicMill\n")));
    QVERIFY(text.contains(QStringLiteral("Exec=\"/opt/sonicmill/sonicmill\" %F\n")));
    QVERIFY(text.contains(QStringLiteral("Icon=sonicmill\n")));
    QVERIFY(text.contains(QStringLiteral("audio/flac;")));
    QVERIFY(text.contains(QStringLiteral("video/mp4;")));
    QVERIFY(QFileInfo(themed).isFile());
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
        QProcess run;
        run.start(validator, {file});
        QVERIFY(run.waitForFinished(30000));
        QVERIFY2(run.exitCode() == 0, run.readAllStandardOutput().constData());
    }
    QCOMPARE(UnregisterOpenWithEntry(places, QStringLiteral("SonicMill"), icon), -1);
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists(themed));
    QCOMPARE(UnregisterOpenWithEntry(places, QStringLiteral("SonicMill"), icon), 1);

    // An installed program: its entry is the one row in "Open With", so
    // registering writes nothing, and removes an entry written before.
    QVERIFY(RegisterOpenWithEntry(places, QStringLiteral("SonicMill"), QStringLiteral("/x"), icon) == -1);
    const QString installed = path(QStringLiteral("usr/share/applications/sonicmill.desktop"));
    QVERIFY(QDir().mkpath(QFileInfo(installed).path()));
    QVERIFY(QFile::copy(QStringLiteral(SONICMILL_SOURCE_DIR "/packaging/sonicmill.desktop"), installed));
    qputenv("XDG_DATA_DIRS", path(QStringLiteral("usr/share")).toUtf8());
    places = UserOpenWithPlaces();
    qunsetenv("XDG_DATA_DIRS");
    QCOMPARE(places.installedEntry, installed);
    QCOMPARE(RegisterOpenWithEntry(places, QStringLiteral("SonicMill"), QStringLiteral("/x"), icon), -1);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(QDir(apps).entryList(QDir::Files), QStringList());
    QCOMPARE(QFileInfo(installed).size(),
             QFileInfo(QStringLiteral(SONICMILL_SOURCE_DIR "/packaging/sonicmill.desktop")).size());

    // A folder that cannot be made (a file in its place) fails at step 0.
    QFile blocker(path(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    places = OpenWithPlaces{path(QStringLiteral("blocker/apps")), QString(), QString()};
    QCOMPARE(RegisterOpenWithEntry(places, QStringLiteral("SonicMill"), QStringLiteral("/x"), QString()),
             0);
}

void TempFolderGuardTest::openWithEntryQuotesTheExecutable()
{
    // A path with the reserved characters reaches the launcher unchanged:
    // the entry format's escaping of the Exec value, then of the string.
    QCOMPARE(DesktopExecArgument(QStringLiteral("/a b/$x\"`\\100%")),
             QStringLiteral("\"/a b/\\$x\\\"\\`\\\\100%%\""));
    const QString text = OpenWithEntryText(QStringLiteral("SonicMill"), QStringLiteral("/p\\q"),
                                           QString());
    QVERIFY2(text.contains(QStringLiteral("Exec=\"/p\\\\\\\\q\" %F\n")), qPrintable(text));
}

QTEST_GUILESS_MAIN(TempFolderGuardTest)
#include "tst_tempfolderguard.moc"
