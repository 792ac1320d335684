// The rename tool, run as the rename stage runs it: the three existing-file
// modes against a final file that exists or not, on one file system and
// across two, and the failures, after which nothing is lost.

#include "builders/RenameList.h"
#include "common/CommandLine.h"
#include "fixtures/CompanionMedia.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CompanionMedia;

namespace
{

// Three distinct contents, so that reading a file back tells which one ended up there: the moved
// result, the file that held the final name, or the one that held the first index.
const QByteArray kNew = "new result";
const QByteArray kOld = "existing file";
const QByteArray kOldIndexed = "existing indexed file";

// A name with a leading blank, quotes and text outside ASCII.
const QString kBase = QStringLiteral(" Sóng \"x\" ✓");
// Kept apart from the base because an index goes between the two, as in base + "_1" + ".mp3".
const QString kExtension = QStringLiteral(".mp3");

// Gives the device number of the file system that holds the path, or 0 when stat fails. Two paths
// with different numbers can't be joined by a plain rename.
dev_t deviceOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : dev_t(0);
}

// Passes one argument string, as opposed to a list: a quoted blank in the place of the program
// name, then the quoted list path.
TestMedia::ToolResult runNamesetter(const QString &listPath)
{
    return RunCompanion(QStringLiteral("namesetter"),
                        QStringLiteral("\" \" ") + QuoteArg(listPath));
}

} // namespace

// Each test builds an output folder and mostly a separate work folder, writes an intermediate file
// and a rename list, runs the tool on that list, then compares contents and folder listings. Qt
// Test calls initTestCase first, which decides whether a second file system is available, and
// feeds each test the rows of its _data function. Rows that need the second file system are
// skipped without it.
class TestNamesetter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void movesUnderEveryMode_data();
    void movesUnderEveryMode();
    void createsTheMissingFolder();
    void takesTheBlankPlaceholderToo();
    void failuresLoseNothing_data();
    void failuresLoseNothing();
    void stopLeavesNoHiddenCopy();

private:
    QString m_otherFileSystem; // a folder on another file system, or empty
    // Created with the test object and removed with it, so it outlasts the work folders that the
    // tests make inside it.
    QTemporaryDir m_shm{QStringLiteral("/dev/shm/namesetter-test-XXXXXX")};
};

void TestNamesetter::initTestCase()
{
    QVERIFY(QFileInfo(TestMedia::ProgramDir() + QStringLiteral("/namesetter")).isExecutable());
    // An invalid folder or an equal device number leaves m_otherFileSystem empty, which is what
    // the tests check before they skip.
    if (m_shm.isValid() && deviceOf(m_shm.path()) != deviceOf(QDir::tempPath()))
        m_otherFileSystem = m_shm.path();
}

void TestNamesetter::movesUnderEveryMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("finalExists");
    QTest::addColumn<bool>("firstIndexTaken");
    QTest::addColumn<bool>("acrossFileSystems");
    QTest::addColumn<QString>("newResultAt"); // suffix before the extension
    QTest::addColumn<QByteArray>("atFinal");

    for (bool across : {false, true}) {
        const char *where = across ? ", across file systems" : "";
        // Adds the file system to the row name, so that the two passes of the loop give distinct
        // names. It returns a pointer because newRow returns a reference, hence the *row below.
        auto row = [&](const char *name) {
            return &QTest::newRow(qPrintable(QString::fromLatin1(name) + QLatin1String(where)));
        };
        *row("add index, no final") << 1 << false << false << across << "" << kNew;
        *row("add index, final exists") << 1 << true << false << across << "_1" << kOld;
        *row("add index, final and _1 exist") << 1 << true << true << across << "_1_2" << kOld;
        *row("skip, no final") << 2 << false << false << across << "" << kNew;
        *row("skip, final exists") << 2 << true << false << across << "<none>" << kOld;
        *row("overwrite, no final") << 3 << false << false << across << "" << kNew;
        *row("overwrite, final exists") << 3 << true << false << across << "" << kNew;
    }
}

