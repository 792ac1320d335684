// The source list's operations on items made in the test: sorting and the
// header images, moves at the edges, remove, clear with its question, the
// audio-stream choice and the method chooser's rules. Every check looks at
// the hidden values as well as the rows, since the two must never part.

#include "fixtures/Recorders.h"
#include "intake/FileListColumns.h"
#include "intake/FileListModel.h"
#include "intake/FileListStreams.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Each slot builds its own model, so the slots share no rows, sort state or signals. Qt Test pairs
// a slot with the "_data" slot of the same name and runs it once for each table row. Rename both
// together, or the QFETCH calls find no columns.
class TestFileListModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void columnTextsOfAnEntry();
    void firstClickDirection_data();
    void firstClickDirection();
    void secondClickReversesAndImagesFollow();
    void sortThenRemoveKeepsValuesAttached();
    void sortMovesTrackedRow();
    void emptyListDoesNotSort();
    void moves_data();
    void moves();
    void removeAnnouncesRowsHighestFirst();
    void clearAsksFirst();
    void openDirectory();
    void streamChoice();
    void streamChoiceEdges();
    void methodRules_data();
    void methodRules();
};

// An item whose every hidden value names it, so that a value that travelled
// to another row shows at once.
static FileListItem makeItem(const QString &name, qint64 startMs = 0, const QString &bitRate = {})
{
    FileListItem item;
    item.Caption = name;
    // Without a given bit rate the text is built from the name, so "a.mp3" gets "a.mp3 kb/s".
    item.BitRate = bitRate.isEmpty() ? name + QStringLiteral(" kb/s") : bitRate;
    item.SamplingRate = QStringLiteral("44.1 kHz");
    item.Channels = QStringLiteral("2 channels");
    item.BitDepth = QStringLiteral("16 bit");
    FileListValues &v = item.Entry;
    v.TrackId = QStringLiteral("0");
    // inStep() looks for the name at the end of this text, so nothing may be added after it.
    v.TrackDescriptions = QStringLiteral("0, MPEG Audio, ") + name;
    v.SourceFile = QStringLiteral("/music/") + name;
    v.CodecList = QStringLiteral("MPEG Audio");
    v.TrackCodec = v.CodecList;
    // End and length hang together: a start of 61005 gives an end of 62005, and the length stays
    // 1000 whatever start a test picks.
    v.StartMs = startMs;
    v.EndMs = startMs + 1000;
    v.LengthMs = 1000;
    v.OriginalLengthMs = 1000;
    v.Tags.Title = name + QStringLiteral(" title");
    return item;
}

static QStringList captions(const FileListModel &model)
{
    QStringList out;
    for (const FileListItem &item : model.items())
        out.append(item.Caption);
    return out;
}

// Every row still carries the values made for it.
static bool inStep(const FileListModel &model)
{
    // The caption is the key: path and title are rebuilt from it and compared, and the
    // descriptions must end with it. This works only for rows whose values are still those of
    // makeItem(); the items in openDirectory(), with their own SourceFile, would count as out of
    // step. Start times and bit rates are not looked at.
    for (const FileListItem &item : model.items()) {
        if (item.Entry.SourceFile != QStringLiteral("/music/") + item.Caption ||
            item.Entry.Tags.Title != item.Caption + QStringLiteral(" title") ||
            !item.Entry.TrackDescriptions.endsWith(item.Caption))
            return false;
    }
    return true;
}

// Rows made here share the start 0, so a test that needs the Start column to tell rows apart has
// to build its own items.
static void fill(FileListModel &model, const QStringList &names)
{
    QVector<FileListItem> items;
    for (const QString &n : names)
        items.append(makeItem(n));
    model.append(items);
}

void TestFileListModel::columnTextsOfAnEntry()
{
    // 61005 ms is 1 minute, 1 second and 5 ms, shown as 00:01:01.005; the end lies 1000 ms later,
    // at 00:01:02.005.
    FileListItem item = makeItem(QStringLiteral("a.mp3"), 61005);
    item.Entry.Tags.Album = QStringLiteral("Al");
    item.Entry.Tags.Artist = QStringLiteral("Ar");
    item.Entry.Tags.Genre = QStringLiteral("Ge");
    // The order is part of the check. Album comes before artist, although the test sets them in no
    // special place, and a swapped pair fails even with every text present.
    QCOMPARE(item.ColumnTexts(),
             QStringList({"a.mp3", "00:01:01.005", "00:01:02.005", "a.mp3 kb/s", "44.1 kHz",
                          "2 channels", "16 bit", "a.mp3 title", "Al", "Ar", "Ge"}));
}

