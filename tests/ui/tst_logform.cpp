#include "app/UnitLog.h"
#include "common/Debug.h"
#include "fixtures/LogTestFiles.h"
#include "fixtures/Recorders.h"
#include "ui/LogForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace LogTestFiles;

class TestLogForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void controlsAndCaptions();
    void showLoadsPagesAndOutputLinesAppear();
    void encodersListChoosesSlotFile();
    void clearAndClearAll();
    void saveWritesCurrentPage();
    void closingEmptiesPages();
    void createZipPacksShownPages();
    void olderUtf16LogsAreShownAndBundled();

private:
    template<typename T> T *control(const char *name)
    {
        return m_form->findChild<T *>(QString::fromLatin1(name));
    }
    QString text(const char *name) { return control<QPlainTextEdit>(name)->toPlainText(); }
    void click(const char *name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    void writeLogs();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settings;
    RecordingPrompt m_prompt;
    std::unique_ptr<FileLogWriter> m_writer;
    std::unique_ptr<TLogForm> m_form;
};

void TestLogForm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = m_dir->filePath(QStringLiteral("settings"));
    m_prompt.calls.clear();
    m_writer = std::make_unique<FileLogWriter>(m_settings);
    m_form = std::make_unique<TLogForm>(m_settings, m_prompt);
    m_form->setDesktopFolder(m_dir->filePath(QStringLiteral("Desktop")));
    connect(m_writer.get(), &FileLogWriter::outputLineAdded, m_form.get(), &TLogForm::AddOutputLine);
}

void TestLogForm::cleanup()
{
    m_form.reset();
    m_writer.reset();
    m_dir.reset();
}

void TestLogForm::writeLogs()
{
    m_writer->writeLog(LogChannel::Main, QStringLiteral("main line"));
    m_writer->writeLog(LogChannel::Deletion, QStringLiteral("Deleted: /tmp/x.wav"));
    m_writer->writeLog(LogChannel::Command, QStringLiteral("Encoder1 commands:"));
    m_writer->writeLog(LogChannel::Compression, QStringLiteral("[50%] a to b"));
    QVERIFY(WriteBytes(m_settings + QStringLiteral("/log_encoder1.txt"), Utf8Lines({QStringLiteral("slot one ♫")})));
    QVERIFY(WriteBytes(m_settings + QStringLiteral("/log_encoder4.txt"), Utf8Lines({QStringLiteral("slot four")})));
    QVERIFY(WriteBytes(m_settings + QStringLiteral("/log_merge.txt"), Utf8Lines({QStringLiteral("merged")})));
}

void TestLogForm::controlsAndCaptions()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Logs/Outputs"));
    auto *pages = control<QTabWidget>("LogPages");
    QVERIFY(pages);
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i)
        captions << pages->tabText(i);
    QCOMPARE(captions, (QStringList{"Main", "Encoders", "Deleted", "Command lines", "Compression", "Merge"}));
    // Each page holds its text box.
    const char *boxes[] = {"OutputList", "EncoderOutput", "DeletedLog", "CommandLinesList", "CompressionLog", "MergeLog"};
    for (int i = 0; i < pages->count(); ++i)
        QVERIFY2(pages->widget(i)->findChild<QPlainTextEdit *>(QString::fromLatin1(boxes[i])), boxes[i]);

    auto *list = control<QComboBox>("EncodersList");
    QVERIFY(list);
    QCOMPARE(list->count(), 16);
    QCOMPARE(list->itemText(0), QStringLiteral("Encoder 1 output"));
    QCOMPARE(list->itemText(15), QStringLiteral("Encoder 16 output"));

    const QList<QPair<const char *, QString>> buttons{
        {"SaveBtn", "Save"}, {"ClearBtn", "Clear"}, {"ClearAllBtn", "Clear All"},
        {"ReloadAllBtn", "Reload All"}, {"CreateZipBtn", "Create log.zip"}, {"CloseBtn", "Close"}};
    for (const auto &[name, caption] : buttons) {
        auto *button = control<QPushButton>(name);
        QVERIFY2(button, name);
        QCOMPARE(button->text(), caption);
    }
    QCOMPARE(control<QPushButton>("CreateZipBtn")->toolTip(),
             QStringLiteral("Create log.zip in desktop to be sent to author in order to detect bugs etc"));
}

