#include "app/LogBundle.h"
#include "fixtures/LogTestFiles.h"
#include "fixtures/Recorders.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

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

QTEST_GUILESS_MAIN(TestLogBundle)
#include "tst_logbundle.moc"
