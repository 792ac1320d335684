// The rename list handed to the rename tool, and the "_n" rule of "Add index
// to new files" that the tool and the builders share.

#include "builders/ExistingFileIndex.h"
#include "builders/RenameList.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The list is checked as bytes on disk and as plain text through ParseRenameList. The index rule
// is checked once against an in-memory set and once against real files. QTest pairs each slot with
// the table function named after it plus "_data", so both must be renamed together.
class TestRenameList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesThreeLinesWithByteOrderMark();
    void refusesPathsWithLineBreaks();
    void parsing_data();
    void parsing();
    void indexedNames_data();
    void indexedNames();
    void indexedNamesOnDisk();
    void replaceExtension_data();
    void replaceExtension();
};

void TestRenameList::writesThreeLinesWithByteOrderMark()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rename4.txt"));
    // The final path carries a leading blank, quotes and a letter outside ASCII, so trimming,
    // quoting or a local 8-bit encoding would show up in the bytes below.
    const RenameList list{ExistingFileMode::Skip, QStringLiteral("/out/{A-B}.mp3"),
                          QStringLiteral("/out/ Sóng \"x\" .mp3")};
    QString error;
    QVERIFY(WriteRenameList(path, list, &error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The literal is split after the byte order mark because a hex escape takes in every hex digit
    // that follows: "\xBF2" would be read as one escape. Skip is written as 2, and ó as C3 B3 in
    // UTF-8.
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                        "2\r\n/out/{A-B}.mp3\r\n/out/ S\xC3\xB3ng \"x\" .mp3\r\n"));

    // Reading back must drop the byte order mark again, or it would stick to the mode number on
    // the first line.
    RenameList read;
    QVERIFY(ReadRenameList(path, &read, &error));
    QCOMPARE(int(read.mode), int(list.mode));
    QCOMPARE(read.intermediatePath, list.intermediatePath);
    QCOMPARE(read.finalPath, list.finalPath);
}

// A line break inside a path would shift the lines after it: "/o/a\nb.mp3" would make a list of
// four lines, which the parser refuses. The writer therefore has to fail with a reason and leave
// no file behind.
void TestRenameList::refusesPathsWithLineBreaks()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rename0.txt"));
    QString error;
    QVERIFY(!WriteRenameList(
        path,
        {ExistingFileMode::Overwrite, QStringLiteral("/o/1.mp3"), QStringLiteral("/o/a\nb.mp3")},
        &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path));
}

// In rows with valid = false the mode and path columns are fillers; parsing() returns before it
// compares them.
void TestRenameList::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("intermediate");
    QTest::addColumn<QString>("finalPath");

    QTest::newRow("CR LF") << "1\r\n/a/x.mp3\r\n/a/y.mp3\r\n"
                           << true << 1 << "/a/x.mp3"
                           << "/a/y.mp3";
    QTest::newRow("LF") << "3\n/a/x.mp3\n/a/y.mp3\n"
                        << true << 3 << "/a/x.mp3"
                        << "/a/y.mp3";
    QTest::newRow("no final line end") << "2\r\n/a/x\r\n/a/y" << true << 2 << "/a/x"
                                       << "/a/y";
    // Empty lines after the third line are ignored, with either line end, while the "four lines"
    // row shows that further text is refused.
    QTest::newRow("blank lines after") << "2\n/a/x\n/a/y\n\n\r\n"
                                       << true << 2 << "/a/x"
                                       << "/a/y";
    // Blanks around the mode number are dropped, but those in the paths belong to the file names
    // and must survive, the trailing one included.
    QTest::newRow("blanks in paths kept") << " 1 \n/a/ x \n/a/ y \n"
                                          << true << 1 << "/a/ x "
                                          << "/a/ y ";
    QTest::newRow("two lines") << "1\n/a/x\n"
                               << false << 0 << ""
                               << "";
    QTest::newRow("four lines") << "1\n/a/x\n/a/y\n/a/z\n"
                                << false << 0 << ""
                                << "";
    // Modes 1 to 3 are accepted by the rows above; 0 and 4 are the nearest values on either side.
    QTest::newRow("mode 0") << "0\n/a/x\n/a/y\n"
                            << false << 0 << ""
                            << "";
    QTest::newRow("mode 4") << "4\n/a/x\n/a/y\n"
                            << false << 0 << ""
                            << "";
    QTest::newRow("mode word") << "skip\n/a/x\n/a/y\n"
                               << false << 0 << ""
                               << "";
    // The blank line stands where the intermediate path belongs, so it counts as an empty path.
    QTest::newRow("empty intermediate") << "1\n\n/a/y\n"
                                        << false << 0 << ""
                                        << "";
    QTest::newRow("empty") << "" << false << 0 << ""
                           << "";
}

