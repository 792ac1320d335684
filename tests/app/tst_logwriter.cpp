#include "app/LogFiles.h"
#include "app/UnitLog.h"
#include "fixtures/LogTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <unistd.h>

using namespace LogTestFiles;

Q_DECLARE_METATYPE(LogChannel)

namespace {

const QDateTime FixedTime(QDate(2024, 3, 5), QTime(14, 7, 9));

FileLogWriter::Clock FixedClock()
{
    return [] { return FixedTime; };
}

// Replaces "{stamp}" by the stamp of the fixed time.
QStringList Stamped(const QStringList &lines)
{
    QStringList result;
    for (const QString &line : lines)
        result.append(QString(line).replace(QStringLiteral("{stamp}"), LogTimeStamp(FixedTime)));
    return result;
}

} // namespace

class TestLogWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void channelFilesByteForByte_data();
    void channelFilesByteForByte();
    void timeStampUsesShortDateAndLongTime();
    void appendsToExistingFile();
    void olderUtf16LogIsContinuedInUtf8();
    void createsMissingSettingsFolder();
    void unwritableFolderDropsLinesQuietly_data();
    void unwritableFolderDropsLinesQuietly();
    void outputLinesGoToWindowOnly();
};

void TestLogWriter::channelFilesByteForByte_data()
{
    QTest::addColumn<LogChannel>("channel");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("expectedLines");

    QTest::newRow("main stamps each line, an empty text stays unstamped")
        << LogChannel::Main
        << QStringList{QStringLiteral("Started deleting temp files..."), QString(),
                       QStringLiteral("Üñí 𝄞 €")}
        << QStringLiteral("log_main.txt")
        << QStringList{QStringLiteral("[{stamp}] Started deleting temp files..."), QString(),
                       QStringLiteral("[{stamp}] Üñí 𝄞 €")};
    QTest::newRow("deletion stamps each line")
        << LogChannel::Deletion
        << QStringList{QStringLiteral("Deleted: /tmp/a b.wav"), QStringLiteral("Can't delete: /x")}
        << QStringLiteral("log_deleted.txt")
        << QStringList{QStringLiteral("[{stamp}] Deleted: /tmp/a b.wav"),
                       QStringLiteral("[{stamp}] Can't delete: /x")};
    QTest::newRow("command log takes the text unchanged")
        << LogChannel::Command
        << QStringList{QStringLiteral("Encoder1 commands:"), QStringLiteral("   -i \"ä.flac\" -y"), QString()}
        << QStringLiteral("log_cmd.txt")
        << QStringList{QStringLiteral("Encoder1 commands:"), QStringLiteral("   -i \"ä.flac\" -y"), QString()};
    QTest::newRow("compression report takes the text unchanged")
        << LogChannel::Compression
        << QStringList{QStringLiteral("[57.5%] /a.wav to /a.mp3"), QString()}
        << QStringLiteral("log_comp.txt")
        << QStringList{QStringLiteral("[57.5%] /a.wav to /a.mp3"), QString()};
}

void TestLogWriter::channelFilesByteForByte()
{
    QFETCH(LogChannel, channel);
    QFETCH(QStringList, texts);
    QFETCH(QString, fileName);
    QFETCH(QStringList, expectedLines);

    QTemporaryDir dir;
    FileLogWriter writer(dir.path(), FixedClock());
    for (const QString &text : texts)
        writer.writeLog(channel, text);

    QCOMPARE(ReadBytes(dir.filePath(fileName)), LogLines(Stamped(expectedLines)));
    // Only the channel's own file was written.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{fileName});
}

void TestLogWriter::timeStampUsesShortDateAndLongTime()
{
    if (QLocale::system().name() != QLatin1String("C"))
        QSKIP("the expected stamp is spelled for the C locale the test suite runs in");
    // C locale: short date "d MMM yyyy", long time "HH:mm:ss" and the zone.
    const QRegularExpression form(QStringLiteral("^5 Mar 2024 14:07:09( \\S+)?$"));
    const QString stamp = LogTimeStamp(FixedTime);
    QVERIFY2(form.match(stamp).hasMatch(), qPrintable(stamp));
}

