#include "app/LogBundle.h"
#include "app/LogFiles.h"
#include "app/SlotLogs.h"
#include "app/ToolTable.h"
#include "app/UnitLog.h"
#include "app/VersionReport.h"
#include "fixtures/LogTestFiles.h"
#include "fixtures/Recorders.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <sys/stat.h>

using namespace LogTestFiles;

namespace {

struct ZipEntry {
    QString name;
    int method = -1;
    QByteArray data;
};

// Every entry of an archive in its stored order, read with libzip.
QVector<ZipEntry> ReadZip(const QString &path)
{
    QVector<ZipEntry> entries;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0)
            continue;
        ZipEntry entry{QString::fromUtf8(stat.name), int(stat.comp_method), QByteArray()};
        if (zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0)) {
            entry.data.resize(qsizetype(stat.size));
            zip_fread(file, entry.data.data(), stat.size);
            zip_fclose(file);
        }
        entries.append(entry);
    }
    zip_discard(archive);
    return entries;
}

QStringList Names(const QVector<ZipEntry> &entries)
{
    QStringList names;
    for (const ZipEntry &entry : entries)
        names.append(entry.name);
    return names;
}

LogBundlePages SamplePages()
{
    LogBundlePages pages;
    pages.main = {QStringLiteral("[1 Jan 2024 10:00:00] Added 2 files"), QString(),
                  QStringLiteral("window-only line ♫")};
    pages.deleted = {QStringLiteral("[1 Jan 2024 10:00:01] Deleted: /tmp/x.wav")};
    pages.commands = {QStringLiteral("Encoder1 commands:"), QStringLiteral("   -i \"a.wav\"")};
    pages.compression = {};
    pages.merge = {QStringLiteral("merge output")};
    return pages;
}

QByteArray EntryData(const QVector<ZipEntry> &entries, const QString &name)
{
    for (const ZipEntry &entry : entries) {
        if (entry.name == name)
            return entry.data;
    }
    return {};
}

const QString InfoMessage = QStringLiteral("message|Info|Created logs.zip in desktop folder.");

} // namespace

class TestLogBundle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void bundleHoldsPagesAndSlotLogs();
    void existingBugsFolderPreventsBundle();
    void failedArchiveLeavesNoStagingAndNoMessage();
    void missingDesktopFolderIsCreated();
    void bundleHoldsThisAndThePreviousStart();
    void fifoAmongTheFilesIsSkipped();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settings;
    QString m_desktop;
};

void TestLogBundle::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = m_dir->filePath(QStringLiteral("settings"));
    m_desktop = m_dir->filePath(QStringLiteral("Desktop"));
    QVERIFY(QDir().mkpath(m_settings));
    QVERIFY(QDir().mkpath(m_desktop));
}