void TestFileListModel::firstClickDirection_data()
{
    // In the "image" column 1 stands for ascending and 0 for descending. The test itself uses -1
    // for a header without an image.
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("image");
    // Before any click the list counts as sorted ascending by "File Name".
    QTest::newRow("File Name sorts descending") << int(ColFileName)
                                                << QStringList({"c", "b", "a"}) << 0;
    // The starts are a 3000, b 1000 and c 2000, so ascending gives b, c, a, an order that neither
    // the names nor the insertion would produce.
    QTest::newRow("Start sorts ascending") << int(ColStart) << QStringList({"b", "c", "a"}) << 1;
}

void TestFileListModel::firstClickDirection()
{
    QFETCH(int, column);
    QFETCH(QStringList, order);
    QFETCH(int, image);
    FileListModel model;
    model.append({makeItem(QStringLiteral("a"), 3000), makeItem(QStringLiteral("b"), 1000),
                  makeItem(QStringLiteral("c"), 2000)});
    // The list counts as sorted by file name from the beginning, yet no header shows an image
    // before the first sort.
    for (int c = 0; c < FileListColumnCount; ++c)
        QCOMPARE(model.headerImage(c), -1);
    QVERIFY(model.sortByColumn(column));
    QCOMPARE(captions(model), order);
    QVERIFY(inStep(model));
    // The clicked column alone may carry an image; a header left over at 0 or 1 would show two
    // sort columns at once.
    for (int c = 0; c < FileListColumnCount; ++c)
        QCOMPARE(model.headerImage(c), c == column ? image : -1);
}

void TestFileListModel::secondClickReversesAndImagesFollow()
{
    FileListModel model;
    // By rate the rows are y 128, z 192, x 320, so a sort by bit rate cannot be mistaken for one
    // by name.
    model.append({makeItem(QStringLiteral("x"), 0, QStringLiteral("320 kb/s")),
                  makeItem(QStringLiteral("y"), 0, QStringLiteral("128 kb/s")),
                  makeItem(QStringLiteral("z"), 0, QStringLiteral("192 kb/s"))});
    QSignalSpy reordered(&model, &FileListModel::rowsReordered);
    QVERIFY(model.sortByColumn(ColBitrate));
    QCOMPARE(captions(model), QStringList({"y", "z", "x"}));
    // Sorting by the column that is already in force turns the direction round, from y, z, x to x,
    // z, y.
    QVERIFY(model.sortByColumn(ColBitrate));
    QCOMPARE(captions(model), QStringList({"x", "z", "y"}));
    QCOMPARE(model.headerImage(ColBitrate), 0);
    // Another column starts ascending and takes the image over.
    QVERIFY(model.sortByColumn(ColTitle));
    QCOMPARE(captions(model), QStringList({"x", "y", "z"}));
    QCOMPARE(model.headerImage(ColTitle), 1);
    QCOMPARE(model.headerImage(ColBitrate), -1);
    // Three sorts succeeded, and each is announced exactly once.
    QCOMPARE(reordered.count(), 3);
    QVERIFY(inStep(model));
}

void TestFileListModel::sortThenRemoveKeepsValuesAttached()
{
    FileListModel model;
    QVector<FileListItem> items;
    // The odd rows get 7000 ms extra, which mixes them: f0 to f5 start at 6000, 12000, 4000,
    // 10000, 2000 and 8000. Ascending, that is f4, f2, f0, f5, f3, f1.
    for (int i = 0; i < 6; ++i)
        items.append(makeItem(QStringLiteral("f%1").arg(i), (6 - i) * 1000 + (i % 2) * 7000));
    model.append(items);
    QVERIFY(model.sortByColumn(ColStart));
    const QStringList sorted = captions(model);
    QCOMPARE(sorted, QStringList({"f4", "f2", "f0", "f5", "f3", "f1"}));
    // The numbers are rows of the sorted list, so 1 and 4 mean f2 and f3, not the items that were
    // added second and fifth.
    model.remove({1, 4});
    QCOMPARE(captions(model), QStringList({"f4", "f0", "f5", "f1"}));
    QVERIFY(inStep(model));
    // Row 1 is now f0 with its own start of 6000. Had the values stayed behind when f2 was
    // removed, 4000 would stand here.
    QCOMPARE(model.item(1).Entry.StartMs, qint64(6000));
}

