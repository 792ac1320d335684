#include "app/LogFiles.h"
#include "app/ToolTable.h"
#include "common/UnitTagTypes.h"
#include "fixtures/AppHome.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"
#include "intake/MediaInfoLibrary.h"
#include "intake/SourceTags.h"
#include "intake/UnitTagReader.h"
#include "ui/UnitInfo.h"

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

class TestInfoForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void captionsAndControls();
    void showsTheThreeTabs_data();
    void showsTheThreeTabs();
    void exportWritesTheActiveTab_data();
    void exportWritesTheActiveTab();
    void exportNeedsAReport();
    void exportThatCannotBeWrittenSaysSo();
    void escapeAndCloseEmptyTheWindow_data();
    void escapeAndCloseEmptyTheWindow();

private:
    template<typename T> T *control(const char *name)
    {
        return m_form->findChild<T *>(QString::fromLatin1(name));
    }
    QString make(const QString &name);
    TTagInfo tagsOf(const QString &path);
    QStringList treeTexts();
    QStringList tagRowTexts();

    std::unique_ptr<AppHome> m_home;
    QTemporaryDir m_media;
    RecordingPrompt m_prompt;
    RecordingLog m_log;
    std::unique_ptr<TInfoForm> m_form;
    QStringList m_proposed;
    QString m_exportPath;
};

void TestInfoForm::initTestCase()
{
    QVERIFY(m_media.isValid());
    QCOMPARE(LoadMediaInfoLibrary(), QString());
    SetTools(ToolTable::resolve(TestMedia::ProgramDir()));
    QVERIFY(Tools().has(ToolRole::ProbeTool));
}

void TestInfoForm::init()
{
    m_home = std::make_unique<AppHome>();
    m_prompt.calls.clear();
    m_proposed.clear();
    m_exportPath = m_home->root() + QStringLiteral("/export.txt");
    m_form = std::make_unique<TInfoForm>(m_prompt, &m_log);
    m_form->setSaveFileChooser([this](const QString &proposed) {
        m_proposed.append(proposed);
        return m_exportPath;
    });
}

void TestInfoForm::cleanup()
{
    m_form.reset();
    m_home.reset();
}

// A tagged MP3 (ID3v2.3, track "3/12") and a FLAC with a PNG picture, made
// once for the whole test.
QString TestInfoForm::make(const QString &name)
{
    const QString out = m_media.filePath(name);
    if (QFile::exists(out))
        return out;
    if (name.endsWith(QLatin1String(".mp3"))) {
        TestMedia::MakeWithFfmpeg(out, 1.0,
                                  {"-id3v2_version", "3", "-metadata", "title=Söng: One",
                                   "-metadata", "artist=Ärtist", "-metadata", "track=3/12",
                                   "-metadata", "album=Albüm"});
    } else {
        const QString wav = m_media.filePath(QStringLiteral("src.wav"));
        const QString png = m_media.filePath(QStringLiteral("cover.png"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(png);
        TestMedia::MakeWav(wav, 1.0);
        TestMedia::Run(QStringLiteral("flac"),
                       {"-s", "-f", "--tag=TITLE=Flac Title", "--tag=TRACKNUMBER=7",
                        "--tag=ALBUMARTIST=Band", "--picture=" + png, wav, "-o", out});
    }
    return out;
}

TTagInfo TestInfoForm::tagsOf(const QString &path)
{
    TTagReader reader;
    TTagInfo info;
    ReadSourceTags(reader, path, true, SourceTagOptions(), info);
    return info;
}

QStringList TestInfoForm::treeTexts()
{
    // One line per node: a section title, or "  " + child text under it.
    QStringList texts;
    auto *tree = control<QTreeWidget>("InfoList");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        texts.append(top->text(0));
        for (int c = 0; c < top->childCount(); ++c)
            texts.append(QStringLiteral("  ") + top->child(c)->text(0));
    }
    return texts;
}

QStringList TestInfoForm::tagRowTexts()
{
    QStringList rows;
    auto *list = control<QTreeWidget>("TagList");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.append(list->topLevelItem(i)->text(0) + QLatin1Char('=') +
                    list->topLevelItem(i)->text(1));
    return rows;
}

void TestInfoForm::captionsAndControls()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("File Info [ESC to close]"));
    auto *pages = control<QTabWidget>("InfoPages");
    QVERIFY(pages);
    QCOMPARE(pages->count(), 3);
    QCOMPARE(pages->tabText(0), QStringLiteral("MediaInfo"));
    QCOMPARE(pages->tabText(1), QStringLiteral("FFProbe"));
    QCOMPARE(pages->tabText(2), QStringLiteral("Tags"));
    QCOMPARE(pages->widget(0), control<QTreeWidget>("InfoList"));
    QCOMPARE(pages->widget(1), control<QPlainTextEdit>("FFProbeList"));
    QCOMPARE(pages->widget(2), control<QTreeWidget>("TagList"));
    QTreeWidgetItem *header = control<QTreeWidget>("TagList")->headerItem();
    QCOMPARE(header->text(0), QStringLiteral("Tag"));
    QCOMPARE(header->text(1), QStringLiteral("Value"));
    QCOMPARE(control<QPushButton>("ExportBtn")->text(), QStringLiteral("Export to text file"));
    QCOMPARE(control<QPushButton>("CloseBtn")->text(), QStringLiteral("Close"));
}