void TestLogBundle::bundleHoldsPagesAndSlotLogs()
{
    // The slot logs are copied as they are, an older one (with its mark and
    // CR LF) too.
    const QByteArray slot3 = LogLines({QStringLiteral("slot 3 output"), QStringLiteral("====End====")});
    const QByteArray slot12 = Utf8Lines({QStringLiteral("slot 12 output")});
    QVERIFY(WriteBytes(m_settings + QStringLiteral("/log_encoder12.txt"), slot12));
    QVERIFY(WriteBytes(m_settings + QStringLiteral("/log_encoder3.txt"), slot3));
    QVERIFY(WriteBytes(m_settings + QStringLiteral("/log_main.txt"), "not the page"));
    // An older bundle is replaced.
    QVERIFY(WriteBytes(m_desktop + QStringLiteral("/logs.zip"), "old"));

    RecordingPrompt prompt;
    const LogBundlePages pages = SamplePages();
    QVERIFY(CreateLogBundle(pages, m_settings, m_desktop, QStringLiteral("SonicMill"), prompt));

    const QVector<ZipEntry> entries = ReadZip(m_desktop + QStringLiteral("/logs.zip"));
    const QStringList expectedNames{QStringLiteral("SonicMill.txt"), QStringLiteral("encoder3.txt"),
                                    QStringLiteral("encoder12.txt"), QStringLiteral("deleted.txt"),
                                    QStringLiteral("cmd.txt"), QStringLiteral("comp.txt"),
                                    QStringLiteral("merge.txt")};
    QCOMPARE(Names(entries), expectedNames);
    const QVector<QByteArray> expectedData{
        LogLines(pages.main), slot3, slot12, LogLines(pages.deleted),
        LogLines(pages.commands), LogLines(pages.compression), LogLines(pages.merge)};
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].data, expectedData[i]);
        QCOMPARE(entries[i].method, int(ZIP_CM_DEFLATE));
    }
    QCOMPARE(prompt.calls, QStringList{InfoMessage});
    QCOMPARE(QDir(m_desktop).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("logs.zip")});

    // The archive is a plain zip other tools read as well.
    QVERIFY(QFileInfo(QStringLiteral("/usr/bin/unzip")).isExecutable());
    QProcess unzip;
    unzip.start(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-tq"), m_desktop + QStringLiteral("/logs.zip")});
    QVERIFY(unzip.waitForFinished());
    QCOMPARE(unzip.exitCode(), 0);
}

void TestLogBundle::existingBugsFolderPreventsBundle()
{
    const QString bugs = m_desktop + QStringLiteral("/bugs");
    QVERIFY(QDir().mkpath(bugs));
    QVERIFY(WriteBytes(bugs + QStringLiteral("/mine.txt"), "user's file"));
    QVERIFY(WriteBytes(m_desktop + QStringLiteral("/logs.zip"), "old"));
    QVERIFY(WriteBytes(m_settings + QStringLiteral("/log_encoder1.txt"), "x"));

    RecordingPrompt prompt;
    QVERIFY(!CreateLogBundle(SamplePages(), m_settings, m_desktop, QStringLiteral("SonicMill"), prompt));
    QVERIFY(prompt.calls.isEmpty());
    QCOMPARE(ReadBytes(m_desktop + QStringLiteral("/logs.zip")), QByteArray("old"));
    QCOMPARE(QDir(bugs).entryList(QDir::Files), QStringList{QStringLiteral("mine.txt")});
    QCOMPARE(ReadBytes(bugs + QStringLiteral("/mine.txt")), QByteArray("user's file"));
}

void TestLogBundle::failedArchiveLeavesNoStagingAndNoMessage()
{
    // A folder named logs.zip can be neither deleted nor replaced by the archive.
    QVERIFY(QDir().mkpath(m_desktop + QStringLiteral("/logs.zip/inside")));
    QVERIFY(WriteBytes(m_settings + QStringLiteral("/log_encoder2.txt"), "x"));

    RecordingPrompt prompt;
    QVERIFY(!CreateLogBundle(SamplePages(), m_settings, m_desktop, QStringLiteral("SonicMill"), prompt));
    QVERIFY(prompt.calls.isEmpty());
    QVERIFY(!QFileInfo::exists(m_desktop + QStringLiteral("/bugs")));
    QVERIFY(QFileInfo(m_desktop + QStringLiteral("/logs.zip/inside")).isDir());
}

void TestLogBundle::missingDesktopFolderIsCreated()
{
    const QString desktop = m_dir->filePath(QStringLiteral("home/Desktop"));
    RecordingPrompt prompt;
    QVERIFY(CreateLogBundle(SamplePages(), m_settings, desktop, QStringLiteral("Mill"), prompt));
    // No slot logs in the settings folder: only the pages.
    QCOMPARE(Names(ReadZip(desktop + QStringLiteral("/logs.zip"))),
             (QStringList{QStringLiteral("Mill.txt"), QStringLiteral("deleted.txt"), QStringLiteral("cmd.txt"),
                          QStringLiteral("comp.txt"), QStringLiteral("merge.txt")}));
    QCOMPARE(prompt.calls, QStringList{InfoMessage});
}