void TestRenameList::parsing()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, mode);
    QFETCH(QString, intermediate);
    QFETCH(QString, finalPath);
    RenameList list;
    QString error;
    QCOMPARE(ParseRenameList(text, &list, &error), valid);
    if (!valid) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(int(list.mode), mode);
    QCOMPARE(list.intermediatePath, intermediate);
    QCOMPARE(list.finalPath, finalPath);
}

// The index is added to the last name tried and does not replace the earlier index. With x.mp3 and
// x_1.mp3 taken, the next candidate is x_1_2.mp3, not x_2.mp3.
void TestRenameList::indexedNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free") << "/o/song.mp3" << QStringList() << "/o/song.mp3";
    QTest::newRow("taken once") << "/o/song.mp3" << QStringList{"/o/song.mp3"} << "/o/song_1.mp3";
    QTest::newRow("x and x_1 taken")
        << "/o/x.mp3" << QStringList{"/o/x.mp3", "/o/x_1.mp3"} << "/o/x_1_2.mp3";
    QTest::newRow("three taken") << "/o/x.mp3"
                                 << QStringList{"/o/x.mp3", "/o/x_1.mp3", "/o/x_1_2.mp3"}
                                 << "/o/x_1_2_3.mp3";
    // x_1 is tried before any name with a 2 and is free, so the existing x_2 is never met.
    QTest::newRow("x_2 alone does not matter")
        << "/o/x.mp3" << QStringList{"/o/x.mp3", "/o/x_2.mp3"} << "/o/x_1.mp3";
    QTest::newRow("dot in the folder")
        << "/o/v1.0/x.flac" << QStringList{"/o/v1.0/x.flac"} << "/o/v1.0/x_1.flac";
}

void TestRenameList::indexedNames()
{
    QFETCH(QString, path);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    // The check for taken names is passed in as a function, so these rows need no files.
    const QSet<QString> taken(existing.begin(), existing.end());
    const QString extension = FileExtension(path);
    QCOMPARE(
        FirstFreeIndexedPath(path, extension,
                             [&](const QString &candidate) { return taken.contains(candidate); }),
        expected);
}

void TestRenameList::indexedNamesOnDisk()
{
    QTemporaryDir dir;
    for (const char *name : {"x.mp3", "x_1.mp3"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Without a function the names are checked on disk. Empty files are enough, since existence
    // alone counts.
    QCOMPARE(FirstFreeIndexedPath(dir.filePath(QStringLiteral("x.mp3")), QStringLiteral(".mp3")),
             dir.filePath(QStringLiteral("x_1_2.mp3")));
}

// The new extension is put in as given, which lets "_1.mp3" carry an index along. Only the part
// from the last dot of the file name is replaced: "/a/b.tar.gz" with ".x" gives "/a/b.tar.x", and
// a dot in a folder name is left alone.
void TestRenameList::replaceExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    QTest::newRow("simple") << "/a/b.wav"
                            << ".mp3"
                            << "/a/b.mp3";
    QTest::newRow("no extension") << "/a/b"
                                  << "_1.mp3"
                                  << "/a/b_1.mp3";
    QTest::newRow("dot in folder only") << "/a.b/c"
                                        << "_1"
                                        << "/a.b/c_1";
    QTest::newRow("two dots") << "/a/b.tar.gz"
                              << ".x"
                              << "/a/b.tar.x";
}

void TestRenameList::replaceExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceExtension(path, extension), expected);
    // Putting a path's own extension back must change nothing. For "/a/b" this holds only if
    // FileExtension returns an empty text.
    QCOMPARE(ReplaceExtension(path, FileExtension(path)), path);
}

QTEST_GUILESS_MAIN(TestRenameList)
#include "tst_renamelist.moc"
