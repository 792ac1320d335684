/*
 * Runs CleanTempFolder on a real folder tree and checks three results against each other: the
 * files left on disk, the returned count and the lines in a RecordingLog. Qt Test calls init() and
 * cleanup() around every data row, so each row starts from the same five files under m_dir. One
 * test covers normal cleaning with and without RipStage, the other the two cases in which nothing
 * may be deleted.
 */
#include "engine/TempFolderCleaner.h"
#include "fixtures/Recorders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The temporary-folder cleanup: every file goes, whatever its name; folders stay.
class TestTempFolderCleaner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void deletesFilesAndLeavesFolders_data();
    void deletesFilesAndLeavesFolders();
    void neverCleansTheProgramFolderOrAnEmptyPath_data();
    void neverCleansTheProgramFolderOrAnEmptyPath();

private:
    void touch(const QString &relative);
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    // Owned here and valid only between init() and cleanup(); path() and touch() depend on it.
    QTemporaryDir *m_dir = nullptr;
};

void TestTempFolderCleaner::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QDir root(m_dir->path());
    QVERIFY(root.mkpath(QStringLiteral("temp/sub")));
    QVERIFY(root.mkpath(QStringLiteral("temp/RipStage/inner")));
    QVERIFY(root.mkpath(QStringLiteral("program")));
    touch(QStringLiteral("temp/unrelated.txt"));
    // On Unix a leading dot hides the file, and QDir listings leave hidden files out unless asked,
    // so this one catches a cleaner that uses the default filter.
    touch(QStringLiteral("temp/.hidden"));
    touch(QStringLiteral("temp/sub/kept.wav"));
    touch(QStringLiteral("temp/RipStage/track01.wav"));
    touch(QStringLiteral("temp/RipStage/inner/kept.wav"));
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

void TestTempFolderCleaner::deletesFilesAndLeavesFolders_data()
{
    QTest::addColumn<bool>("includeRipStage");
    QTest::addColumn<QString>("trailing");
    QTest::newRow("without RipStage") << false << "";
    QTest::newRow("with RipStage, folder text ends in a slash") << true << "/";
}

void TestTempFolderCleaner::deletesFilesAndLeavesFolders()
{
    QFETCH(bool, includeRipStage);
    QFETCH(QString, trailing);
    RecordingLog log;
    const QString temp = path(QStringLiteral("temp"));
    const int count = CleanTempFolder(temp + trailing, path(QStringLiteral("program")),
                                      includeRipStage, &log);
    // unrelated.txt and .hidden make 2; RipStage/track01.wav is the third. The kept.wav files lie
    // one folder deeper and never count.
    QCOMPARE(count, includeRipStage ? 3 : 2);
    QVERIFY(!QFile::exists(path(QStringLiteral("temp/unrelated.txt"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("temp/.hidden"))));
    QVERIFY(QFile::exists(path(QStringLiteral("temp/sub/kept.wav"))));
    QVERIFY(QFile::exists(path(QStringLiteral("temp/RipStage/inner/kept.wav"))));
    QCOMPARE(QFile::exists(path(QStringLiteral("temp/RipStage/track01.wav"))), !includeRipStage);

    // Sorted on both sides, because the order in which files are deleted is not part of the check.
    QStringList deletion = log.deletion;
    deletion.sort();
    QStringList expected{QStringLiteral("Deleted: ") + temp + QStringLiteral("/.hidden"),
                         QStringLiteral("Deleted: ") + temp + QStringLiteral("/unrelated.txt")};
    if (includeRipStage)
        expected.append(QStringLiteral("Deleted: ") + temp + QStringLiteral("/RipStage/track01.wav"));
    expected.sort();
    QCOMPARE(deletion, expected);
    // The log repeats the folder text as it was given, trailing slash included, while the deletion
    // lines above hold a single slash. The sub folder gets a "Cannot find" line in both rows,
    // RipStage in neither.
    QCOMPARE(log.main,
             (QStringList{"Started deleting temp files...", "Temp Folder: " + temp + trailing,
                          "Cannot find to delete: " + temp + "/sub",
                          QStringLiteral("Deleted %1 file(s).").arg(count),
                          "Finished deleting temp files.", ""}));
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
    const QString temp = path(QStringLiteral("temp"));
    // An empty text would name the working folder.
    const QString previous = QDir::currentPath();
    // With temp as the working folder, a cleaner that took the empty text for the current folder
    // would find real files to delete and fail the checks.
    QVERIFY(QDir::setCurrent(temp));
    // In the program folder row only the first path ends in a slash, so comparing the two texts as
    // they stand would miss that they name the same folder.
    const int count = CleanTempFolder(emptyText ? QString() : temp + QStringLiteral("/"),
                                      emptyText ? path(QStringLiteral("program")) : temp, true, &log);
    // Restored before the checks, since a failing check returns at once and would leave the
    // process inside a folder that cleanup() removes.
    QDir::setCurrent(previous);
    QCOMPARE(count, 0);
    QVERIFY(QFile::exists(path(QStringLiteral("temp/unrelated.txt"))));
    QVERIFY(QFile::exists(path(QStringLiteral("temp/RipStage/track01.wav"))));
    QVERIFY(log.deletion.isEmpty());
    QVERIFY(log.main.contains(QStringLiteral("Deleted 0 file(s).")));
}

QTEST_GUILESS_MAIN(TestTempFolderCleaner)
#include "tst_tempfoldercleaner.moc"
