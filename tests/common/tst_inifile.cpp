#include "common/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
    void onlyRegularFilesAreReadOrWritten_data();
    void onlyRegularFilesAreReadOrWritten();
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

namespace
{
// The kind of what is at path (after links): its stat mode's type bits.
mode_t kindAt(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}
} // namespace

// A settings file that is a FIFO, a folder, a device, too large or
// unreadable reads as empty (a FIFO is never opened: that would wait for a
// writer for ever), is named as unusable, and is never written over.
void TestIniFile::onlyRegularFilesAreReadOrWritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("fifo") << "fifo" << "is not a regular file";
    QTest::newRow("folder") << "folder" << "is not a regular file";
    QTest::newRow("link to a device") << "device" << "is not a regular file";
    QTest::newRow("too large") << "large" << "is larger than 16 MB";
    QTest::newRow("unreadable") << "unreadable" << "cannot be read: Permission denied";
}

void TestIniFile::onlyRegularFilesAreReadOrWritten()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Settings]\nCodec=3\n");
        if (kind == QLatin1String("large"))
            QVERIFY(file.resize(IniFile::MaxFileBytes + 1)); // sparse: quick
        file.close();
        if (kind == QLatin1String("unreadable")) {
            if (::geteuid() == 0)
                QSKIP("the superuser reads every file");
            QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
        }
    }
    const mode_t before = kindAt(path);

    // Read on a thread: should a reader wait on the FIFO, the test opens its
    // other end to let it go, and fails instead of hanging.
    std::atomic_bool done{false};
    IniFile ini;
    std::thread reader([&] {
        ini = IniFile(path);
        done = true;
    });
    const bool inTime = QTest::qWaitFor([&] { return done.load(); }, 5000);
    if (!inTime) {
        const int writer = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    reader.join();
    QVERIFY2(inTime, "reading the file waited");

    QVERIFY(ini.sections().isEmpty());
    QCOMPARE(ini.readInteger(QStringLiteral("Settings"), QStringLiteral("Codec"), 6), 6);
    QCOMPARE(IniFile::unusableReason(path), path + QLatin1Char(' ') + reason);
    ini.writeInteger(QStringLiteral("Settings"), QStringLiteral("Codec"), 7);
    QVERIFY(!ini.save());
    QCOMPARE(kindAt(path), before);
    if (kind == QLatin1String("device"))
        QCOMPARE(QFileInfo(path).symLinkTarget(), QStringLiteral("/dev/zero"));

    // A regular file, and no file at all, are fine.
    const QString plain = dir.filePath(QStringLiteral("custom.ini"));
    QCOMPARE(IniFile::unusableReason(plain), QString());
    IniFile fresh(plain);
    fresh.writeInteger(QStringLiteral("a"), QStringLiteral("b"), 1);
    QVERIFY(fresh.save());
    QCOMPARE(IniFile::unusableReason(plain), QString());
    QCOMPARE(IniFile(plain).readInteger(QStringLiteral("a"), QStringLiteral("b"), 0), 1);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
