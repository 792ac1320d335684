#include "app/GeneralSettings.h"
#include "fixtures/AppHome.h"

#include <QFile>
#include <QTest>

#include <unistd.h>

namespace
{
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QString savedText(const GeneralSettings &settings)
{
    IniFile ini;
    settings.writeTo(ini);
    return ini.toText();
}

// Every key with a value other than its default.
const char *const NonDefaultBody = "Temp=/scratch/\n"
                                   "Update=0\n"
                                   "Post=2\n"
                                   "Process=5\n"
                                   "Tags=0\n"
                                   "folder=0\n"
                                   "folder3=3\n"
                                   "AAC=4\n"
                                   "artwork=1\n"
                                   "artwork2=1\n"
                                   "ArtWorkSuf=1\n"
                                   "FolderSuf=0\n"
                                   "Settings=6\n"
                                   "artworklist=1\n"
                                   "artworkpri=1\n"
                                   "resizeart=1\n"
                                   "artw=640\n"
                                   "arth=480\n"
                                   "ontop=1\n"
                                   "folderstr={artist}\\{album}\n"
                                   "filenamestr={track} - {title}\n"
                                   "keeplogs=1\n"
                                   "skiplist=2\n"
                                   "playwav=0\n"
                                   "trimming=1\n"
                                   "ignorecue=1\n"
                                   "RG=1\n"
                                   "RGvalue=750\n"
                                   "RGlow=0\n"
                                   "l2l=0\n"
                                   "filelength1=2\n"
                                   "filelength2=60\n"
                                   "extracol=0\n"
                                   "clrafter=1\n"
                                   "toolbartext=0\n"
                                   "dirdepth=3\n"
                                   "tooltag=0\n"
                                   "extfilter=mp3;wma\n"
                                   "decode=0\n"
                                   "mediainfo=1\n"
                                   "cdparanoid=1\n"
                                   "jitter=1\n"
                                   "cdserver=cddb.example.org\n"
                                   "cdemail=me@example.org\n"
                                   "cdcover=0\n"
                                   "deleteinvalidoutput=0\n";

void checkNonDefault(const GeneralSettings &s)
{
    QCOMPARE(s.tempFolder, QStringLiteral("/scratch/"));
    QCOMPARE(s.checkUpdates, false);
    QCOMPARE(s.postEncodeAction, 2);
    QCOMPARE(s.processIndex, 5);
    QCOMPARE(s.copyTags, false);
    QCOMPARE(s.folderStructure, false);
    QCOMPARE(s.folderStructureMode, 3);
    QCOMPARE(s.aacExtension, 4);
    QCOMPARE(s.artwork, true);
    QCOMPARE(s.copyExternalArtwork, true);
    QCOMPARE(s.artworkFileNameSuffix, true);
    QCOMPARE(s.folderEncoderSuffix, false);
    QCOMPARE(s.settingsPage, 6);
    QCOMPARE(s.artworkMode, 1);
    QCOMPARE(s.artworkPriority, 1);
    QCOMPARE(s.resizeArtwork, true);
    QCOMPARE(s.artworkWidth, QStringLiteral("640"));
    QCOMPARE(s.artworkHeight, QStringLiteral("480"));
    QCOMPARE(s.alwaysOnTop, true);
    QCOMPARE(s.customFolderStructure, QStringLiteral("{artist}\\{album}"));
    QCOMPARE(s.customFileName, QStringLiteral("{track} - {title}"));
    QCOMPARE(s.dontKeepLogs, true);
    QCOMPARE(s.existingFileAction, 2);
    QCOMPARE(s.playSoundWhenDone, false);
    QCOMPARE(s.dontUseTrimming, true);
    QCOMPARE(s.ignoreCueSheets, true);
    QCOMPARE(s.replayGain, true);
    QCOMPARE(s.replayGainValue, 750);
    QCOMPARE(s.replayGainAutoLower, false);
    QCOMPARE(s.replayGainLosslessToLossless, false);
    QCOMPARE(s.fileLengthFilter, 2);
    QCOMPARE(s.fileLengthSeconds, QStringLiteral("60"));
    QCOMPARE(s.showExtraColumns, false);
    QCOMPARE(s.clearListAfterEncoding, true);
    QCOMPARE(s.toolbarText, false);
    QCOMPARE(s.folderDepth, QStringLiteral("3"));
    QCOMPARE(s.writeWithTagTool, false);
    QCOMPARE(s.excludedExtensions, QStringLiteral("mp3;wma"));
    QCOMPARE(s.checkDecodingNeeded, false);
    QCOMPARE(s.tagsWithMediaInfo, true);
    QCOMPARE(s.cdParanoid, true);
    QCOMPARE(s.cdJitterDetection, true);
    QCOMPARE(s.cddbServer, QStringLiteral("cddb.example.org"));
    QCOMPARE(s.cddbEmail, QStringLiteral("me@example.org"));
    QCOMPARE(s.cdDownloadCover, false);
    QCOMPARE(s.revertToDefaultOutput, false);
}
} // namespace

class GeneralSettingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultsWithoutFile_data();
    void defaultsWithoutFile();
    void everyKeyIsRead_data();
    void everyKeyIsRead();
    void saveWritesTwoGroupsInOrder();
    void roundTripAndReset();
    void processDefault_data();
    void processDefault();
    void outOfRangeIndexesGiveDefaults_data();
    void outOfRangeIndexesGiveDefaults();
};

// The stored text of every key of a model loaded without a settings file.
void GeneralSettingsTest::defaultsWithoutFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QStringList rows = {"Update=1",     "Post=0",        "Tags=1",
                              "folder=1",     "folder3=0",     "AAC=0",
                              "artwork=0",    "artwork2=0",    "ArtWorkSuf=0",
                              "FolderSuf=1",  "Settings=0",    "artworklist=0",
                              "artworkpri=0", "resizeart=0",   "artw=300",
                              "arth=300",     "ontop=0",       "folderstr=",
                              "filenamestr=", "keeplogs=0",    "skiplist=0",
                              "playwav=1",    "trimming=0",    "ignorecue=0",
                              "RG=0",         "RGvalue=890",   "RGlow=1",
                              "l2l=1",        "filelength1=0", "filelength2=1800",
                              "extracol=1",   "clrafter=0",    "toolbartext=1",
                              "dirdepth=1",   "tooltag=1",     "extfilter=",
                              "decode=1",     "mediainfo=0",   "cdparanoid=0",
                              "jitter=0",     "cdcover=1",     "deleteinvalidoutput=1"};
    for (const QString &row : rows) {
        const QString key = row.section(QLatin1Char('='), 0, 0);
        QTest::newRow(qPrintable(key)) << key << row.section(QLatin1Char('='), 1);
    }
}

void GeneralSettingsTest::defaultsWithoutFile()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    AppHome home;
    IniFile saved;
    LoadGeneralSettings(home.root() + QStringLiteral("/missing.ini")).writeTo(saved);
    QVERIFY2(saved.hasKey(QStringLiteral("settings"), key), qPrintable(key));
    QCOMPARE(saved.readString(QStringLiteral("settings"), key), value);
}

// The second group is found under either spelling of the section; the first
// group too (names compare without case).
void GeneralSettingsTest::everyKeyIsRead_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("Settings") << QByteArray("[Settings]\n");
    QTest::newRow("settings") << QByteArray("[settings]\n");
    QTest::newRow("SETTINGS") << QByteArray("[SETTINGS]\n");
}

void GeneralSettingsTest::everyKeyIsRead()
{
    QFETCH(QByteArray, header);
    AppHome home;
    const QString file =
        writeFile(home.root() + QStringLiteral("/settings.ini"), header + NonDefaultBody);
    checkNonDefault(LoadGeneralSettings(file));
}

void GeneralSettingsTest::saveWritesTwoGroupsInOrder()
{
    AppHome home;
    GeneralSettings s;
    s.tempFolder = QStringLiteral("/scratch/");
    s.processIndex = 2;
    const QString text = savedText(s);
    // A fresh file gets the capitalised header of the first group, and every
    // key follows in the table's order in that one section.
    QVERIFY(text.startsWith(QStringLiteral("[Settings]\r\nTemp=/scratch/\r\nUpdate=1\r\nPost=0\r\n"
                                           "Process=2\r\n")));
    QCOMPARE(text.count(QLatin1Char('[')), 1);
    QVERIFY(text.contains(QStringLiteral("FolderSuf=1\r\nSettings=0\r\nartworklist=0\r\n")));
    QVERIFY(text.endsWith(QStringLiteral(
        "cdcover=1\r\ndeleteinvalidoutput=1\r\nstallseconds=300\r\nartworklimit=50\r\n"
        "cdtimeout=10\r\ncoverhost=http://ws.audioscrobbler.com\r\ncoverkey=\r\n"
        "disclookup=0\r\nmbhost=https://musicbrainz.org\r\n"
        "caahost=https://coverartarchive.org\r\nmbcontact=https://sonicmill.example.org/\r\n"
        "cdreadoffset=0\r\naccuraterip=http://www.accuraterip.com\r\n")));
    QCOMPARE(text.count(QStringLiteral("\r\n")), 58); // header + one line per key
}

