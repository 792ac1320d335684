#include "app/MainSettings.h"
#include "fixtures/AppHome.h"

#include <QFile>
#include <QTest>

namespace
{
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QString savedText(const MainSettings &settings)
{
    IniFile ini;
    settings.writeTo(ini);
    return ini.toText();
}
} // namespace

class MainSettingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultsWithoutFile();
    void keysUnderSettingsOnlyAreReadExceptModeSlider();
    void saveWritesExactSectionsAndKeys();
    void saveKeepsTheRestOfTheFile();
    void roundTrip();
    void damagedFileGivesDefaults_data();
    void damagedFileGivesDefaults();
};

void MainSettingsTest::defaultsWithoutFile()
{
    AppHome home;
    const MainSettings s = LoadMainSettings(home.config() + QStringLiteral("/none/settings.ini"));
    QCOMPARE(s.codecIndex, 6);
    QCOMPARE(s.codecIndex, int(etLAME));
    QCOMPARE(s.audioMethod, 0);
    QCOMPARE(MainSettingsLists::AudioMethods().at(s.audioMethod), QStringLiteral("Encode Audio"));
    QCOMPARE(s.volume, 50);
    QCOMPARE(s.outputFolder, home.documents() + QStringLiteral("/SonicMill/"));
    QCOMPARE(s.lastFolder, home.documents());
    QCOMPARE(s.sameAsSource, false);
    QCOMPARE(s.postEncodeAction, 0);
    QCOMPARE(s.presetIndex, 0);
    QCOMPARE(s.encodeModePage, 0);
    QCOMPARE(s.alwaysOnTop, false);
    QCOMPARE(s.showExtraColumns, true);
}

void MainSettingsTest::keysUnderSettingsOnlyAreReadExceptModeSlider()
{
    AppHome home;
    const QString file =
        writeFile(home.root() + QStringLiteral("/settings.ini"), "[Settings]\r\n"
                                                                 "OutDir=/music/out\r\n"
                                                                 "Codec=12\r\n"
                                                                 "AudioMethod=2\r\n"
                                                                 "SameAsSource=1\r\n"
                                                                 "LastDir=/music/in\r\n"
                                                                 "Post=3\r\n"
                                                                 "volume=77\r\n"
                                                                 "profile2=4\r\n"
                                                                 "modesliderindex=1\r\n"
                                                                 "ontop=1\r\n"
                                                                 "extracol=0\r\n");
    MainSettings s = LoadMainSettings(file);
    QCOMPARE(s.outputFolder, QStringLiteral("/music/out"));
    QCOMPARE(s.codecIndex, 12);
    QCOMPARE(s.audioMethod, 2);
    QCOMPARE(s.sameAsSource, true);
    QCOMPARE(s.lastFolder, QStringLiteral("/music/in"));
    QCOMPARE(s.postEncodeAction, 3);
    QCOMPARE(s.volume, 77);
    QCOMPARE(s.presetIndex, 4);
    QCOMPARE(s.alwaysOnTop, true);
    QCOMPARE(s.showExtraColumns, false);
    QCOMPARE(s.encodeModePage, 0); // only "seetings" holds it

    QFile append(file);
    QVERIFY(append.open(QIODevice::Append));
    append.write("[seetings]\r\nmodesliderindex=1\r\n");
    append.close();
    s = LoadMainSettings(file);
    QCOMPARE(s.encodeModePage, 1);
}

void MainSettingsTest::saveWritesExactSectionsAndKeys()
{
    AppHome home;
    MainSettings s;
    s.outputFolder = QStringLiteral("/out");
    s.lastFolder = QStringLiteral("/in");
    s.encodeModePage = 1;
    const QString text = savedText(s);
    const QString expected = QStringLiteral("[Settings]\r\n"
                                            "OutDir=/out\r\n"
                                            "Codec=6\r\n"
                                            "AudioMethod=0\r\n"
                                            "SameAsSource=0\r\n"
                                            "LastDir=/in\r\n"
                                            "Post=0\r\n"
                                            "volume=50\r\n"
                                            "profile2=0\r\n"
                                            "\r\n"
                                            "[seetings]\r\n"
                                            "modesliderindex=1\r\n");
    QCOMPARE(text, expected); // "ontop" and "extracol" belong to the general settings
}

