// The rules that decide which files the add paths take, and the text rules of
// the list's rows: exclusion and length filters, the folder listing and the
// recursive search, dropped paths, the dialog filter, the sort comparison.

#include "intake/FileListColumns.h"
#include "intake/FileListFilters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Qt Test runs the private slots as test functions. A slot ending in _data is not a test itself:
// it builds the rows for the slot it is named after, which then runs once per row, so the two
// names must change together. The fixture has no members, and each test that needs files builds
// its own temporary tree.
class TestFileListFilters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void excludedTypes_data();
    void excludedTypes();
    void lengthFilter_data();
    void lengthFilter();
    void folderListingTakesListedExtensionsByName();
    void folderTreeSearch();
    void folderTreeSearchSurvivesLinkLoopsAndAbort();
    void droppedPaths();
    void dialogFilters();
    void compareText_data();
    void compareText();
    void columnTexts();
};

// Creates an empty file, or truncates an existing one; the QFile destructor closes it. Missing
// parent folders are not created, so the open fails and callers must make them first.
static bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

// Strips the random temporary folder name so results can be compared with fixed lists. Input order
// is kept, so those comparisons check the sort order too.
static QStringList namesUnder(const QString &root, const QStringList &paths)
{
    QStringList names;
    for (const QString &p : paths)
        names.append(QDir(root).relativeFilePath(p));
    return names;
}

void TestFileListFilters::excludedTypes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("excluded");
    QTest::newRow("listed") << "/m/a.mp3" << "mp3;wma;wav" << true;
    QTest::newRow("last item") << "/m/a.wav" << "mp3;wma;wav" << true;
    QTest::newRow("not listed") << "/m/a.flac" << "mp3;wma;wav" << false;
    QTest::newRow("upper-case extension") << "/m/A.MP3" << "mp3;wma" << true;
    QTest::newRow("empty setting") << "/m/a.mp3" << "" << false;
    // The second item is " wma" with its leading space, which does not equal "wma".
    QTest::newRow("items are not trimmed") << "/m/a.wma" << "mp3; wma" << false;
    QTest::newRow("only ; separates") << "/m/a.wma" << "mp3,wma" << false;
    // Only the path's extension is lowered, not the setting. "A.MP3" therefore matches the item
    // "mp3" above, while here "mp3" does not match the item "MP3".
    QTest::newRow("items keep their case") << "/m/a.mp3" << "MP3" << false;
    // "mp3;" splits into "mp3" and an empty item, and the empty extension of README equals that
    // empty item.
    QTest::newRow("no extension, empty item") << "/m/README" << "mp3;" << true;
    QTest::newRow("dotted folder") << "/m.mp3/a.flac" << "mp3" << false;
}

void TestFileListFilters::excludedTypes()
{
    QFETCH(QString, path);
    QFETCH(QString, filter);
    QFETCH(bool, excluded);
    QCOMPARE(IsExcludedType(path, filter), excluded);
}

// The limit is text in seconds and the duration is in milliseconds, so "1800" stands for 1800000
// ms. An empty refusal means the file is accepted.
void TestFileListFilters::lengthFilter_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<QString>("refusal");
    const QString name = QStringLiteral("song.mp3");
    QTest::newRow("mode 0 adds all") << 0 << "1" << qint64(600000) << "";
    QTest::newRow("mode 2 refuses 10 min under 1800 s")
        << 2 << "1800" << qint64(600000) << "Shorter than threshold: song.mp3";
    // A duration equal to the limit passes in both modes; the 60001 ms row below is refused for a
    // single millisecond over 60 s.
    QTest::newRow("mode 2 at the limit") << 2 << "1800" << qint64(1800000) << "";
    QTest::newRow("mode 1 refuses longer")
        << 1 << "60" << qint64(60001) << "Longer than threshold: song.mp3";
    QTest::newRow("mode 1 at the limit") << 1 << "60" << qint64(60000) << "";
    QTest::newRow("mode 1 shorter passes") << 1 << "1800" << qint64(600000) << "";
    QTest::newRow("limit not a number filters nothing") << 1 << "ten" << qint64(600000) << "";
    // The number is beyond the 64-bit range. A wrapped limit could turn small or negative and
    // refuse this 10 minute file, so the row expects it to pass.
    QTest::newRow("huge limit does not overflow")
        << 1 << "999999999999999999999" << qint64(600000) << "";
    QTest::newRow("unknown mode") << 7 << "1" << qint64(600000) << "";
}

