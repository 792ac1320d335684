// The real program starting over settings files that are not regular files
// and over a settings folder in which nothing can be written: the start-up
// must finish (the window is shown), each problem is said on the debug
// output, the odd file is left as it is, and the program still ends on
// SIGTERM. The program is copied into a test program folder that holds every
// tool, so that it starts without a message box of its own.
#include "app/Branding.h"
#include "app/SettingsFolderCheck.h"
#include "builders/CodecList.h"
#include "ui/BottomControls.h"
#include "ui/UnitMain.h"
#include "fixtures/MainWindowFixture.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QElapsedTimer>
#include <QComboBox>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace MainWindowFixture;

class TestStartupSettingsFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void startUpFinishes_data();
    void startUpFinishes();
    void warningsAreSaidInTheWindow();

private:
    // Holds the program copy and one home folder per data row, and is removed with its contents
    // when the test object goes.
    QTemporaryDir m_dir;
    // Full path of the copied program. initTestCase sets it once, before the first data row starts
    // it.
    QString m_program;
};

namespace
{
// Gives only the file type bits, or 0 where stat fails, so a change of permissions does not count
// as a change of kind. stat follows links: the link to /dev/zero reports a character device, and
// would report a regular file if the program had replaced it with one.
mode_t kindAt(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}
} // namespace

void TestStartupSettingsFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString programDir = m_dir.path() + QStringLiteral("/program");
    QVERIFY(makeProgramFolder(programDir));
    m_program = programDir + QStringLiteral("/sonicmill");
    QVERIFY(QFile::copy(TestMedia::ProgramDir() + QStringLiteral("/sonicmill"), m_program));
    // The branding file keeps its own name and lies beside the copied program, as it does in the
    // folder it comes from.
    QVERIFY(QFile::copy(TestMedia::ProgramDir() + QLatin1Char('/') + BrandingFileName(),
                        programDir + QLatin1Char('/') + BrandingFileName()));
}

void TestStartupSettingsFiles::startUpFinishes_data()
{
    QTest::addColumn<QString>("file"); // in the settings folder; empty: the folder itself
    // Picks the branch in startUpFinishes that makes the odd file. "file" has no branch of its own
    // and ends in the last one, which writes an ordinary file.
    QTest::addColumn<QString>("kind");
    // Text that must occur exactly once in what the program writes to standard error.
    QTest::addColumn<QString>("said");
    const QString notRegular = QStringLiteral(" is not a regular file. SonicMill uses the defaults");
    // The row name also becomes the name of the row's home folder, with spaces turned into
    // underscores: "pos.ini is a FIFO" runs in "pos.ini_is_a_FIFO". Row names must therefore stay
    // unique and hold no slash.
    for (const char *file : {"settings.ini", "custom.ini", "pos.ini"})
        QTest::addRow("%s is a FIFO", file) << file << "fifo" << notRegular;
    QTest::newRow("settings.ini is a folder") << "settings.ini" << "folder" << notRegular;
    QTest::newRow("settings.ini is a link to a device") << "settings.ini" << "device" << notRegular;
    QTest::newRow("settings.ini is unreadable")
        << "settings.ini" << "unreadable" << " cannot be read: Permission denied.";
    QTest::newRow("the settings folder is a file")
        << "" << "file" << " is not a folder. Settings changed in this session are not saved. "
                             "The logs are written to ";
    QTest::newRow("the settings folder is read-only")
        << "" << "read-only" << " cannot be written: ";
}

