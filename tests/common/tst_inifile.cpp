#include "common/IniFile.h"

#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reading_data();
    void reading();
    void valuesSurviveWriteAndRead_data();
    void valuesSurviveWriteAndRead();
    void writingKeepsOrderAndSections();
    void damagedFileReadsWhatMakesSense();
    void saveFailsQuietlyOnReadOnlyFolder();
};

void TestIniFile::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("case-insensitive section") << "[Settings]\nCodec=7\n" << "settings" << "Codec" << "7";
    QTest::newRow("case-insensitive key") << "[settings]\nVOLUME=40\n" << "Settings" << "volume" << "40";
    QTest::newRow("misspelt section is another")
        << "[Settings]\nmodesliderindex=1\n[seetings]\nmodesliderindex=2\n" << "seetings"
        << "modesliderindex" << "2";
    QTest::newRow("misspelt section missing") << "[Settings]\nmodesliderindex=1\n" << "seetings"
                                              << "modesliderindex" << "<none>";
    QTest::newRow("trimmed") << "[a]\n  k  =   v w  \n" << "a" << "k" << "v w";
    QTest::newRow("double quotes removed") << "[a]\nk=\"x y\"\n" << "a" << "k" << "x y";
    QTest::newRow("single quotes removed") << "[a]\nk='x'\n" << "a" << "k" << "x";
    QTest::newRow("one pair only") << "[a]\nk=\"\"x\"\"\n" << "a" << "k" << "\"x\"";
    QTest::newRow("mixed quotes kept") << "[a]\nk=\"x'\n" << "a" << "k" << "\"x'";
    QTest::newRow("first duplicate wins") << "[a]\nk=1\nk=2\n" << "a" << "k" << "1";
    QTest::newRow("first section wins") << "[a]\nk=1\n[A]\nk=2\n" << "A" << "k" << "1";
    QTest::newRow("crlf") << "[a]\r\nk=v\r\n" << "a" << "k" << "v";
    QTest::newRow("equals in value") << "[a]\nk=x=y\n" << "a" << "k" << "x=y";
    QTest::newRow("comment ignored") << "[a]\n;k=1\nk=2\n" << "a" << "k" << "2";
    QTest::newRow("key outside section") << "k=1\n[a]\n" << "a" << "k" << "<none>";
}

void TestIniFile::reading()
{
    QFETCH(QString, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const IniFile ini = IniFile::fromText(text);
    QCOMPARE(ini.readString(section, key, QStringLiteral("<none>")), expected);
}

void TestIniFile::valuesSurviveWriteAndRead_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "C:/Music/a b";
    QTest::newRow("enclosing double quotes") << "\"quoted\"";
    QTest::newRow("enclosing single quotes") << "'quoted'";
    QTest::newRow("lone quote") << "\"";
    QTest::newRow("leading quote only") << "\"abc";
    QTest::newRow("leading and trailing blanks") << "  padded  ";
    QTest::newRow("non-ascii") << QString::fromUtf8("Björk – 東京");
    QTest::newRow("empty") << "";
    QTest::newRow("equals and semicolon") << "a=b;c";
}

void TestIniFile::valuesSurviveWriteAndRead()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    {
        IniFile ini(path);
        ini.writeString(QStringLiteral("s"), QStringLiteral("k"), value);
        QVERIFY(ini.save());
    }
    QCOMPARE(IniFile(path).readString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("<none>")),
             value);
}

void TestIniFile::writingKeepsOrderAndSections()
{
    IniFile ini = IniFile::fromText(QStringLiteral("; top\n[Settings]\nb=1\n\n[other]\nx=y\n"));
    ini.writeString(QStringLiteral("settings"), QStringLiteral("A"), QStringLiteral("2"));
    ini.writeBool(QStringLiteral("SETTINGS"), QStringLiteral("B"), false);
    ini.writeInteger(QStringLiteral("seetings"), QStringLiteral("modesliderindex"), 3);
    ini.writeString(QStringLiteral("k"), QStringLiteral("v"), QStringLiteral("a\nb=evil"));
    QCOMPARE(ini.toText(), QStringLiteral("; top\r\n[Settings]\r\nB=0\r\nA=2\r\n\r\n[other]\r\nx=y\r\n"
                                          "\r\n[seetings]\r\nmodesliderindex=3\r\n"
                                          "\r\n[k]\r\nv=a b=evil\r\n"));
    QCOMPARE(ini.keys(QStringLiteral("k")), QStringList{QStringLiteral("v")});
}

void TestIniFile::damagedFileReadsWhatMakesSense()
{
    QByteArray data("\xEF\xBB\xBF[Settings]\nCodec=5\n\x01\x02garbage\n[broken\nVolume=abc\nPost=-");
    const IniFile ini = IniFile::fromText(QString::fromUtf8(data));
    QCOMPARE(ini.readInteger(QStringLiteral("settings"), QStringLiteral("codec"), 6), 5);
    QCOMPARE(ini.readInteger(QStringLiteral("settings"), QStringLiteral("volume"), 50), 50);
    QCOMPARE(ini.readInteger(QStringLiteral("settings"), QStringLiteral("post"), 0), 0);
    QCOMPARE(ini.readBool(QStringLiteral("settings"), QStringLiteral("volume"), true), true);

    const IniFile bools = IniFile::fromText(QStringLiteral("[a]\nx=1\ny=0\nz=-7\nw=yes\n"));
    QCOMPARE(bools.readBool(QStringLiteral("a"), QStringLiteral("x"), false), true);
    QCOMPARE(bools.readBool(QStringLiteral("a"), QStringLiteral("y"), true), false);
    QCOMPARE(bools.readBool(QStringLiteral("a"), QStringLiteral("z"), false), true);
    QCOMPARE(bools.readBool(QStringLiteral("a"), QStringLiteral("w"), false), false);
}

void TestIniFile::saveFailsQuietlyOnReadOnlyFolder()
{
    IniFile ini(QStringLiteral("/proc/sonicmill-no-such/settings.ini"));
    ini.writeString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    QVERIFY(!ini.save());
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