void TestNamesetter::movesUnderEveryMode()
{
    QFETCH(int, mode);
    QFETCH(bool, finalExists);
    QFETCH(bool, firstIndexTaken);
    QFETCH(bool, acrossFileSystems);
    QFETCH(QString, newResultAt);
    QFETCH(QByteArray, atFinal);
    if (acrossFileSystems && m_otherFileSystem.isEmpty())
        QSKIP("/dev/shm is not a file system of its own here");

    // Created in the temp folder, which initTestCase compared with /dev/shm, so a work folder
    // under m_otherFileSystem is on another device.
    QTemporaryDir out;
    QTemporaryDir work(acrossFileSystems ? m_otherFileSystem + QStringLiteral("/work-XXXXXX")
                                         : QDir::tempPath() + QStringLiteral("/work-XXXXXX"));
    // On one file system the intermediate sits in the output folder itself, beside the final name.
    // Across two it sits in the work folder.
    const QString intermediate =
        (acrossFileSystems ? work.path() : out.path()) + QStringLiteral("/{0F1E2D3C}.mp3");
    const QString finalPath = out.filePath(kBase + kExtension);
    QVERIFY(WriteAll(intermediate, kNew));
    // The final name is expected in every row: it holds either the new result or the file that was
    // there before.
    QStringList expectedEntries = {kBase + kExtension};
    if (finalExists)
        QVERIFY(WriteAll(finalPath, kOld));
    if (firstIndexTaken) {
        QVERIFY(WriteAll(out.filePath(kBase + QStringLiteral("_1") + kExtension), kOldIndexed));
        expectedEntries.append(kBase + QStringLiteral("_1") + kExtension);
    }
    // An empty suffix would add the final name a second time. With final and _1 both taken, the
    // suffix is "_1_2" and not "_2", so three entries are expected: base, base_1 and base_1_2.
    if (!newResultAt.isEmpty() && newResultAt != QLatin1String("<none>"))
        expectedEntries.append(kBase + newResultAt + kExtension);
    expectedEntries.sort();

    RenameList list;
    // The mode column holds the plain numbers 1 to 3, so this cast relies on the enumerators
    // having those values.
    list.mode = static_cast<ExistingFileMode>(mode);
    list.intermediatePath = intermediate;
    list.finalPath = finalPath;
    const QString listPath = work.filePath(QStringLiteral("rename0.txt"));
    QString error;
    QVERIFY2(WriteRenameList(listPath, list, &error), qPrintable(error));

    const TestMedia::ToolResult result = runNamesetter(listPath);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    // Holds for skip too: the intermediate is removed even when its content isn't kept.
    QVERIFY(!QFileInfo::exists(intermediate));
    QCOMPARE(ReadAll(finalPath), atFinal);
    if (newResultAt != QLatin1String("<none>"))
        QCOMPARE(ReadAll(out.filePath(kBase + newResultAt + kExtension)), kNew);
    if (firstIndexTaken)
        QCOMPARE(ReadAll(out.filePath(kBase + QStringLiteral("_1") + kExtension)), kOldIndexed);
    // Comparing the whole listing also catches a leftover temporary copy or a result under an
    // unexpected name.
    QCOMPARE(FolderEntries(out.path()), expectedEntries);
    // The tool leaves the list file in place; nothing else may remain beside it.
    QCOMPARE(FolderEntries(work.path()), QStringList{QStringLiteral("rename0.txt")});
}

void TestNamesetter::createsTheMissingFolder()
{
    QTemporaryDir out;
    const QString intermediate = out.filePath(QStringLiteral("{guid}.flac"));
    // Two folder levels are missing, so making only the last one would not be enough.
    const QString finalPath = out.filePath(QStringLiteral("Artist/Album_FLAC/01 x.flac"));
    QVERIFY(WriteAll(intermediate, kNew));
    RenameList list{ExistingFileMode::AddIndex, intermediate, finalPath};
    QString error;
    QVERIFY(WriteRenameList(out.filePath(QStringLiteral("list.txt")), list, &error));
    const TestMedia::ToolResult result = runNamesetter(out.filePath(QStringLiteral("list.txt")));
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QCOMPARE(ReadAll(finalPath), kNew);
    QVERIFY(!QFileInfo::exists(intermediate));
}