void TestFileListModel::sortMovesTrackedRow()
{
    FileListModel model;
    fill(model, {"b", "c", "a"});
    // The row number is passed by pointer and rewritten by the sort: "a" goes from row 2 to row 0,
    // and the caller's number has to follow it.
    int previewed = 2; // "a"
    QVERIFY(model.sortByColumn(ColTitle, &previewed));
    QCOMPARE(model.item(previewed).Caption, QStringLiteral("a"));
    // With -1 there is no row to track, and the sort must leave the number alone while still
    // reordering the list.
    int none = -1;
    QVERIFY(model.sortByColumn(ColTitle, &none));
    QCOMPARE(none, -1);
}

void TestFileListModel::emptyListDoesNotSort()
{
    FileListModel model;
    QVERIFY(!model.sortByColumn(ColFileName));
    QCOMPARE(model.headerImage(ColFileName), -1);
    // The state is untouched: the first real click on "File Name" still
    // reverses the initial ascending order.
    fill(model, {"a", "b"});
    QVERIFY(model.sortByColumn(ColFileName));
    // Had the refused click on the empty list turned the direction, this click would have turned
    // it back to ascending.
    QVERIFY(model.sortDescending());
}

void TestFileListModel::moves_data()
{
    // "selected" holds the rows before the move and "selectedAfter" the rows where the same items
    // stand afterwards.
    QTest::addColumn<bool>("up");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QList<int>>("selectedAfter");
    QTest::newRow("first row up does nothing") << true << QList<int>{0}
                                               << QStringList({"a", "b", "c", "d", "e"})
                                               << QList<int>{0};
    QTest::newRow("last row down does nothing") << false << QList<int>{4}
                                                << QStringList({"a", "b", "c", "d", "e"})
                                                << QList<int>{4};
    // The result is that of moving the lower item first: c changes with d, giving a, b, d, c, e,
    // then b changes with d. Starting with b would only swap the two selected items.
    QTest::newRow("two adjacent down keep order") << false << QList<int>{1, 2}
                                                  << QStringList({"a", "d", "b", "c", "e"})
                                                  << QList<int>{2, 3};
    QTest::newRow("two adjacent up keep order") << true << QList<int>{2, 3}
                                                << QStringList({"a", "c", "d", "b", "e"})
                                                << QList<int>{1, 2};
    // Row 0 cannot go up, so row 1 right behind it stays too; otherwise the selected a and b would
    // change places. Only d moves, over c, and the selection becomes 0, 1, 2.
    QTest::newRow("block at the top stays") << true << QList<int>{0, 1, 3}
                                            << QStringList({"a", "b", "d", "c", "e"})
                                            << QList<int>{0, 1, 2};
    QTest::newRow("block at the bottom stays") << false << QList<int>{1, 3, 4}
                                               << QStringList({"a", "c", "b", "d", "e"})
                                               << QList<int>{2, 3, 4};
    // The selection may come in any order, here 4 before 1; the rows handed back are ascending.
    QTest::newRow("scattered up") << true << QList<int>{4, 1}
                                  << QStringList({"b", "a", "c", "e", "d"}) << QList<int>{0, 3};
    QTest::newRow("nothing selected") << true << QList<int>{}
                                      << QStringList({"a", "b", "c", "d", "e"}) << QList<int>{};
    // Rows that do not exist are dropped from the returned selection as well, so the caller never
    // gets them back.
    QTest::newRow("out of range ignored") << false << QList<int>{-1, 9}
                                          << QStringList({"a", "b", "c", "d", "e"})
                                          << QList<int>{};
}