void TestInfoForm::showsTheThreeTabs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("treeHas");  // consecutive lines of the tree
    QTest::addColumn<QString>("probeHas");
    QTest::addColumn<QStringList>("tagRowsHave");
    QTest::newRow("mp3") << "tone.mp3" << QStringList{"General", "  Format: MPEG Audio"}
                         << "\"codec_name\": \"mp3\""
                         << QStringList{"Title=Söng: One", "Artist=Ärtist", "Album=Albüm",
                                        "Track=03", "Total Track=12", "Artwork type=fff"};
    QTest::newRow("flac") << "tone.flac" << QStringList{"General", "  Format: FLAC"}
                          << "\"codec_name\": \"flac\""
                          << QStringList{"Title=Flac Title", "Artist=Band", "Album Artist=Band",
                                         "Track=07", "Total Track=", "Artwork type=png"};
}

void TestInfoForm::showsTheThreeTabs()
{
    QFETCH(QString, file);
    QFETCH(QStringList, treeHas);
    QFETCH(QString, probeHas);
    QFETCH(QStringList, tagRowsHave);
    const QString path = make(file);
    m_form->showFor(path, tagsOf(path));
    QVERIFY(m_form->isVisible());

    const QStringList tree = treeTexts();
    const int at = tree.indexOf(treeHas.first());
    QCOMPARE(at, 0);
    QVERIFY2(tree.mid(at + 1).contains(treeHas.at(1)), qPrintable(tree.join('\n')));
    QVERIFY(tree.contains(QStringLiteral("  Complete name: ") + path));
    QVERIFY(tree.contains(QStringLiteral("Audio")));
    // Fully expanded.
    auto *list = control<QTreeWidget>("InfoList");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        QVERIFY(list->topLevelItem(i)->childCount() == 0 || list->topLevelItem(i)->isExpanded());
    QCOMPARE(m_form->reportLines().first(), QStringLiteral("General"));

    QVERIFY(control<QPlainTextEdit>("FFProbeList")->toPlainText().contains(probeHas));

    const QStringList rows = tagRowTexts();
    QCOMPARE(rows.size(), 19);
    QVERIFY(rows.first().startsWith(QStringLiteral("Title=")));
    QVERIFY(rows.last().startsWith(QStringLiteral("Artwork type=")));
    for (const QString &row : tagRowsHave)
        QVERIFY2(rows.contains(row), qPrintable(row + " in " + rows.join(" | ")));
    QVERIFY(m_log.main.isEmpty());

    // A second entry replaces everything the first one showed.
    const QString other = make(file.endsWith(QLatin1String(".mp3")) ? "tone.flac" : "tone.mp3");
    m_form->showFor(other, tagsOf(other));
    QVERIFY(treeTexts().contains(QStringLiteral("  Complete name: ") + other));
    QVERIFY(!treeTexts().contains(QStringLiteral("  Complete name: ") + path));
    QCOMPARE(tagRowTexts().size(), 19);
}