void TestNamesetter::takesTheBlankPlaceholderToo()
{
    // However the argument string is split, the quoted blank that stands for
    // the program name must not be taken for the list.
    QTemporaryDir out;
    const QString intermediate = out.filePath(QStringLiteral("{guid}.ogg"));
    const QString finalPath = out.filePath(QStringLiteral("final.ogg"));
    QVERIFY(WriteAll(intermediate, kNew));
    QString error;
    QVERIFY(WriteRenameList(out.filePath(QStringLiteral("list.txt")),
                            {ExistingFileMode::Overwrite, intermediate, finalPath}, &error));
    // Arguments go as a list here, so the blank is an argument of its own, ahead of the list path.
    const TestMedia::ToolResult result =
        TestMedia::Run(TestMedia::ProgramDir() + QStringLiteral("/namesetter"),
                       {QStringLiteral(" "), out.filePath(QStringLiteral("list.txt"))});
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QCOMPARE(ReadAll(finalPath), kNew);
}

// The list text is written out by hand instead of through WriteRenameList, so that malformed lists
// can be tested too. A well-formed one has a byte order mark, then the mode, the intermediate path
// and the final path, each line ended by CR LF.
void TestNamesetter::failuresLoseNothing_data()
{
    QTest::addColumn<QByteArray>("listText"); // %I intermediate, %F final
    QTest::addColumn<QString>("finalSetup");
    QTest::addColumn<bool>("acrossFileSystems");

    // Kept as a separate value because a hex escape takes in every hex digit after it: written in
    // one literal with the mode, "\xBF" and "1" would merge.
    const QByteArray bom = "\xEF\xBB\xBF";
    QTest::newRow("no list file") << QByteArray("<no list>") << "" << false;
    QTest::newRow("two lines") << bom + "1\r\n%I\r\n"
                               << "" << false;
    QTest::newRow("four lines") << bom + "1\r\n%I\r\n%F\r\nextra\r\n"
                                << "" << false;
    QTest::newRow("mode 4") << bom + "4\r\n%I\r\n%F\r\n"
                            << "" << false;
    QTest::newRow("mode text") << bom + "overwrite\r\n%I\r\n%F\r\n"
                               << "" << false;
    QTest::newRow("empty final path") << bom + "3\r\n%I\r\n\r\n"
                                      << "" << false;
    // Names a file that was never made, while the real intermediate stays on disk for the check
    // that it is unchanged.
    QTest::newRow("intermediate missing") << bom + "3\r\n%I.gone\r\n%F\r\n"
                                          << "" << false;
    QTest::newRow("folder cannot be made") << bom + "1\r\n%I\r\n%F\r\n"
                                           << "parent is a file" << false;
    // Overwrite mode, so that an index or a skip can't get round the folder that blocks the final
    // name.
    QTest::newRow("final is a folder") << bom + "3\r\n%I\r\n%F\r\n"
                                       << "final is a folder" << false;
    QTest::newRow("final is a folder, across file systems") << bom + "3\r\n%I\r\n%F\r\n"
                                                            << "final is a folder" << true;
}

