#include "app/CompressionReport.h"
#include "app/UnitLog.h"
#include "fixtures/LogTestFiles.h"
#include "fixtures/Recorders.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace LogTestFiles;

namespace {

const QString End = QStringLiteral("===========================End===========================");

bool MakeFile(const QString &path, int size)
{
    return WriteBytes(path, QByteArray(size, 'a'));
}

} // namespace

class TestLogCompression : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ratioPattern_data();
    void ratioPattern();
    void reportLinesAndTotal();
    void reportWithoutCountablePairs();
    void reportGoesToCompressionFile();
};

void TestLogCompression::ratioPattern_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("text");
    QTest::newRow("one decimal") << 57.5 << QStringLiteral("57.5");
    QTest::newRow("whole number has no point") << 100.0 << QStringLiteral("100");
    QTest::newRow("three decimals at most") << 100.0 / 3.0 << QStringLiteral("33.333");
    QTest::newRow("rounded up") << 200.0 / 3.0 << QStringLiteral("66.667");
    QTest::newRow("trailing zeros after rounding dropped") << 12.0004 << QStringLiteral("12");
    QTest::newRow("below one has no leading zero") << 0.25 << QStringLiteral(".25");
    QTest::newRow("above a thousand has no separator") << 1234.5 << QStringLiteral("1234.5");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
}

void TestLogCompression::ratioPattern()
{
    QFETCH(double, percent);
    QFETCH(QString, text);
    QCOMPARE(FormatCompressionRatio(percent), text);
}

void TestLogCompression::reportLinesAndTotal()
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    auto path = [&](const char *name) { return d.filePath(QString::fromUtf8(name)); };
    QVERIFY(MakeFile(path("a.wav"), 1000));
    QVERIFY(MakeFile(path("a.mp3"), 575));
    QVERIFY(MakeFile(path("b ü.wav"), 3));
    QVERIFY(MakeFile(path("b ü.flac"), 1));
    QVERIFY(MakeFile(path("empty.wav"), 0));
    QVERIFY(MakeFile(path("empty-src.mp3"), 400));
    QVERIFY(MakeFile(path("c.wav"), 500));
    QVERIFY(MakeFile(path("c.ogg"), 0));
    QVERIFY(MakeFile(path("d.wav"), 700));
    QVERIFY(QDir().mkpath(path("folder.wav")));

    const TCompressionFileNamesPairs pairs{
        {path("a.wav"), path("a.mp3")},
        {path("missing.wav"), path("missing.mp3")},
        {path("d.wav"), path("d.opus")},
        {path("empty.wav"), path("empty-src.mp3")},
        {path("b ü.wav"), path("b ü.flac")},
        {path("c.wav"), path("c.ogg")},
        {path("folder.wav"), path("a.mp3")},
    };
    RecordingLog log;
    int events = 0;
    WriteCompressionReport(pairs, log, [&] { ++events; });

    // Total over the pairs with both files and a non-empty source:
    // (575 + 1 + 0) * 100 / (1000 + 3 + 500) = 38.3233...
    const QStringList expected{
        QStringLiteral("[57.5%] ") + path("a.wav") + QStringLiteral(" to ") + path("a.mp3"),
        QStringLiteral("Source doesn't exist ") + path("missing.wav"),
        QStringLiteral("Destination doesn't exist ") + path("d.opus"),
        QStringLiteral("Source is empty ") + path("empty.wav"),
        QStringLiteral("[33.333%] ") + path("b ü.wav") + QStringLiteral(" to ") + path("b ü.flac"),
        QStringLiteral("Destination is empty ") + path("c.ogg"),
        QStringLiteral("Source doesn't exist ") + path("folder.wav"),
        QStringLiteral("[38.323%] Total compression."),
        End,
        QString(),
    };
    QCOMPARE(log.compression, expected);
    QCOMPARE(events, int(pairs.size()));
    QVERIFY(log.main.isEmpty());
}

void TestLogCompression::reportWithoutCountablePairs()
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.wav"));
    const QString out = dir.filePath(QStringLiteral("out.mp3"));
    QVERIFY(MakeFile(empty, 0));
    QVERIFY(MakeFile(out, 10));

    RecordingLog log;
    WriteCompressionReport({}, log);
    QCOMPARE(log.compression, (QStringList{End, QString()}));

    log.compression.clear();
    WriteCompressionReport({{empty, out}}, log);
    QCOMPARE(log.compression, (QStringList{QStringLiteral("Source is empty ") + empty, End, QString()}));
}

void TestLogCompression::reportGoesToCompressionFile()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("s.wav"));
    const QString output = dir.filePath(QStringLiteral("s.flac"));
    QVERIFY(MakeFile(source, 400));
    QVERIFY(MakeFile(output, 100));
    const QString folder = dir.filePath(QStringLiteral("settings"));

    FileLogWriter writer(folder);
    WriteCompressionReport({{source, output}}, writer);
    const QString line = QStringLiteral("[25%] ") + source + QStringLiteral(" to ") + output;
    QCOMPARE(ReadBytes(folder + QStringLiteral("/log_comp.txt")),
             LogLines({line, QStringLiteral("[25%] Total compression."), End, QString()}));
}

QTEST_GUILESS_MAIN(TestLogCompression)
#include "tst_logcompression.moc"