// Start, run, second start, bundle, third start: the bundle holds the second
// start's logs as pages and the first start's logs as "*.previous.txt", the
// settings files with the e-mail address masked and the versions report; a
// third start keeps only the second start's logs.
void TestLogBundle::bundleHoldsThisAndThePreviousStart()
{
    const QString pos = m_settings + QStringLiteral("/pos.ini");
    const QString ini = m_settings + QStringLiteral("/settings.ini");
    QVERIFY(WriteBytes(ini, "[General]\r\ncdserver=gnudb.gnudb.org\r\ncdemail=me@example.org\r\nthreads=4\r\n"));
    QVERIFY(WriteBytes(pos, "[main]\nleft=10\n"));
    const QStringList settingsFiles{ini, m_settings + QStringLiteral("/custom.ini"), pos};

    // First start and a run.
    KeepPreviousLogs(m_settings);
    {
        FileLogWriter log(m_settings);
        log.writeLog(LogChannel::Main, QStringLiteral("first start"));
        log.writeLog(LogChannel::Command, QStringLiteral("sox in.wav out.flac"));
        SlotOutputs outputs;
        outputs.slotLines.resize(LogSlotCount);
        outputs.slotLines[1] = QStringList{QStringLiteral("slot two of the first start")};
        WriteSlotLogs(m_settings, outputs, false, log);
    }
    const QByteArray firstMain = ReadBytes(m_settings + QStringLiteral("/log_main.txt"));
    const QByteArray firstSlot = ReadBytes(m_settings + QStringLiteral("/log_encoder2.txt"));
    QVERIFY(firstMain.endsWith("] first start\n"));
    QVERIFY(firstSlot.startsWith("slot two of the first start\n"));

    // Second start: the first start's logs are kept, the new start has none.
    KeepPreviousLogs(m_settings);
    QVERIFY(!QFileInfo::exists(m_settings + QStringLiteral("/log_main.txt")));
    QVERIFY(!QFileInfo::exists(m_settings + QStringLiteral("/log_encoder2.txt")));
    FileLogWriter(m_settings).writeLog(LogChannel::Main, QStringLiteral("second start"));

    const QVector<QPair<QString, QString>> components{
        {QStringLiteral("TagLib"), QStringLiteral("1.13")}, {QStringLiteral("sox"), QStringLiteral("14.4.2")}};
    const ToolTable tools = ToolTable::resolve(m_dir->filePath(QStringLiteral("program")), QStringLiteral("/usr/bin"));
    LogBundlePages pages;
    pages.main = ReadLogLines(m_settings + QStringLiteral("/log_main.txt"));
    pages.settingsFiles = settingsFiles;
    pages.versions = VersionReportLines(components, tools);
    RecordingPrompt prompt;
    QVERIFY(CreateLogBundle(pages, m_settings, m_desktop, QStringLiteral("SonicMill"), prompt));

    const QVector<ZipEntry> entries = ReadZip(m_desktop + QStringLiteral("/logs.zip"));
    QCOMPARE(Names(entries),
             (QStringList{QStringLiteral("SonicMill.txt"), QStringLiteral("deleted.txt"), QStringLiteral("cmd.txt"),
                          QStringLiteral("comp.txt"), QStringLiteral("merge.txt"),
                          QStringLiteral("log_main.previous.txt"), QStringLiteral("log_encoder2.previous.txt"),
                          QStringLiteral("log_cmd.previous.txt"), QStringLiteral("settings.ini"),
                          QStringLiteral("pos.ini"), QStringLiteral("versions.txt")}));
    QVERIFY(EntryData(entries, QStringLiteral("SonicMill.txt")).endsWith("] second start\n"));
    QCOMPARE(EntryData(entries, QStringLiteral("log_main.previous.txt")), firstMain);
    QCOMPARE(EntryData(entries, QStringLiteral("log_encoder2.previous.txt")), firstSlot);
    QCOMPARE(EntryData(entries, QStringLiteral("log_cmd.previous.txt")), QByteArray("sox in.wav out.flac\n"));
    QCOMPARE(EntryData(entries, QStringLiteral("settings.ini")),
             QByteArray("[General]\r\ncdserver=gnudb.gnudb.org\r\ncdemail=(removed)\r\nthreads=4\r\n"));
    QCOMPARE(EntryData(entries, QStringLiteral("pos.ini")), QByteArray("[main]\nleft=10\n"));
    const QByteArray versions = EntryData(entries, QStringLiteral("versions.txt"));
    QVERIFY(versions.startsWith("SonicMill "));
    QVERIFY(versions.contains(QByteArray("\nQt ").append(qVersion())));
    QVERIFY(versions.contains("\nTagLib 1.13\n"));
    QVERIFY(versions.contains("\nsox: /usr/bin/sox | 14.4.2\n"));
    QVERIFY(!versions.contains("\nsox 14.4.2")); // a tool is listed once, with its path
    // The settings files themselves are left as they are.
    QVERIFY(ReadBytes(ini).contains("cdemail=me@example.org"));

    // Third start: one generation only.
    KeepPreviousLogs(m_settings);
    QVERIFY(ReadBytes(m_settings + QStringLiteral("/log_main.previous.txt")).endsWith("] second start\n"));
    QVERIFY(!QFileInfo::exists(m_settings + QStringLiteral("/log_encoder2.previous.txt")));
    QVERIFY(!QFileInfo::exists(m_settings + QStringLiteral("/log_cmd.previous.txt")));
}