void TestFileListFilters::lengthFilter()
{
    QFETCH(int, mode);
    QFETCH(QString, limit);
    QFETCH(qint64, durationMs);
    QFETCH(QString, refusal);
    QCOMPARE(LengthFilterRefusal(mode, limit, durationMs, QStringLiteral("song.mp3")), refusal);
}

void TestFileListFilters::folderListingTakesListedExtensionsByName()
{
    QTemporaryDir dir;
    for (const char *name : {"b.MP3", "a.flac", "c.txt", "d.avs", "e.ts", "f.cue", "g.3gpp",
                             "h.webm", ".hidden.ogg"})
        QVERIFY(touch(dir.filePath(QString::fromLatin1(name))));
    // The folder's own name matches a listed extension, and the file inside shows that the listing
    // does not descend.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.mp3")));
    QVERIFY(touch(dir.filePath(QStringLiteral("sub.mp3/inner.mp3"))));

    // ".ts" and ".webm" are not Add Folder extensions; folders are not files.
    QCOMPARE(namesUnder(dir.path(), ListFolderSources(dir.path())),
             QStringList({".hidden.ogg", "a.flac", "b.MP3", "d.avs", "f.cue", "g.3gpp"}));
}

void TestFileListFilters::folderTreeSearch()
{
    QTemporaryDir dir;
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("B/deep/deeper")));
    QVERIFY(root.mkpath(QStringLiteral("a")));
    for (const char *name : {"z.mp3", "A.WEBM", "note.txt", "x.mpc", "clip.dat", "B/1.aac",
                             "B/deep/deeper/2.m2ts", "a/3.flac", "a/skip.avs", "B/0.cue"})
        QVERIFY(touch(dir.filePath(QString::fromLatin1(name))));

    // Counts the callback's calls: one for each folder visited, with the root included. Here that
    // is the root, a, B, B/deep and B/deep/deeper.
    int folders = 0;
    const QStringList found = FindFolderTreeSources(dir.path(), nullptr, [&folders] { ++folders; });
    // Files of a folder by name first, then its subfolders by name; a file
    // whose extension is listed twice in the masks still comes once; ".avs"
    // is not a mask.
    QCOMPARE(namesUnder(dir.path(), found),
             QStringList({"A.WEBM", "clip.dat", "x.mpc", "z.mp3", "a/3.flac", "B/0.cue", "B/1.aac",
                          "B/deep/deeper/2.m2ts"}));
    QCOMPARE(folders, 5);
    QVERIFY(FindFolderTreeSources(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

// The link must add no second copy of the song under a/b/loop, and the search must end by itself.
void TestFileListFilters::folderTreeSearchSurvivesLinkLoopsAndAbort()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
    QVERIFY(touch(dir.filePath(QStringLiteral("a/b/song.ogg"))));
    // A link back to the root would otherwise be followed 200 levels deep.
    QVERIFY(::symlink(QFile::encodeName(dir.path()).constData(),
                      QFile::encodeName(dir.filePath(QStringLiteral("a/b/loop"))).constData()) ==
            0);
    QCOMPARE(namesUnder(dir.path(), FindFolderTreeSources(dir.path())),
             QStringList({"a/b/song.ogg"}));

    // The first callback raises the flag, so the search has to give up and return nothing,
    // although song.ogg lies two levels further down.
    std::atomic_bool aborted{false};
    const QStringList none =
        FindFolderTreeSources(dir.path(), &aborted, [&aborted] { aborted = true; });
    QVERIFY(none.isEmpty());
}

void TestFileListFilters::droppedPaths()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QStringList paths = {dir.filePath(QStringLiteral("x.TS")),
                               dir.filePath(QStringLiteral("folder")),
                               dir.filePath(QStringLiteral("y.txt")),
                               dir.filePath(QStringLiteral("z.avs")),
                               dir.filePath(QStringLiteral("w.webm"))};
    // The folder already exists, and opening a directory for writing would fail the check.
    for (const QString &p : paths)
        if (!p.endsWith(QLatin1String("folder")))
            QVERIFY(touch(p));
    const DroppedSources dropped = SplitDroppedPaths(paths);
    // Drops have their own extension set: ".ts" is taken here but not by the folder listing, while
    // ".webm" is taken by the tree search but not here.
    QCOMPARE(dropped.files, QStringList({paths.at(0), paths.at(3)}));
    QCOMPARE(dropped.folders, QStringList({paths.at(1)}));
}

