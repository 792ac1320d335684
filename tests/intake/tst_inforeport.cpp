/*
 * Feeds report texts, tag records and generated files to the code behind the information pages and
 * compares what comes out. A report is cut into lines, and the lines are grouped into sections
 * with "name: value" children; tags become lines of the same form, which can be exported as text.
 * The first slots work on texts and records alone, while the last two run GatherFileInformation()
 * on files with the probe tool. initTestCase() has to come first, because it loads the library and
 * finds the tool. Slots that write files share one temporary folder.
 */
#include "app/LogFiles.h"
#include "app/ToolTable.h"
#include "common/UnitTagTypes.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"
#include "intake/InfoReport.h"
#include "intake/MediaInfoLibrary.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A table column travels through Qt's meta type system, which has to know the type. The
// declaration must stand at global scope, ahead of the first addColumn() or QFETCH that uses it.
Q_DECLARE_METATYPE(QVector<InfoReportNode>)

class TestInfoReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void reportLines_data();
    void reportLines();
    void tree_data();
    void tree();
    void tagRowsFollowTheRecord();
    void exportNamesAndText();
    void realFileGivesBothReports();
    void filesTheToolsCannotRead_data();
    void filesTheToolsCannotRead();

private:
    // Lives as long as the test object and is deleted with it. The slots share it, so each file in
    // it needs a name of its own.
    QTemporaryDir m_dir;
    // Set once in initTestCase() and only read afterwards.
    QString m_probeTool;
};

void TestInfoReport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // An empty string means the library was loaded; otherwise the text is the message, which a
    // failed comparison prints. Qt Test skips the other slots when this one fails.
    QCOMPARE(LoadMediaInfoLibrary(), QString());
    m_probeTool = ToolTable::resolve(TestMedia::ProgramDir()).path(ToolRole::ProbeTool);
    QVERIFY(!m_probeTool.isEmpty());
}

void TestInfoReport::reportLines_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("lines");
    // The final break ends the last line and does not add an empty one after it.
    QTest::newRow("LF, final break") << "General\nFormat : MP3\n" << QStringList{"General", "Format : MP3"};
    // CR LF counts as one break, so the blank line between the sections appears once, not twice.
    QTest::newRow("CR LF") << "General\r\nFormat : MP3\r\n\r\nAudio\r\n"
                           << QStringList{"General", "Format : MP3", "", "Audio"};
    QTest::newRow("lone CR") << "General\rFormat : MP3" << QStringList{"General", "Format : MP3"};
    QTest::newRow("empty") << "" << QStringList{};
    // Three breaks in a row hold two empty lines between A and B; both are kept.
    QTest::newRow("blank lines kept inside") << "A\n\n\nB" << QStringList{"A", "", "", "B"};
}

void TestInfoReport::reportLines()
{
    QFETCH(QString, report);
    QFETCH(QStringList, lines);
    QCOMPARE(InfoReportLines(report), lines);
}

void TestInfoReport::tree_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QVector<InfoReportNode>>("nodes");
    using N = QVector<InfoReportNode>;

    // The padding before the colon is cut off and the pair is joined again as "name: value".
    QTest::newRow("name trimmed, value keeps its spaces")
        << QStringList{"General", "Format                                   : MPEG Audio"}
        << N{{"General", {"Format: MPEG Audio"}}};
    // Times and paths contain colons of their own. Splitting at the first one keeps "10:11:12" and
    // "/music/a: b.mp3" whole.
    QTest::newRow("split at the first colon only")
        << QStringList{"General", "Encoded date : UTC 2020-01-02 10:11:12",
                       "Complete name : /music/a: b.mp3"}
        << N{{"General", {"Encoded date: UTC 2020-01-02 10:11:12", "Complete name: /music/a: b.mp3"}}};
    QTest::newRow("sections in order, blank lines passed over")
        << QStringList{"General", "Format : FLAC", "", "Audio", "Channel(s) : 2 channels", "",
                       "Image", "Format : PNG", ""}
        << N{{"General", {"Format: FLAC"}},
             {"Audio", {"Channel(s): 2 channels"}},
             {"Image", {"Format: PNG"}}};
    // A line without a colon opens a section, and the section stays even when no values follow it.
    QTest::newRow("section without children") << QStringList{"Menu", "", "Text #1"}
                                              << N{{"Menu", {}}, {"Text #1", {}}};
    // With no section open, the value becomes a top node itself, and "General" after it still
    // starts a section of its own.
    QTest::newRow("value before any section stays visible")
        << QStringList{"Stray : value", "General", "Format : WAV"}
        << N{{"Stray: value", {}}, {"General", {"Format: WAV"}}};
    // An empty value leaves no space after the colon, and an empty name leaves the colon in front.
    QTest::newRow("empty value and empty name")
        << QStringList{"General", "Title :", " : orphan value"}
        << N{{"General", {"Title:", ": orphan value"}}};
    QTest::newRow("no lines") << QStringList{} << N{};
}

void TestInfoReport::tree()
{
    QFETCH(QStringList, lines);
    QFETCH(QVector<InfoReportNode>, nodes);
    const QVector<InfoReportNode> got = ParseInfoReport(lines);
    QCOMPARE(got.size(), nodes.size());
    // QCOMPARE leaves the function on a mismatch, so both lists are known to have the same length
    // here and at(i) is in range for each.
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got.at(i).title, nodes.at(i).title);
        QCOMPARE(got.at(i).children, nodes.at(i).children);
    }
}