void TestFileListModel::moves()
{
    QFETCH(bool, up);
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, order);
    QFETCH(QList<int>, selectedAfter);
    FileListModel model;
    fill(model, {"a", "b", "c", "d", "e"});
    QSignalSpy swaps(&model, &FileListModel::rowsSwapped);
    const QList<int> after = up ? model.moveUp(selected) : model.moveDown(selected);
    QCOMPARE(captions(model), order);
    QCOMPARE(after, selectedAfter);
    QVERIFY(inStep(model));
    // Replaying the announced swaps on the old order gives the new one, so a
    // view that follows the signals stays row for row with the list.
    QStringList mirror = {"a", "b", "c", "d", "e"};
    // Each signal carries the two rows that changed places. They have to be replayed in the order
    // sent, since a later swap counts on the rows as the earlier ones left them.
    for (const QList<QVariant> &s : swaps)
        mirror.swapItemsAt(s.at(0).toInt(), s.at(1).toInt());
    QCOMPARE(mirror, order);
}

void TestFileListModel::removeAnnouncesRowsHighestFirst()
{
    FileListModel model;
    fill(model, {"a", "b", "c", "d"});
    // The spies are attached after fill(), so their first record belongs to remove() and not to
    // the append.
    QSignalSpy removed(&model, &FileListModel::rowsRemoved);
    QSignalSpy counted(&model, &FileListModel::countChanged);
    // Row 2 is named twice and row 7 does not exist; a and c go, each once.
    model.remove({0, 2, 2, 7});
    QCOMPARE(captions(model), QStringList({"b", "d"}));
    QCOMPARE(removed.count(), 1);
    // Highest first lets a view take the rows out one by one: removing row 2 leaves row 0 where it
    // was, while the other order would shift c to row 1.
    QCOMPARE(removed.at(0).at(0).value<QList<int>>(), QList<int>({2, 0}));
    QCOMPARE(counted.at(0).at(0).toInt(), 2);
    QCOMPARE(model.countText(), QStringLiteral("2 file(s)"));
    // An empty selection sends no signal, so the count stays at the one from before.
    model.remove({});
    QCOMPARE(removed.count(), 1);
}

void TestFileListModel::clearAsksFirst()
{
    FileListModel model;
    RecordingPrompt prompt;
    QVERIFY(!AskAndClearFileList(model, prompt));
    QVERIFY(prompt.calls.isEmpty()); // an empty list asks nothing

    fill(model, {"a", "b"});
    // A "no" leaves both rows in place and makes the function return false, the same answer as for
    // an empty list.
    prompt.answerYes = false;
    QVERIFY(!AskAndClearFileList(model, prompt));
    QCOMPARE(model.count(), 2);
    prompt.answerYes = true;
    QVERIFY(AskAndClearFileList(model, prompt));
    QCOMPARE(model.count(), 0);
    QCOMPARE(model.countText(), QStringLiteral("0 file(s)"));
    // Two records for three calls: the refused and the accepted question are here, the call on the
    // empty list left none.
    QCOMPARE(prompt.calls, QStringList({"ask|Remove All|Remove all from list?",
                                        "ask|Remove All|Remove all from list?"}));
}

void TestFileListModel::openDirectory()
{
    QTemporaryDir dir;
    FileListModel model;
    FileListItem here = makeItem(QStringLiteral("here"));
    // The file itself is never created. The call still succeeds, so what counts is the folder, and
    // an entry whose file has gone can still be shown.
    here.Entry.SourceFile = dir.filePath(QStringLiteral("gone.mp3")); // folder exists
    FileListItem away = makeItem(QStringLiteral("away"));
    away.Entry.SourceFile = dir.filePath(QStringLiteral("no/such/x.mp3"));
    model.append({here, away});
    RecordingDesktopActions desktop;
    QVERIFY(OpenEntryDirectory(model, 0, desktop));
    QVERIFY(!OpenEntryDirectory(model, 1, desktop));
    // A row past the end is refused like a folder that does not exist.
    QVERIFY(!OpenEntryDirectory(model, 5, desktop));
    // The desktop is handed the path of the file, not that of its folder, and the two refused
    // calls never reach it.
    QCOMPARE(desktop.calls, QStringList({"show|" + here.Entry.SourceFile}));
}