void TestFileListFilters::dialogFilters()
{
    const QStringList filters = AddFilesNameFilters();
    QCOMPARE(filters.size(), 5);
    QVERIFY(filters.at(0).startsWith(QLatin1String("Supported (*.rmvb *.mp4 *.mkv ")));
    QVERIFY(filters.at(0).endsWith(QLatin1String(" *.dtsma *.cue)")));
    QCOMPARE(filters.at(3), QStringLiteral("Cue Sheets (*.cue)"));
    QCOMPARE(filters.at(4), QStringLiteral("All Files (*)"));
    // The same masks in a second notation, with "|" after the label and ";" between masks.
    QVERIFY(AddFilesFilterText().startsWith(QLatin1String("Supported|*.rmvb;*.mp4;")));
}

void TestFileListFilters::compareText_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("equal") << "abc" << "abc" << 0;
    QTest::newRow("ASCII case folded") << "ABC" << "abc" << 0;
    QTest::newRow("prefix first") << "ab" << "abc" << -1;
    // "_" (0x5F) lies between "Z" and "a": folding to upper case puts letters first.
    QTest::newRow("underscore after letters") << "a" << "_" << -1;
    // É is U+00C9 and é is U+00E9. Only ASCII letters are folded, so the two stay different and
    // order by code.
    QTest::newRow("no locale folding") << "É" << "é" << -1;
    QTest::newRow("digits by code") << "10" << "9" << -1;
    // Zero-padded times of equal width sort correctly as text: the first difference is the last
    // minutes digit, "1" against "0".
    QTest::newRow("times as text") << "00:01:00.000" << "00:00:59.999" << 1;
}

void TestFileListFilters::compareText()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int c = FileListCompareText(a, b);
    // Reduces the result to -1, 0 or 1, as only its sign matters.
    QCOMPARE((c > 0) - (c < 0), sign);
    // Swapping the arguments must flip the sign, otherwise a sort using this comparison would have
    // no consistent order.
    QCOMPARE(-((c > 0) - (c < 0)), [&] {
        const int r = FileListCompareText(b, a);
        return (r > 0) - (r < 0);
    }());
}

void TestFileListFilters::columnTexts()
{
    // Titles are looked up by column number, so a new column needs its title at the same position.
    QCOMPARE(FileListColumnTitles().size(), int(FileListColumnCount));
    QCOMPARE(FileListColumnTitles().at(ColBitDepth), QStringLiteral("Bit depth"));
    QCOMPARE(DigitsOnly(QStringLiteral("0x1a2")), QStringLiteral("012"));
    // Text without a single digit comes back unchanged, not empty.
    QCOMPARE(DigitsOnly(QStringLiteral("abc")), QStringLiteral("abc"));
    QCOMPARE(BitDepthColumnText(QStringLiteral("unk")), QStringLiteral("-"));
    QCOMPARE(BitDepthColumnText(QStringLiteral("24")), QStringLiteral("24 bit"));
}

// Starts a QCoreApplication, so the tests need no display. The moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFileListFilters)
#include "tst_filelistfilters.moc"