void MainSettingsTest::saveKeepsTheRestOfTheFile()
{
    AppHome home;
    const QString file = writeFile(home.root() + QStringLiteral("/settings.ini"),
                                   "[settings]\r\nontop=1\r\nvolume=10\r\n"
                                   "[Effects]\r\nEnabled=1\r\n");
    MainSettings s = LoadMainSettings(file);
    s.volume = 90;
    QVERIFY(SaveMainSettings(file, s));
    const IniFile ini(file);
    // The existing lower-case section is the same section: no second header.
    QCOMPARE(ini.sections(), QStringList({QStringLiteral("settings"), QStringLiteral("Effects"),
                                          QStringLiteral("seetings")}));
    QCOMPARE(ini.readInteger(QStringLiteral("Settings"), QStringLiteral("volume"), 0), 90);
    QCOMPARE(ini.readBool(QStringLiteral("settings"), QStringLiteral("ontop"), false), true);
    QCOMPARE(ini.readString(QStringLiteral("Effects"), QStringLiteral("Enabled")),
             QStringLiteral("1"));
}

void MainSettingsTest::roundTrip()
{
    AppHome home;
    MainSettings s;
    s.outputFolder = QStringLiteral(" /out with blank/\"quoted\" ");
    s.codecIndex = 20;
    s.audioMethod = 1;
    s.sameAsSource = true;
    s.lastFolder = QStringLiteral("/müsic/'x'");
    s.postEncodeAction = 5;
    s.volume = 0;
    s.presetIndex = 33;
    s.encodeModePage = 1;
    const QString file = home.root() + QStringLiteral("/settings.ini");
    QVERIFY(SaveMainSettings(file, s));
    QCOMPARE(savedText(LoadMainSettings(file)), savedText(s));
}

void MainSettingsTest::damagedFileGivesDefaults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("outDir"); // empty: the default

    QTest::newRow("binary garbage")
        << QByteArray("\x00\xff\x13[Se\x00ttings]\x01=\x02\n\xfe", 17) << 6 << 50 << 0 << QString();
    QTest::newRow("cut in the middle of a line")
        << QByteArray("[Settings]\r\nOutDir=/keep\r\nCodec=1\r\nvolu") << 1 << 50 << 0
        << QStringLiteral("/keep");
    QTest::newRow("cut in a header")
        << QByteArray("[Settings]\r\nCodec=3\r\n[seet") << 3 << 50 << 0 << QString();
    QTest::newRow("not numbers") << QByteArray("[Settings]\nCodec=LAME\nvolume=loud\nAudioMethod=")
                                 << 6 << 50 << 0 << QString();
    QTest::newRow("out of range") << QByteArray("[Settings]\nCodec=21\nvolume=101\nAudioMethod=3")
                                  << 6 << 50 << 0 << QString();
    QTest::newRow("negative") << QByteArray("[Settings]\nCodec=-1\nvolume=-5\nAudioMethod=-2") << 6
                              << 50 << 0 << QString();
    QTest::newRow("keys before any section")
        << QByteArray("Codec=2\nvolume=3\n[Settings]\nAudioMethod=1") << 6 << 50 << 1 << QString();
    QTest::newRow("unterminated header")
        << QByteArray("[Settings\nCodec=2\n") << 6 << 50 << 0 << QString();
    QTest::newRow("empty file") << QByteArray() << 6 << 50 << 0 << QString();
    QTest::newRow("half a UTF-16 file")
        << QByteArray("\xff\xfe[\0S\0e\0t\0t", 11) << 6 << 50 << 0 << QString();
}

void MainSettingsTest::damagedFileGivesDefaults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, codec);
    QFETCH(int, volume);
    QFETCH(int, method);
    QFETCH(QString, outDir);
    AppHome home;
    const QString file = writeFile(home.root() + QStringLiteral("/settings.ini"), bytes);
    const MainSettings s = LoadMainSettings(file);
    QCOMPARE(s.codecIndex, codec);
    QCOMPARE(s.volume, volume);
    QCOMPARE(s.audioMethod, method);
    QCOMPARE(s.outputFolder, outDir.isEmpty() ? MainSettings().outputFolder : outDir);
}

QTEST_GUILESS_MAIN(MainSettingsTest)
#include "tst_mainsettings.moc"