void GeneralSettingsTest::roundTripAndReset()
{
    AppHome home;
    const QString file = writeFile(home.root() + QStringLiteral("/settings.ini"),
                                   QByteArray("[Settings]\n") + NonDefaultBody);
    const GeneralSettings loaded = LoadGeneralSettings(file);
    const QString other = home.root() + QStringLiteral("/other.ini");
    QVERIFY(SaveGeneralSettings(other, loaded));
    checkNonDefault(LoadGeneralSettings(other));

    // Reset is a default-constructed model: the defaults of a missing file.
    QCOMPARE(savedText(GeneralSettings()),
             savedText(LoadGeneralSettings(home.root() + QStringLiteral("/missing.ini"))));
    QCOMPARE(GeneralSettings().tempFolder,
             home.temp() + QStringLiteral("/SonicMill-%1/").arg(::geteuid()));
    // The shared default of earlier versions, stored by them, reads as the
    // private one; a folder the user chose stays.
    const QStringList oldDefaults = {home.temp() + QStringLiteral("/SonicMill/"),
                                     home.temp() + QStringLiteral("/SonicMill")};
    for (const QString &stored : oldDefaults) {
        const QString old = writeFile(home.root() + QStringLiteral("/old.ini"),
                                      "[Settings]\nTemp=" + stored.toUtf8() + "\n");
        QCOMPARE(LoadGeneralSettings(old).tempFolder, GeneralSettings().tempFolder);
    }
    const QString chosen = writeFile(home.root() + QStringLiteral("/chosen.ini"),
                                     "[Settings]\nTemp=" + home.temp().toUtf8() + "/Mine/\n");
    QCOMPARE(LoadGeneralSettings(chosen).tempFolder, home.temp() + QStringLiteral("/Mine/"));
    QCOMPARE(GeneralSettings().cddbServer, DefaultCddbServer);
    QVERIFY(!DefaultCddbServer.isEmpty());
    QVERIFY(DefaultCddbEmail.contains(QLatin1Char('@')));
}

void GeneralSettingsTest::processDefault_data()
{
    QTest::addColumn<int>("cpus");
    QTest::addColumn<int>("index");
    QTest::newRow("1 processor") << 1 << 0;
    QTest::newRow("4 processors") << 4 << 3;
    QTest::newRow("16 processors") << 16 << 15;
    QTest::newRow("17 processors") << 17 << 15;
    QTest::newRow("24 processors") << 24 << 15;
    QTest::newRow("unknown count") << 0 << 0;
}

void GeneralSettingsTest::processDefault()
{
    QFETCH(int, cpus);
    QFETCH(int, index);
    QCOMPARE(DefaultProcessIndex(cpus), index);
    GeneralSettings s;
    s.processIndex = DefaultProcessIndex(cpus);
    QCOMPARE(s.processCount(), qMin(qMax(cpus, 1), 16));
}

void GeneralSettingsTest::outOfRangeIndexesGiveDefaults_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("page 9 opens General") << QByteArray("Settings=9") << "Settings" << 0;
    QTest::newRow("last page") << QByteArray("Settings=6") << "Settings" << 6;
    QTest::newRow("negative page") << QByteArray("Settings=-1") << "Settings" << 0;
    QTest::newRow("17 processes") << QByteArray("Process=16") << "Process" << -1;
    QTest::newRow("16 processes") << QByteArray("Process=15") << "Process" << 15;
    QTest::newRow("seventh post action") << QByteArray("Post=6") << "Post" << 0;
    QTest::newRow("sixth AAC extension") << QByteArray("AAC=5") << "AAC" << 0;
    QTest::newRow("fifth structure") << QByteArray("folder3=4") << "folder3" << 0;
    QTest::newRow("fourth overwrite") << QByteArray("skiplist=3") << "skiplist" << 0;
    QTest::newRow("gain below its bar") << QByteArray("RGvalue=749") << "RGvalue" << 890;
    QTest::newRow("gain above its bar") << QByteArray("RGvalue=1001") << "RGvalue" << 890;
    QTest::newRow("gain at its top") << QByteArray("RGvalue=1000") << "RGvalue" << 1000;
    QTest::newRow("damaged number") << QByteArray("RGvalue=8x0") << "RGvalue" << 890;
}

void GeneralSettingsTest::outOfRangeIndexesGiveDefaults()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, key);
    QFETCH(int, expected);
    AppHome home;
    const QString file =
        writeFile(home.root() + QStringLiteral("/settings.ini"), "[Settings]\n" + line + "\n");
    IniFile saved;
    LoadGeneralSettings(file).writeTo(saved);
    if (expected < 0)
        expected = DefaultProcessIndex(CpuCount());
    QCOMPARE(saved.readInteger(QStringLiteral("Settings"), key, -100), expected);
}

QTEST_GUILESS_MAIN(GeneralSettingsTest)
#include "tst_generalsettings.moc"