void TestLogForm::showLoadsPagesAndOutputLinesAppear()
{
    writeLogs();
    m_form->show();
    QVERIFY(text("OutputList").endsWith(QStringLiteral("] main line")));
    QCOMPARE(text("EncoderOutput"), QStringLiteral("slot one ♫"));
    QVERIFY(text("DeletedLog").endsWith(QStringLiteral("] Deleted: /tmp/x.wav")));
    QCOMPARE(text("CommandLinesList"), QStringLiteral("Encoder1 commands:"));
    QCOMPARE(text("CompressionLog"), QStringLiteral("[50%] a to b"));
    QCOMPARE(text("MergeLog"), QStringLiteral("merged"));

    // Window-only lines join the "Main" page but not the main log file.
    m_writer->addOutputLine(QStringLiteral("progress text"));
    QCOMPARE(m_form->pageLines(LogPage::Main).last(), QStringLiteral("progress text"));
    QCOMPARE(m_form->pageLines(LogPage::Main).size(), 2);
    QVERIFY(!ReadBytes(m_settings + QStringLiteral("/log_main.txt")).contains("progress"));

    // "Reload All" shows the files again: new lines appear, window-only ones go.
    m_writer->writeLog(LogChannel::Command, QStringLiteral("  -y"));
    click("ReloadAllBtn");
    QCOMPARE(text("CommandLinesList"), QStringLiteral("Encoder1 commands:\n  -y"));
    QCOMPARE(m_form->pageLines(LogPage::Main).size(), 1);

    // The end of a run reloads a shown window only.
    m_writer->writeLog(LogChannel::Compression, QStringLiteral("later"));
    m_form->hide();
    m_form->ReloadIfShown();
    QCOMPARE(text("CompressionLog"), QStringLiteral("[50%] a to b"));
}

void TestLogForm::encodersListChoosesSlotFile()
{
    writeLogs();
    m_form->show();
    auto *list = control<QComboBox>("EncodersList");
    list->setCurrentIndex(3);
    QCOMPARE(m_form->chosenSlot(), 4);
    QCOMPARE(text("EncoderOutput"), QStringLiteral("slot four"));
    // A slot without a file shows nothing, not the previous slot's output.
    list->setCurrentIndex(1);
    QCOMPARE(text("EncoderOutput"), QString());
}

void TestLogForm::clearAndClearAll()
{
    writeLogs();
    QVERIFY(WriteBytes(m_settings + QStringLiteral("/settings.ini"), "[Settings]\r\n"));
    m_form->show();
    auto *pages = control<QTabWidget>("LogPages");

    pages->setCurrentIndex(int(LogPage::Encoders));
    control<QComboBox>("EncodersList")->setCurrentIndex(3);
    click("ClearBtn");
    QCOMPARE(text("EncoderOutput"), QString());
    QVERIFY(!QFileInfo::exists(m_settings + QStringLiteral("/log_encoder4.txt")));
    QVERIFY(QFileInfo::exists(m_settings + QStringLiteral("/log_encoder1.txt")));
    QCOMPARE(text("MergeLog"), QStringLiteral("merged"));

    pages->setCurrentIndex(int(LogPage::Deleted));
    click("ClearBtn");
    QCOMPARE(text("DeletedLog"), QString());
    QVERIFY(!QFileInfo::exists(m_settings + QStringLiteral("/log_deleted.txt")));
    QVERIFY(QFileInfo::exists(m_settings + QStringLiteral("/log_main.txt")));

    click("ClearAllBtn");
    for (const char *box : {"OutputList", "EncoderOutput", "CommandLinesList", "CompressionLog", "MergeLog"})
        QVERIFY2(text(box).isEmpty(), box);
    QCOMPARE(QDir(m_settings).entryList(QDir::Files), QStringList{QStringLiteral("settings.ini")});
}

void TestLogForm::saveWritesCurrentPage()
{
    QStringList proposed;
    QString target = m_dir->filePath(QStringLiteral("saved.txt"));
    m_form->setSaveFileChooser([&](const QString &name) {
        proposed << name;
        return target;
    });
    m_form->show();
    auto *pages = control<QTabWidget>("LogPages");

    // Nothing to save while the "Main" page is empty.
    click("SaveBtn");
    QVERIFY(proposed.isEmpty());

    writeLogs();
    click("ReloadAllBtn");
    const QList<QPair<LogPage, QString>> names{
        {LogPage::Main, "Main.txt"}, {LogPage::Encoders, "Encoder1.txt"}, {LogPage::Deleted, "Deleted.txt"},
        {LogPage::CommandLines, "CMD.txt"}, {LogPage::Compression, "Comp.txt"}, {LogPage::Merge, "merge.txt"}};
    for (const auto &[page, name] : names) {
        pages->setCurrentIndex(int(page));
        click("SaveBtn");
        QCOMPARE(proposed.last(), name);
    }
    // The last one saved was the "Merge" page, as a log is written.
    QCOMPARE(ReadBytes(target), LogLines({QStringLiteral("merged")}));

    pages->setCurrentIndex(int(LogPage::Encoders));
    control<QComboBox>("EncodersList")->setCurrentIndex(3);
    target.clear(); // the user cancels
    click("SaveBtn");
    QCOMPARE(proposed.last(), QStringLiteral("Encoder4.txt"));
}