void TestInfoForm::exportWritesTheActiveTab_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("MediaInfo") << 0 << "mediainfo.txt";
    QTest::newRow("FFProbe") << 1 << "ffprobe.txt";
    QTest::newRow("Tags") << 2 << "tags.txt";
}

void TestInfoForm::exportWritesTheActiveTab()
{
    QFETCH(int, tab);
    QFETCH(QString, proposed);
    const QString path = make(QStringLiteral("tone.mp3"));
    const TTagInfo tags = tagsOf(path);
    m_form->showFor(path, tags);
    control<QTabWidget>("InfoPages")->setCurrentIndex(tab);
    QTest::mouseClick(control<QPushButton>("ExportBtn"), Qt::LeftButton);
    QCOMPARE(m_proposed, QStringList{proposed});

    const QStringList written = ReadLogLines(m_exportPath);
    QStringList expected;
    if (tab == 0)
        expected = m_form->reportLines();
    else if (tab == 1)
        expected = control<QPlainTextEdit>("FFProbeList")->toPlainText().split('\n');
    else
        expected = InfoTagRowLines(InfoTagRows(tags));
    QCOMPARE(written, expected);
    if (tab == 0)
        QVERIFY(written.contains(QStringLiteral("Format                                   : MPEG Audio")));
    if (tab == 2)
        QCOMPARE(written.at(0), QStringLiteral("Title: Söng: One"));
}

void TestInfoForm::exportNeedsAReport()
{
    // A file the tools cannot read leaves the tree empty: nothing to export.
    const QString missing = m_media.filePath(QStringLiteral("gone.mp3"));
    TTagInfo tags;
    tags.Title = QStringLiteral("Kept");
    m_form->showFor(missing, tags);
    QCOMPARE(control<QTreeWidget>("InfoList")->topLevelItemCount(), 0);
    QVERIFY(control<QPlainTextEdit>("FFProbeList")->toPlainText().isEmpty());
    QCOMPARE(tagRowTexts().first(), QStringLiteral("Title=Kept"));
    control<QTabWidget>("InfoPages")->setCurrentIndex(2);
    m_form->ExportBtnClick();
    QVERIFY(m_proposed.isEmpty());
    QVERIFY(!QFile::exists(m_exportPath));
}

void TestInfoForm::exportThatCannotBeWrittenSaysSo()
{
    const QString path = make(QStringLiteral("tone.mp3"));
    m_form->showFor(path, tagsOf(path));
    m_exportPath = m_home->root() + QStringLiteral("/no/such/folder/mediainfo.txt");
    m_form->ExportBtnClick();
    QCOMPARE(m_prompt.calls,
             QStringList{QStringLiteral("message|Error|") + CannotWriteExportMessage(m_exportPath)});

    // A cancelled dialog writes nothing and says nothing.
    m_prompt.calls.clear();
    m_exportPath.clear();
    m_form->ExportBtnClick();
    QVERIFY(m_prompt.calls.isEmpty());
}

void TestInfoForm::escapeAndCloseEmptyTheWindow_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape key") << true;
    QTest::newRow("Close button") << false;
}

void TestInfoForm::escapeAndCloseEmptyTheWindow()
{
    QFETCH(bool, escape);
    const QString path = make(QStringLiteral("tone.flac"));
    m_form->showFor(path, tagsOf(path));
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(control<QTreeWidget>("InfoList")->topLevelItemCount() > 0);
    if (escape)
        QTest::keyClick(control<QTreeWidget>("InfoList"), Qt::Key_Escape);
    else
        QTest::mouseClick(control<QPushButton>("CloseBtn"), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(control<QTreeWidget>("InfoList")->topLevelItemCount(), 0);
    QVERIFY(control<QPlainTextEdit>("FFProbeList")->toPlainText().isEmpty());
    QCOMPARE(control<QTreeWidget>("TagList")->topLevelItemCount(), 0);
    QVERIFY(m_form->reportLines().isEmpty());
    // Closed, there is nothing left to export.
    m_form->ExportBtnClick();
    QVERIFY(m_proposed.isEmpty());
}

QTEST_MAIN(TestInfoForm)
#include "tst_infoform.moc"