void TestStartupSettingsFiles::startUpFinishes()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, said);
    // Permission bits do not bind the superuser, so these two kinds would show no problem at all.
    // The other rows do not depend on permissions and still run.
    if ((kind == QLatin1String("unreadable") || kind == QLatin1String("read-only")) &&
        ::geteuid() == 0)
        QSKIP("the superuser reads and writes every file");

    const QString home = m_dir.path() + QLatin1Char('/') +
                         QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
    isolateEnvironment(home);
    const QString settingsDir = home + QStringLiteral("/config/SonicMill");
    const QString path = file.isEmpty() ? settingsDir : settingsDir + QLatin1Char('/') + file;
    const QByteArray native = QFile::encodeName(path);
    // Only rows that name a file get the settings folder in advance. For the other rows the path
    // is the settings folder itself, and the branches below make it as a file or as a read-only
    // folder.
    if (!file.isEmpty())
        QVERIFY(QDir().mkpath(settingsDir));
    if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading in the usual blocking way waits for a writer, and none ever
        // comes here. A start-up that simply opened the file would hang and miss the time limit
        // below.
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("device")) {
        // /dev/zero delivers bytes without end, so reading this file up to its end would never
        // finish.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("read-only")) {
        QVERIFY(QDir().mkpath(path));
        // Reading and entering stay allowed, so the folder can be listed but no file can be
        // created in it.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else {
        QFile made(path);
        QVERIFY(made.open(QIODevice::WriteOnly));
        // The content is a well-formed settings file, so in the unreadable row only the
        // permissions stand in the way. They are narrowed after the write and the close.
        made.write("[Settings]\nCodec=3\n");
        made.close();
        if (kind == QLatin1String("unreadable"))
            QVERIFY(made.setPermissions(QFileDevice::WriteOwner));
    }
    // Taken before the program starts, to be compared once it has ended.
    const mode_t before = kindAt(path);

    // The child gets the test's environment with the folders of this row put over it, so its
    // settings, logs and temporary files stay below home.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
    env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    // The C locale keeps system error texts untranslated; the unreadable row looks for "Permission
    // denied."
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QProcess program;
    program.setProcessEnvironment(env);
    // A path that is not there: adding it writes a line to the main log.
    program.start(m_program, {home + QStringLiteral("/missing.wav")});
    QVERIFY(program.waitForStarted(10000));
    QByteArray errors;
    QElapsedTimer timer;
    timer.start();
    // Ends when the marker line is there, after 30 seconds, or when the program has stopped by
    // itself. The wait listens to standard output, so text on standard error does not wake it; the
    // 200 ms limit makes the loop look again. The text is gathered in one buffer, so a marker
    // split over two reads is still found.
    while (!errors.contains("[SonicMill]: debug test message.") && timer.elapsed() < 30000 &&
           program.state() == QProcess::Running) {
        program.waitForReadyRead(200);
        errors += program.readAllStandardError();
    }
    const bool shown = errors.contains("[SonicMill]: debug test message.");
    // Sends SIGTERM. The results are only noted here and checked after the process is gone,
    // because a failed check leaves the function at once and would leave the program running.
    program.terminate();
    const bool ended = program.waitForFinished(10000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    errors += program.readAllStandardError();
    QVERIFY2(shown, errors.constData());
    QVERIFY2(ended, "the program did not end on SIGTERM");
    const QString text = QString::fromUtf8(errors);
    // Exactly one: a missing warning fails, and so does one said twice.
    QVERIFY2(text.count(said) == 1, qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("[SonicMill]: ")) && text.contains(path),
             qPrintable(text));
    QCOMPARE(kindAt(path), before);

    // The main log went to the settings folder or, where it cannot be
    // written, to the one the warning names.
    const QString logDir = kind == QLatin1String("file") || kind == QLatin1String("read-only")
                               ? home + QStringLiteral("/state/SonicMill")
                               : settingsDir;
    // Only these two rows make the settings folder itself unusable, so only they must name the
    // state folder as the new place of the logs.
    if (kind == QLatin1String("file") || kind == QLatin1String("read-only"))
        QVERIFY2(text.contains(QStringLiteral("The logs are written to ") + logDir +
                               QStringLiteral("/ instead.")),
                 qPrintable(text));
    QTRY_VERIFY(QFileInfo(logDir + QStringLiteral("/log_main.txt")).isFile());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner);
}

// In the window: the start-up check's texts come in "Warning" boxes once
// the window is shown, one each, and the window goes on with the defaults.
void TestStartupSettingsFiles::warningsAreSaidInTheWindow()
{
    World world;
    const AppFolders folders = world.folders();
    QVERIFY(QDir().mkpath(folders.settingsDir));
    QCOMPARE(::mkfifo(QFile::encodeName(folders.settingsFile()).constData(), 0600), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), folders.customFile()));
    // The check is run by hand here and its texts are handed to the window through the context,
    // which has to be filled before the form is built from it.
    const SettingsFolderCheck check = CheckSettingsFolder(folders, Title);
    // The folder itself can be written, so the logs stay in it although two files in it are odd.
    QCOMPARE(check.logDir, folders.settingsDir);
    // One warning for the FIFO and one for the link to the device.
    QCOMPARE(check.warnings.size(), 2);

    MainFormContext context = world.context();
    context.startupWarnings = check.warnings;
    {
        TMainForm form(context);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The fixture records each box as "message|Warning|text", so the count shows that every
        // warning came up exactly once.
        for (const QString &warning : check.warnings)
            QCOMPARE(world.prompt.calls.count(QStringLiteral("message|Warning|") + warning), 1);
        // The settings file's warning comes first, before the one for the custom file.
        QVERIFY(world.prompt.calls.constFirst().contains(folders.settingsFile()));
        QCOMPARE(form.bottom()->AudioCodecList->currentIndex(), CodecIndexForKind(etLAME));
        form.close();
    }
    // Checked after the form is closed and destroyed, so a save at closing that replaced the FIFO
    // would be noticed too.
    QCOMPARE(kindAt(folders.settingsFile()), mode_t(S_IFIFO));
}

QTEST_MAIN(TestStartupSettingsFiles)
#include "tst_startupsettingsfiles.moc"