void TestLogForm::closingEmptiesPages()
{
    writeLogs();
    m_form->show();
    QVERIFY(!text("MergeLog").isEmpty());
    // Esc in a page's text box reaches the window.
    QTest::keyClick(control<QPlainTextEdit>("OutputList"), Qt::Key_Escape);
    QVERIFY(!m_form->isVisible());
    for (const char *box : {"OutputList", "EncoderOutput", "DeletedLog", "CommandLinesList", "CompressionLog", "MergeLog"})
        QVERIFY2(text(box).isEmpty(), box);
    // The files stay.
    QVERIFY(QFileInfo::exists(m_settings + QStringLiteral("/log_merge.txt")));

    m_form->show();
    click("CloseBtn");
    QVERIFY(!m_form->isVisible());
    QVERIFY(text("OutputList").isEmpty());
}

void TestLogForm::createZipPacksShownPages()
{
    SetApplicationTitle(QStringLiteral("SonicMill"));
    writeLogs();
    m_form->show();
    m_writer->addOutputLine(QStringLiteral("window-only"));
    click("CreateZipBtn");
    QCOMPARE(m_prompt.calls, QStringList{QStringLiteral("message|Info|Created logs.zip in desktop folder.")});

    QProcess unzip;
    const QString zip = m_dir->filePath(QStringLiteral("Desktop/logs.zip"));
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, QStringLiteral("SonicMill.txt")});
    QVERIFY(unzip.waitForFinished());
    const QByteArray mainPage = unzip.readAllStandardOutput();
    QVERIFY(mainPage.endsWith("] main line\nwindow-only\n"));

    // The main menu's "Create log.zip" reloads from the files first.
    m_prompt.calls.clear();
    m_form->CreateLogBundleFromFiles();
    QCOMPARE(m_prompt.calls.size(), 1);
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, QStringLiteral("SonicMill.txt")});
    QVERIFY(unzip.waitForFinished());
    QVERIFY(!unzip.readAllStandardOutput().contains("window-only"));
}

// Logs an older version left (UTF-16LE with a mark and CR LF; slot logs in
// UTF-8 with a mark) are shown as text and go into the bundle as the logs
// are written now.
void TestLogForm::olderUtf16LogsAreShownAndBundled()
{
    SetApplicationTitle(QStringLiteral("SonicMill"));
    QVERIFY(QDir().mkpath(m_settings));
    const QStringList main{QStringLiteral("[1 Jan 2024 10:00:00] Añadido ♫"), QString(),
                           QStringLiteral("[1 Jan 2024 10:00:01] done")};
    const QStringList deleted{QStringLiteral("[1 Jan 2024 10:00:02] Deleted: /tmp/é.wav")};
    const QStringList commands{QStringLiteral("Encoder1 commands:"), QStringLiteral(" -i \"𝄞.flac\"")};
    const QStringList compression{QStringLiteral("[50%] /a.wav to /a.mp3")};
    const auto write = [this](const char *name, const QByteArray &bytes) {
        return WriteBytes(m_settings + QLatin1Char('/') + QLatin1String(name), bytes);
    };
    QVERIFY(write("log_main.txt", Utf16LeLines(main)));
    QVERIFY(write("log_deleted.txt", Utf16LeLines(deleted)));
    QVERIFY(write("log_cmd.txt", Utf16LeLines(commands)));
    QVERIFY(write("log_comp.txt", Utf16LeLines(compression)));
    QVERIFY(write("log_merge.txt", Utf8Lines({QStringLiteral("merged ♫")})));
    QVERIFY(write("log_encoder1.txt", Utf8Lines({QStringLiteral("slot one")})));

    m_form->show();
    QCOMPARE(m_form->pageLines(LogPage::Main), main);
    QCOMPARE(m_form->pageLines(LogPage::Deleted), deleted);
    QCOMPARE(m_form->pageLines(LogPage::CommandLines), commands);
    QCOMPARE(m_form->pageLines(LogPage::Compression), compression);
    QCOMPARE(text("MergeLog"), QStringLiteral("merged ♫"));
    QCOMPARE(text("EncoderOutput"), QStringLiteral("slot one"));

    m_form->CreateLogBundleFromFiles();
    const QString zip = m_dir->filePath(QStringLiteral("Desktop/logs.zip"));
    const auto entry = [&zip](const char *name) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, QLatin1String(name)});
        return unzip.waitForFinished() ? unzip.readAllStandardOutput() : QByteArray();
    };
    QCOMPARE(entry("SonicMill.txt"), LogLines(main));
    QCOMPARE(entry("deleted.txt"), LogLines(deleted));
    QCOMPARE(entry("cmd.txt"), LogLines(commands));
    QCOMPARE(entry("comp.txt"), LogLines(compression));
    QCOMPARE(entry("merge.txt"), LogLines({QStringLiteral("merged ♫")}));
}

QTEST_MAIN(TestLogForm)
#include "tst_logform.moc"