// A FIFO in place of a log or a settings file is neither opened (which would
// wait for a writer for ever) nor enclosed, nor moved at start-up.
void TestLogBundle::fifoAmongTheFilesIsSkipped()
{
    const QStringList fifos{QStringLiteral("log_encoder1.txt"), QStringLiteral("log_main.previous.txt"),
                            QStringLiteral("custom.ini")};
    for (const QString &name : fifos)
        QCOMPARE(::mkfifo(QFile::encodeName(m_settings + QLatin1Char('/') + name).constData(), 0600), 0);
    QVERIFY(WriteBytes(m_settings + QStringLiteral("/log_encoder2.txt"), "slot two\n"));
    QVERIFY(WriteBytes(m_settings + QStringLiteral("/log_cmd.previous.txt"), "older cmd\n"));

    LogBundlePages pages = SamplePages();
    pages.settingsFiles = {m_settings + QStringLiteral("/custom.ini")};
    RecordingPrompt prompt;
    QVERIFY(CreateLogBundle(pages, m_settings, m_desktop, QStringLiteral("SonicMill"), prompt));
    const QVector<ZipEntry> entries = ReadZip(m_desktop + QStringLiteral("/logs.zip"));
    QCOMPARE(Names(entries),
             (QStringList{QStringLiteral("SonicMill.txt"), QStringLiteral("encoder2.txt"), QStringLiteral("deleted.txt"),
                          QStringLiteral("cmd.txt"), QStringLiteral("comp.txt"), QStringLiteral("merge.txt"),
                          QStringLiteral("log_cmd.previous.txt")}));
    QCOMPARE(EntryData(entries, QStringLiteral("log_cmd.previous.txt")), QByteArray("older cmd\n"));

    // At start-up the FIFO log stays where it is; the regular ones move.
    KeepPreviousLogs(m_settings);
    struct stat info = {};
    QCOMPARE(::lstat(QFile::encodeName(m_settings + QStringLiteral("/log_encoder1.txt")).constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    QVERIFY(!QFileInfo::exists(m_settings + QStringLiteral("/log_encoder1.previous.txt")));
    QCOMPARE(ReadBytes(m_settings + QStringLiteral("/log_encoder2.previous.txt")), QByteArray("slot two\n"));
}

QTEST_GUILESS_MAIN(TestLogBundle)
#include "tst_logbundle.moc"