void TestNamesetter::failuresLoseNothing()
{
    QFETCH(QByteArray, listText);
    QFETCH(QString, finalSetup);
    QFETCH(bool, acrossFileSystems);
    if (acrossFileSystems && m_otherFileSystem.isEmpty())
        QSKIP("/dev/shm is not a file system of its own here");

    QTemporaryDir out;
    QTemporaryDir work(acrossFileSystems ? m_otherFileSystem + QStringLiteral("/work-XXXXXX")
                                         : QDir::tempPath() + QStringLiteral("/work-XXXXXX"));
    // Always in the work folder, so the output folder holds only what finalSetup puts there.
    const QString intermediate = work.filePath(QStringLiteral("{guid}.wv"));
    QVERIFY(WriteAll(intermediate, kNew));
    QString finalPath = out.filePath(QStringLiteral("final.wv"));
    if (finalSetup == QLatin1String("parent is a file")) {
        QVERIFY(WriteAll(out.filePath(QStringLiteral("blocker")), kOld));
        // A path below a regular file: the parent folder can't be created.
        finalPath = out.filePath(QStringLiteral("blocker/final.wv"));
    } else if (finalSetup == QLatin1String("final is a folder")) {
        QVERIFY(QDir().mkpath(finalPath));
        // Makes the folder non-empty, and gives the last check a file whose loss would show.
        QVERIFY(WriteAll(finalPath + QStringLiteral("/inside"), kOld));
    }
    const QString listPath = work.filePath(QStringLiteral("rename1.txt"));
    // For "<no list>" the path is still passed to the tool, but nothing exists there.
    if (listText != "<no list>") {
        QByteArray text = listText;
        text.replace("%I", QFile::encodeName(intermediate));
        text.replace("%F", QFile::encodeName(finalPath));
        QVERIFY(WriteAll(listPath, text));
    }
    // Taken after all the setup, so any difference later comes from the tool.
    const QStringList outBefore = FolderEntries(out.path());
    const QStringList workBefore = FolderEntries(work.path());

    const TestMedia::ToolResult result = runNamesetter(listPath);
    QVERIFY(result.exitCode != 0);
    QVERIFY(!result.output.trimmed().isEmpty());
    // With the outer line ends trimmed, no newline may be left: the message is exactly one line.
    QCOMPARE(result.output.trimmed().count(QLatin1Char('\n')), 0);
    QCOMPARE(ReadAll(intermediate), kNew);
    QCOMPARE(FolderEntries(out.path()), outBefore);
    QCOMPARE(FolderEntries(work.path()), workBefore);
    if (finalSetup == QLatin1String("final is a folder"))
        QCOMPARE(ReadAll(finalPath + QStringLiteral("/inside")), kOld);
}

void TestNamesetter::stopLeavesNoHiddenCopy()
{
    // Stop terminates the tool while it copies across file systems. The
    // intermediate is a pipe here, so the copy waits, half done, for the
    // test: the hidden copy in the output folder must go with the process.
    if (m_otherFileSystem.isEmpty())
        QSKIP("/dev/shm is not a file system of its own here");
    QTemporaryDir out;
    QTemporaryDir work(m_otherFileSystem + QStringLiteral("/work-XXXXXX"));
    const QString intermediate = work.filePath(QStringLiteral("{guid}.mp3"));
    QCOMPARE(::mkfifo(QFile::encodeName(intermediate).constData(), 0600), 0);
    QString error;
    QVERIFY(WriteRenameList(
        work.filePath(QStringLiteral("list.txt")),
        {ExistingFileMode::Overwrite, intermediate, out.filePath(QStringLiteral("final.mp3"))},
        &error));

    // Started directly and not through a helper that returns a finished result, because the test
    // has to act while the tool runs.
    QProcess tool;
    tool.start(TestMedia::ProgramDir() + QStringLiteral("/namesetter"),
               {work.filePath(QStringLiteral("list.txt"))});
    QVERIFY(tool.waitForStarted());
    // Open the pipe's writing end once the tool has opened the reading end.
    int fd = -1;
    // One clock for both waiting loops, so together they get about 20 seconds.
    QElapsedTimer waited;
    waited.start();
    while (fd < 0 && waited.elapsed() < 20000) {
        // Without O_NONBLOCK this open would hang until a reader came, perhaps forever. With it
        // the call fails while there is no reader, and the loop tries again.
        fd = ::open(QFile::encodeName(intermediate).constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            QThread::msleep(10);
    }
    QVERIFY(fd >= 0);
    // The descriptor stays open after these 7 bytes, so the reader sees no end of file and can't
    // complete the copy.
    QCOMPARE(::write(fd, "partial", 7), ssize_t(7));
    while (FolderEntries(out.path()).isEmpty() && waited.elapsed() < 20000)
        QThread::msleep(10);
    QCOMPARE(FolderEntries(out.path()).size(), 1); // the hidden copy

    // Sends SIGTERM, which a process can handle and clean up after; kill() would give it no such
    // chance.
    tool.terminate();
    // The pipe is closed only after the process has ended. Closed earlier, it would signal end of
    // file, and the tool could take "partial" for the whole file and finish the move.
    QVERIFY(tool.waitForFinished());
    ::close(fd);
    // Neither the hidden copy nor a final file made from half the data may be there.
    QCOMPARE(FolderEntries(out.path()), QStringList());
    QVERIFY(QFileInfo::exists(intermediate));
}

// Runs the tests under QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestNamesetter)
#include "tst_namesetter.moc"