void TestInfoReport::tagRowsFollowTheRecord()
{
    // Every field gets its own distinct value, so that a row showing the
    // wrong field is caught.
    TTagInfo info;
    info.Title = "T";
    info.Artist = "Ar";
    info.Album = "Al";
    info.Genre = "G";
    info.Date = "1999";
    info.Comment = "Cm";
    info.Performer = "P";
    info.Composer = "Co";
    // Numbers are held as text, so the leading zero of "03" has to reach the row unchanged.
    info.TrackNumber = "03";
    info.TotalTracks = "12";
    info.DiscNumber = "01";
    info.TotalDiscs = "02";
    info.AlbumArtist = "AA";
    info.TitleSort = "TS";
    info.AlbumSort = "AS";
    info.AlbumArtistSort = "AAS";
    info.ComposerSort = "CS";
    info.AlbumComposer = "AC";
    info.ImageType = "png";
    info.ArtistSort = "not shown";
    // The comparison covers the full list in its order, so a row for ArtistSort would fail it.
    // Some labels differ from the field names: TotalTracks shows as "Total Track" and ImageType as
    // "Artwork type".
    QCOMPARE(InfoTagRowLines(InfoTagRows(info)),
             (QStringList{"Title: T", "Artist: Ar", "Album: Al", "Genre: G", "Date: 1999",
                          "Comment: Cm", "Performer: P", "Composer: Co", "Track: 03",
                          "Total Track: 12", "Disc: 01", "Total Disc: 02", "Album Artist: AA",
                          "TitleSort: TS", "AlbumSort: AS", "AlbumArtistSort: AAS",
                          "ComposerSort: CS", "AlbumComposer: AC", "Artwork type: png"}));
}

void TestInfoReport::exportNamesAndText()
{
    QCOMPARE(InfoExportFileName(InfoPage::MediaInfo), QStringLiteral("mediainfo.txt"));
    QCOMPARE(InfoExportFileName(InfoPage::FFProbe), QStringLiteral("ffprobe.txt"));
    QCOMPARE(InfoExportFileName(InfoPage::Tags), QStringLiteral("tags.txt"));

    const QString path = m_dir.filePath(QStringLiteral("export.txt"));
    const QStringList lines{"Title: Ünïcode ♫", "Artist: \"quoted\""};
    QVERIFY(WriteInfoText(path, lines));
    QCOMPARE(ReadLogLines(path), lines);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reading back alone would also pass if writer and reader shared another encoding, so the raw
    // UTF-8 bytes are checked. The literal is split after \xAF because the "c" of "code" is a hex
    // digit and would be taken into the escape.
    QVERIFY(file.readAll().contains("\xC3\x9Cn\xC3\xAF" "code"));
    // A folder that does not exist makes the write fail with false.
    QVERIFY(!WriteInfoText(m_dir.filePath(QStringLiteral("missing/folder/x.txt")), lines));
}

void TestInfoReport::realFileGivesBothReports()
{
    // Blanks, an apostrophe and double quotes in the name show whether the path reaches the probe
    // tool and the library unbroken.
    const QString mp3 = m_dir.filePath(QStringLiteral("it's \"a\" tone.mp3"));
    QVERIFY(TestMedia::MakeWithFfmpeg(mp3, 1.0, {"-metadata", "title=Tone"}));
    RecordingLog log;
    const FileInformation info = GatherFileInformation(mp3, m_probeTool, &log);

    QVERIFY(info.probeLines.join('\n').contains(QStringLiteral("\"codec_name\": \"mp3\"")));
    const QVector<InfoReportNode> nodes = ParseInfoReport(info.reportLines);
    // The calls to at(0) and at(1) below need two sections.
    QVERIFY(nodes.size() >= 2);
    QCOMPARE(nodes.at(0).title, QStringLiteral("General"));
    QVERIFY(nodes.at(0).children.contains(QStringLiteral("Format: MPEG Audio")));
    QVERIFY(nodes.at(0).children.contains(QStringLiteral("Complete name: ") + mp3));
    // The title given to ffmpeg comes back under the report's own label, "Track name".
    QVERIFY(nodes.at(0).children.contains(QStringLiteral("Track name: Tone")));
    QCOMPARE(nodes.at(1).title, QStringLiteral("Audio"));
    QVERIFY(log.main.isEmpty());
}

void TestInfoReport::filesTheToolsCannotRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    // Here the content is not used, as no file is written; the next row has the same empty content
    // but does create its file.
    QTest::newRow("missing file") << "missing.mp3" << QByteArray() << false;
    QTest::newRow("zero bytes") << "empty.flac" << QByteArray() << true;
    QTest::newRow("not media") << "notes.mp3" << QByteArray("just some text\n") << true;
}

void TestInfoReport::filesTheToolsCannotRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    const QString path = m_dir.filePath(name);
    // The QFile is closed at the end of this block, which flushes the content before the tools
    // read it.
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const FileInformation info = GatherFileInformation(path, m_probeTool, nullptr);
    // Only a missing file must give nothing at all. For files that exist the tools may still
    // report something, such as a "General" section.
    if (!exists) {
        QVERIFY(info.probeLines.isEmpty());
        QVERIFY(info.reportLines.isEmpty());
    }
    // Whatever the tools make of it, the report has no audio section.
    for (const InfoReportNode &node : ParseInfoReport(info.reportLines))
        QVERIFY(!node.title.startsWith(QStringLiteral("Audio")));
}

QTEST_GUILESS_MAIN(TestInfoReport)
#include "tst_inforeport.moc"