void TestFileListModel::streamChoice()
{
    FileListModel model;
    FileListItem two = makeItem(QStringLiteral("two.mkv"));
    // The chosen stream is kept as its id. Descriptions are joined by "|" and begin with the id,
    // while CodecList holds the codecs in the same order, so item 1 means id "2" and codec "AC-3".
    two.Entry.TrackId = QStringLiteral("1");
    two.Entry.TrackDescriptions = QStringLiteral(
        "1, AAC, 128 kb/s, 2 channels, 44.1 kHz, eng, 00:00:01, unk bit, 20.0 KiB|"
        "2, AC-3, 192 kb/s, 6 channels, 48.0 kHz, ger, 00:00:01, unk bit, 20.0 KiB");
    two.Entry.CodecList = QStringLiteral("AAC,AC-3");
    two.Entry.TrackCodec = QStringLiteral("AAC");
    model.append({two, makeItem(QStringLiteral("one.mp3"))});

    QCOMPARE(AudioTrackItems(model.item(0).Entry).size(), 2);
    QCOMPARE(ChosenAudioTrackItem(model.item(0).Entry), 0);
    // The choice is written into the row's own values through values(0), and id and codec have to
    // change together.
    QVERIFY(ChooseAudioTrack(model.values(0), 1));
    QCOMPARE(model.item(0).Entry.TrackId, QStringLiteral("2"));
    QCOMPARE(model.item(0).Entry.TrackCodec, QStringLiteral("AC-3"));
    // Another row, then back: the second item shows chosen.
    QCOMPARE(ChosenAudioTrackItem(model.item(1).Entry), 0);
    QCOMPARE(ChosenAudioTrackItem(model.item(0).Entry), 1);
    // The choice travels with its row.
    QVERIFY(model.sortByColumn(ColTitle));
    // "one.mp3 title" sorts before "two.mkv title", so the changed entry moves from row 0 to row
    // 1.
    QCOMPARE(model.item(1).Caption, QStringLiteral("two.mkv"));
    QCOMPARE(model.item(1).Entry.TrackId, QStringLiteral("2"));
}

void TestFileListModel::streamChoiceEdges()
{
    // Values without descriptions offer no items, so the chosen item is -1 and no choice can be
    // made.
    FileListValues v;
    QCOMPARE(AudioTrackItems(v), QStringList());
    QCOMPARE(ChosenAudioTrackItem(v), -1);
    QVERIFY(!ChooseAudioTrack(v, 0));

    v.TrackId = QStringLiteral("9");
    v.TrackDescriptions = QStringLiteral("3, A||5, C"); // "|" is strict: three items
    v.CodecList = QStringLiteral("A,B");
    QCOMPARE(AudioTrackItems(v).size(), 3);
    QCOMPARE(ChosenAudioTrackItem(v), 0); // no id matches: the first
    // Three items end at index 2, so index 3 is refused.
    QVERIFY(!ChooseAudioTrack(v, 3));
    QVERIFY(ChooseAudioTrack(v, 2));
    QCOMPARE(v.TrackId, QStringLiteral("5"));
    QCOMPARE(v.TrackCodec, QString()); // no third codec: the codec stays as it was
    // An item without a comma is taken as the id in full.
    QCOMPARE(AudioTrackItemId(QStringLiteral("12")), QStringLiteral("12"));
}

void TestFileListModel::methodRules_data()
{
    // The table fixes three decisions for each method and tab: whether the codec controls are
    // usable, which text is shown, and whether the codec summary is to be refreshed.
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("converterTab");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("refresh");
    QTest::newRow("encode") << int(MethodEncode) << true << true << "" << true;
    QTest::newRow("copy on the converter tab") << int(MethodCopy) << true << false
                                               << "Copying audio" << false;
    // The copy text belongs to the converter tab; elsewhere copying still disables the controls
    // but leaves the text empty.
    QTest::newRow("copy elsewhere") << int(MethodCopy) << false << false << "" << false;
    QTest::newRow("merge") << int(MethodMerge) << true << true << "" << true;
}

void TestFileListModel::methodRules()
{
    QFETCH(int, method);
    QFETCH(bool, converterTab);
    QFETCH(bool, enabled);
    QFETCH(QString, summary);
    QFETCH(bool, refresh);
    const AudioMethodControls c = AudioMethodControlsFor(method, converterTab);
    QCOMPARE(c.codecControlsEnabled, enabled);
    // An empty text has two meanings here. With encode and merge it comes with a refresh, with
    // copy off the converter tab it comes without one, so the two fields have to be read together.
    QCOMPARE(c.summaryText, summary);
    QCOMPARE(c.refreshCodecSummary, refresh);
}

// This main creates no GUI application, so the test runs without a display. The moc output is
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestFileListModel)
#include "tst_filelistmodel.moc"
