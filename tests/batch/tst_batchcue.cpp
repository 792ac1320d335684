#include "fixtures/BatchHome.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// Cue sheets as people write them, converted for real by batch mode: the
// real program as a second process over a disc image the test makes (four
// 1 s tones at the levels 0.2, 0.4, 0.6 and 0.8, so every output shows whose
// audio it holds). Each row checks every output's number, title, artist,
// album, length and level, the tracks named as left out and the exit code.
class TestBatchCue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sheetsConverted_data();
    void sheetsConverted();
};

namespace
{

bool makeTone(const QString &path, double seconds, double level)
{
    return TestMedia::Run(QStringLiteral("sox"),
                          {"-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth",
                           QString::number(seconds), "sine", "440", "vol", QString::number(level)})
               .exitCode == 0;
}

// Four 1 s tones one after the other.
bool makeDisc(const QString &path)
{
    QStringList parts;
    for (int i = 0; i < 4; ++i) {
        parts.append(path + QStringLiteral(".part%1.wav").arg(i));
        if (!makeTone(parts.last(), 1.0, 0.2 * (i + 1)))
            return false;
    }
    const bool ok = TestMedia::Run(QStringLiteral("sox"), parts + QStringList{path}).exitCode == 0;
    for (const QString &part : parts)
        QFile::remove(part);
    return ok;
}

double peakLevel(const QString &path)
{
    const TestMedia::ToolResult r = TestMedia::Run(QStringLiteral("sox"), {path, "-n", "stat"});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Maximum amplitude:\\s+([0-9.]+)")).match(r.output);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

} // namespace

void TestBatchCue::sheetsConverted_data()
{
    QTest::addColumn<QByteArray>("sheet");
    // One per output: "number|title|artist|album|seconds|level".
    QTest::addColumn<QStringList>("outputs");
    // The "Left out: <sheet>: " lines' rest, in order.
    QTest::addColumn<QStringList>("leftOut");

    const QByteArray head = "REM GENRE Rock\nREM DATE 1999\nPERFORMER \"Band\"\nTITLE \"Record\"\n"
                            "FILE \"disc.wav\" WAVE\n";
    const QByteArray four = "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                            "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:01:00\n"
                            "  TRACK 03 AUDIO\n    TITLE \"Three\"\n    INDEX 01 00:02:00\n"
                            "  TRACK 04 AUDIO\n    TITLE \"Four\"\n    INDEX 01 00:03:00\n";
    const QStringList fourOut{"01|One|Band|Record|1|0.2", "02|Two|Band|Record|1|0.4",
                              "03|Three|Band|Record|1|0.6", "04|Four|Band|Record|1|0.8"};

    QTest::newRow("a plain sheet") << head + four << fourOut << QStringList();
    QTest::newRow("pregaps stay with the track before, a data track last is no track")
        << head + "TRACK 01 AUDIO\nTITLE \"One\"\nINDEX 01 00:00:00\n"
                  "TRACK 02 AUDIO\nTITLE \"Two\"\nINDEX 00 00:01:00\nINDEX 01 00:02:00\n"
                  "TRACK 03 MODE1/2352\nTITLE \"Data\"\nINDEX 01 00:03:00\n"
        << QStringList{"01|One|Band|Record|2|0.4", "02|Two|Band|Record|2|0.8"} << QStringList();
    QTest::newRow("no sheet title: the first track stays, the album is no track's title")
        << QByteArray("PERFORMER \"Band\"\nFILE \"disc.wav\" WAVE\n") + four
        << QStringList{"01|One|Band|Unknown|1|0.2", "02|Two|Band|Unknown|1|0.4",
                       "03|Three|Band|Unknown|1|0.6", "04|Four|Band|Unknown|1|0.8"}
        << QStringList();
    QTest::newRow("blanks, tabs and lower case between the words")
        << head + "TRACK 01 AUDIO\nTITLE \"One\"\nINDEX 01 00:00:00\n"
                  "TRACK  02  AUDIO\n  TITLE   \"Two\"\nINDEX  01  00:01:00\n"
                  "\tTRACK\t03\tAUDIO\n\tTITLE\t\"Three\"\n\tINDEX\t01\t00:02:00\n"
                  "track 04 audio\ntitle \"Four\"\nindex 01 00:03:00\n"
        << fourOut << QStringList();
    QTest::newRow("quotes inside a quoted value")
        << head + "TRACK 01 AUDIO\nTITLE \"Say \"Hi\" Now\"\nINDEX 01 00:00:00\n"
                  "TRACK 02 AUDIO\nTITLE \"Two\"\nINDEX 01 00:02:00\n"
        << QStringList{"01|Say \"Hi\" Now|Band|Record|2|0.4", "02|Two|Band|Record|2|0.8"}
        << QStringList();
    QTest::newRow("an unquoted FILE name")
        << QByteArray("PERFORMER \"Band\"\nTITLE \"Record\"\nFILE disc.wav WAVE\n") + four
        << fourOut << QStringList();
    QTest::newRow("no TITLE or PERFORMER of its own: Track NN and the sheet's performer")
        << head + "TRACK 01 AUDIO\nTITLE \"One\"\nPERFORMER \"Guest\"\nINDEX 01 00:00:00\n"
                  "TRACK 02 AUDIO\nINDEX 01 00:01:00\n"
                  "TRACK 03 AUDIO\nTITLE \"Three\"\nINDEX 01 00:02:00\n"
                  "TRACK 04 AUDIO\nINDEX 01 00:03:00\n"
        << QStringList{"01|One|Guest|Record|1|0.2", "02|Track 02|Band|Record|1|0.4",
                       "03|Three|Band|Record|1|0.6", "04|Track 04|Band|Record|1|0.8"}
        << QStringList();
    QTest::newRow("a data track first keeps the audio tracks' numbers and the album")
        << QByteArray("PERFORMER \"Band\"\nTITLE \"Record\"\nFILE \"data.bin\" BINARY\n"
                      "TRACK 01 MODE1/2352\nTITLE \"Computer Data\"\nINDEX 01 00:00:00\n"
                      "FILE \"disc.wav\" WAVE\n"
                      "TRACK 02 AUDIO\nTITLE \"Two\"\nINDEX 01 00:00:00\n"
                      "TRACK 03 AUDIO\nTITLE \"Three\"\nINDEX 01 00:02:00\n")
        << QStringList{"02|Two|Band|Record|2|0.4", "03|Three|Band|Record|2|0.8"} << QStringList();
    QTest::newRow("an INDEX past the end of the audio: that track alone is left out")
        << head + four + "  TRACK 05 AUDIO\n    TITLE \"Five\"\n    INDEX 01 00:09:00\n"
        << fourOut
        << QStringList{"track 05 (Five): it starts at 00:00:09.000, past the end of %d/disc.wav "
                       "(00:00:04.000)"};
    QTest::newRow("a malformed time: that track is left out, the one before runs on")
        << head + "TRACK 01 AUDIO\nTITLE \"One\"\nINDEX 01 00:00:00\n"
                  "TRACK 02 AUDIO\nTITLE \"Two\"\nINDEX 01 00:01:00\n"
                  "TRACK 03 AUDIO\nTITLE \"Three\"\nINDEX 01 00:02\n"
                  "TRACK 04 AUDIO\nTITLE \"Four\"\nINDEX 01 00:03:00\n"
        << QStringList{"01|One|Band|Record|1|0.2", "02|Two|Band|Record|2|0.6",
                       "04|Four|Band|Record|1|0.8"}
        << QStringList{"track 03 (Three): its start \"00:02\" is not a time (mm:ss:ff)"};
}

void TestBatchCue::sheetsConverted()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QStringList, outputs);
    QFETCH(QStringList, leftOut);

    BatchHome home;
    const QString music = home.path(QStringLiteral("music"));
    const QString out = home.path(QStringLiteral("out"));
    QDir().mkpath(music);
    QVERIFY(makeDisc(music + QStringLiteral("/disc.wav")));
    const QString cue = music + QStringLiteral("/disc.cue");
    QFile file(cue);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(sheet);
    file.close();
    home.writeSettings(QStringLiteral("[Settings]\nfolder=0\n"));

    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--codec"),
                                    QStringLiteral("flac"), QStringLiteral("--out"), out, cue},
                                   120000);
    QVERIFY2(r.exitCode == (leftOut.isEmpty() ? 0 : 1), qPrintable(r.all()));
    QStringList named;
    for (const QString &line : r.err.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Left out: ") + cue + QStringLiteral(": ")))
            named.append(line.mid(QStringLiteral("Left out: ").size() + cue.size() + 2));
    }
    for (QString &line : leftOut)
        line.replace(QStringLiteral("%d"), music);
    QCOMPARE(named, leftOut);

    const QStringList files = QDir(out).entryList({QStringLiteral("*.flac")}, QDir::Files);
    QVERIFY2(files.size() == outputs.size(), qPrintable(files.join('\n') + '\n' + r.all()));
    for (const QString &expected : outputs) {
        const QStringList e = expected.split(QLatin1Char('|'));
        const QStringList found = files.filter(QRegularExpression('^' + e.at(0) + " - "));
        QVERIFY2(found.size() == 1, qPrintable(expected + '\n' + files.join('\n')));
        const QString path = out + QLatin1Char('/') + found.first();
        QCOMPARE(TestMedia::ProbeTag(path, QStringLiteral("title")), e.at(1));
        QCOMPARE(TestMedia::ProbeTag(path, QStringLiteral("artist")), e.at(2));
        QCOMPARE(TestMedia::ProbeTag(path, QStringLiteral("album")), e.at(3));
        QCOMPARE(TestMedia::ProbeTag(path, QStringLiteral("track")).section('/', 0, 0), e.at(0));
        QVERIFY2(qAbs(TestMedia::ProbeDuration(path) - e.at(4).toDouble()) < 0.02,
                 qPrintable(found.first()));
        QVERIFY2(qAbs(peakLevel(path) - e.at(5).toDouble()) < 0.02, qPrintable(found.first()));
    }
}

QTEST_GUILESS_MAIN(TestBatchCue)
#include "tst_batchcue.moc"