void TestLogWriter::appendsToExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log_cmd.txt"));
    const QByteArray earlier = LogLines({QStringLiteral("earlier")});
    QVERIFY(WriteBytes(path, earlier));

    FileLogWriter writer(dir.path(), FixedClock());
    writer.writeLog(LogChannel::Command, QStringLiteral("later"));
    QCOMPARE(ReadBytes(path), earlier + LogLines({QStringLiteral("later")}));

    // A file deleted between two lines (the window's "Clear") starts again.
    QVERIFY(QFile::remove(path));
    writer.writeLog(LogChannel::Command, QStringLiteral("again"));
    QCOMPARE(ReadBytes(path), LogLines({QStringLiteral("again")}));
}

void TestLogWriter::olderUtf16LogIsContinuedInUtf8()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log_main.txt"));
    const QStringList earlier{QStringLiteral("[1 Jan 2024 10:00:00] Añadido ♫"), QString()};
    QVERIFY(WriteBytes(path, Utf16LeLines(earlier)));
    QCOMPARE(ReadLogLines(path), earlier);

    FileLogWriter writer(dir.path(), FixedClock());
    writer.writeLog(LogChannel::Main, QStringLiteral("later"));
    // One encoding in the whole file: the older lines were turned into UTF-8.
    QCOMPARE(ReadBytes(path), LogLines(earlier + Stamped({QStringLiteral("[{stamp}] later")})));
}

void TestLogWriter::createsMissingSettingsFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("config/SonicMill"));
    FileLogWriter writer(folder, FixedClock());
    writer.writeLog(LogChannel::Main, QStringLiteral("first"));
    QCOMPARE(ReadBytes(folder + QStringLiteral("/log_main.txt")),
             LogLines(Stamped({QStringLiteral("[{stamp}] first")})));
}

void TestLogWriter::unwritableFolderDropsLinesQuietly_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("folder cannot be created under a file") << QStringLiteral("under-file");
    QTest::newRow("log file name taken by a folder") << QStringLiteral("name-taken");
    QTest::newRow("read-only folder") << QStringLiteral("read-only");
    // Opening a FIFO would wait for a reader for ever: it is not opened.
    QTest::newRow("log file name taken by a FIFO") << QStringLiteral("fifo");
}

void TestLogWriter::unwritableFolderDropsLinesQuietly()
{
    QFETCH(QString, setup);
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("logs"));
    if (setup == QLatin1String("under-file")) {
        QVERIFY(WriteBytes(dir.filePath(QStringLiteral("plain")), "x"));
        folder = dir.filePath(QStringLiteral("plain/logs"));
    } else if (setup == QLatin1String("name-taken")) {
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/log_main.txt")));
    } else if (setup == QLatin1String("fifo")) {
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/log_main.txt")).constData(),
                          0600),
                 0);
    } else {
        if (geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }

    FileLogWriter writer(folder, FixedClock());
    writer.writeLog(LogChannel::Main, QStringLiteral("dropped"));
    writer.writeLog(LogChannel::Main, QString());

    const QFileInfo mainLog(folder + QStringLiteral("/log_main.txt"));
    QVERIFY(!mainLog.isFile());
    if (setup == QLatin1String("fifo"))
        QCOMPARE(ReadLogLines(mainLog.filePath()), QStringList());
    if (setup == QLatin1String("read-only")) {
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

void TestLogWriter::outputLinesGoToWindowOnly()
{
    QTemporaryDir dir;
    FileLogWriter writer(dir.path(), FixedClock());
    QSignalSpy spy(&writer, &FileLogWriter::outputLineAdded);
    LogWriter &asInterface = writer;
    asInterface.addOutputLine(QStringLiteral("12%] odd progress text"));

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("12%] odd progress text"));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestLogWriter)
#include "tst_logwriter.moc"
