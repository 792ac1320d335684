#include "engine/RunJournal.h"
#include "engine/TempFolderCleaner.h"
#include "fixtures/Recorders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// The temporary-folder cleanup removes only what the program made: every
// file of a work folder of its own, and elsewhere (the temporary folder
// itself, which may hold the user's files) only its GUID-named files.
class TestTempFolderCleaner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void workFolderIsEmptied_data();
    void workFolderIsEmptied();
    void sharedFolderKeepsWhatIsNotTheProgramsOwn();
    void closingRemovesTheWorkFolderWhole();
    void neverCleansTheProgramFolderOrAnEmptyPath_data();
    void neverCleansTheProgramFolderOrAnEmptyPath();

private:
    void touch(const QString &relative);
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    QTemporaryDir *m_dir = nullptr;
    QString m_work; // "temp/window-<pid>", relative
};

void TestTempFolderCleaner::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QDir root(m_dir->path());
    QVERIFY(root.mkpath(QStringLiteral("temp/sub")));
    QVERIFY(root.mkpath(QStringLiteral("temp/RipStage/inner")));
    QVERIFY(root.mkpath(QStringLiteral("program")));
    // The user's own files in the temporary folder.
    touch(QStringLiteral("temp/unrelated.txt"));
    touch(QStringLiteral("temp/.hidden"));
    touch(QStringLiteral("temp/rename1.txt"));
    touch(QStringLiteral("temp/sub/kept.wav"));
    touch(QStringLiteral("temp/RipStage/track01.wav"));
    // The program's own.
    m_work = QStringLiteral("temp/") + WindowWorkFolderName(::getpid());
    QVERIFY(!MakeWorkFolder(path(QStringLiteral("temp")), WindowWorkFolderName(::getpid()))
                 .isEmpty());
    QVERIFY(root.mkpath(m_work + QStringLiteral("/sub")));
    QVERIFY(root.mkpath(m_work + QStringLiteral("/RipStage/inner")));
    touch(QStringLiteral("temp/{0A1B2C3D-0000-4000-8000-00000000ABCD}.wav"));
    touch(m_work + QStringLiteral("/rename1.txt"));
    touch(m_work + QStringLiteral("/.hidden"));
    touch(m_work + QStringLiteral("/sub/kept.wav"));
    touch(m_work + QStringLiteral("/RipStage/01.wav"));
    touch(m_work + QStringLiteral("/RipStage/inner/kept.wav"));
}

void TestTempFolderCleaner::cleanup()
{
    // The QTemporaryDir destructor also removes the folder and whatever the test left in it.
    delete m_dir;
    m_dir = nullptr;
}

void TestTempFolderCleaner::touch(const QString &relative)
{
    // QFile creates no folders, so init() has to make the parent folder first.
    QFile file(path(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

void TestTempFolderCleaner::workFolderIsEmptied_data()
{
    QTest::addColumn<bool>("includeRipStage");
    QTest::addColumn<QString>("trailing");
    QTest::newRow("without RipStage") << false << "";
    QTest::newRow("with RipStage, folder text ends in a slash") << true << "/";
}

void TestTempFolderCleaner::workFolderIsEmptied()
{
    QFETCH(bool, includeRipStage);
    QFETCH(QString, trailing);
    RecordingLog log;
    const QString work = path(m_work);
    const int count = CleanTempFolder(work + trailing, path(QStringLiteral("program")),
                                      includeRipStage, &log);
    // rename1.txt, .hidden and the journal that marks the folder.
    QCOMPARE(count, includeRipStage ? 4 : 3);
    QCOMPARE(QDir(work).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(QFile::exists(work + QStringLiteral("/sub/kept.wav")));
    QVERIFY(QFile::exists(work + QStringLiteral("/RipStage/inner/kept.wav")));
    QCOMPARE(QFile::exists(work + QStringLiteral("/RipStage/01.wav")), !includeRipStage);
    QVERIFY(log.deletion.contains(QStringLiteral("Deleted: ") + work + QStringLiteral("/rename1.txt")));
    QCOMPARE(log.main.first(), QStringLiteral("Started deleting temp files..."));
    QVERIFY(log.main.contains("Cannot find to delete: " + work + "/sub"));
    QVERIFY(log.main.contains(QStringLiteral("Deleted %1 file(s).").arg(count)));
    // Nothing outside the work folder was touched.
    for (const char *kept : {"temp/unrelated.txt", "temp/.hidden", "temp/rename1.txt",
                             "temp/RipStage/track01.wav"})
        QVERIFY2(QFile::exists(path(QLatin1String(kept))), kept);
}

void TestTempFolderCleaner::sharedFolderKeepsWhatIsNotTheProgramsOwn()
{
    // A temporary folder the user chose (start-up): nothing in it is the
    // program's but its work folders, and those are cleaned on their own
    // terms. The user's files stay, even one named like a rename list or a
    // GUID-named file another program left, and so does the ripper's folder
    // of an older version.
    RecordingLog log;
    const QString temp = path(QStringLiteral("temp"));
    QCOMPARE(CleanTempFolder(temp, path(QStringLiteral("program")), true, &log), 0);
    for (const char *kept : {"temp/unrelated.txt", "temp/.hidden", "temp/rename1.txt",
                             "temp/{0A1B2C3D-0000-4000-8000-00000000ABCD}.wav",
                             "temp/sub/kept.wav", "temp/RipStage/track01.wav"})
        QVERIFY2(QFile::exists(path(QLatin1String(kept))), kept);
    QVERIFY(QFile::exists(path(m_work) + QStringLiteral("/rename1.txt")));
    QVERIFY(log.deletion.isEmpty());
}

void TestTempFolderCleaner::closingRemovesTheWorkFolderWhole()
{
    RecordingLog log;
    // A folder that is not a work folder is never removed.
    QCOMPARE(RemoveWorkFolder(path(QStringLiteral("temp")), path(QStringLiteral("program")), &log), 0);
    QVERIFY(QFileInfo(path(QStringLiteral("temp"))).isDir());
    QVERIFY(RemoveWorkFolder(path(m_work), path(QStringLiteral("program")), &log) > 0);
    QVERIFY(!QFileInfo::exists(path(m_work)));
    QVERIFY(QFile::exists(path(QStringLiteral("temp/unrelated.txt"))));
    QVERIFY(QFile::exists(path(QStringLiteral("temp/sub/kept.wav"))));
}

void TestTempFolderCleaner::neverCleansTheProgramFolderOrAnEmptyPath_data()
{
    QTest::addColumn<bool>("emptyText");
    QTest::newRow("temporary folder is the program folder") << false;
    QTest::newRow("empty temporary folder text") << true;
}

void TestTempFolderCleaner::neverCleansTheProgramFolderOrAnEmptyPath()
{
    QFETCH(bool, emptyText);
    RecordingLog log;
    const QString temp = path(m_work);
    // An empty text would name the working folder.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(temp));
    const int count = CleanTempFolder(emptyText ? QString() : temp + QStringLiteral("/"),
                                      emptyText ? path(QStringLiteral("program")) : temp, true, &log);
    QDir::setCurrent(previous);
    QCOMPARE(count, 0);
    QVERIFY(QFile::exists(path(m_work + QStringLiteral("/rename1.txt"))));
    QVERIFY(QFile::exists(path(m_work + QStringLiteral("/RipStage/01.wav"))));
    QVERIFY(log.deletion.isEmpty());
    QVERIFY(log.main.contains(QStringLiteral("Deleted 0 file(s).")));
}

QTEST_GUILESS_MAIN(TestTempFolderCleaner)
#include "tst_tempfoldercleaner.moc"
