#include "app/LogFiles.h"
#include "common/CommandLine.h"
#include "fixtures/BatchHome.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

// The built program in batch mode, as a second process with a private home:
// conversions checked with ffprobe, the dry run, the options, and stopping
// by signal.
class TestBatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void convertsMixedSourcesWithStoredSettings();
    void codecOption_data();
    void codecOption();
    void dryRunPrintsCommandsAndWritesNoOutput();
    void badCommandLines_data();
    void badCommandLines();
    void helpAndVersion();
    void missingSourceFailsTheRun();
    void mergeIsRefused();
    void skippedOutputFailsTheRunAndOptionsStayUnsaved();
};

void TestBatch::convertsMixedSourcesWithStoredSettings()
{
    BatchHome home;
    const QString music = home.path(QStringLiteral("music"));
    QDir().mkpath(music + QStringLiteral("/sub"));
    QVERIFY(TestMedia::MakeWav(music + QStringLiteral("/one.wav"), 1.0));
    QVERIFY(TestMedia::MakeWithFfmpeg(music + QStringLiteral("/two.mp3"), 1.5));
    QVERIFY(TestMedia::MakeWithFfmpeg(music + QStringLiteral("/sub/three.flac"), 2.0));
    // WAV chosen in the window; the output folder is left at its default.
    home.writeSettings(QStringLiteral("[Settings]\nCodec=20\n"));

    const BatchResult r = home.run({QStringLiteral("--batch"), music});
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));

    // The default output folder, with the stored folder structure: each
    // source's folder path mirrored, its last folder with the codec suffix.
    const QString outRoot = home.path(QStringLiteral("Documents/SonicMill"));
    const QString mirrored = outRoot + music;
    const QList<QPair<QString, double>> expected = {
        {mirrored + QStringLiteral("/sub_WAV/three.wav"), 2.0},
        {mirrored + QStringLiteral("_WAV/one.wav"), 1.0},
        {mirrored + QStringLiteral("_WAV/two.wav"), 1.5}};
    QStringList expectedPaths;
    for (const auto &output : expected)
        expectedPaths << output.first;
    QCOMPARE(BatchHome::filesUnder(outRoot), expectedPaths);
    for (const auto &[path, seconds] : expected) {
        QCOMPARE(TestMedia::ProbeCodec(path), QStringLiteral("pcm_s16le"));
        QVERIFY2(qAbs(TestMedia::ProbeDuration(path) - seconds) < 0.06, qPrintable(path));
    }

    QVERIFY2(r.out.contains(QStringLiteral("Entries: 3")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("Outputs verified: 3 of 3")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("Logs: ") + home.settingsDir()), qPrintable(r.out));
    QVERIFY2(r.err.contains(QStringLiteral("100% ")), qPrintable(r.err));
    // One progress line per ended stage, never the same count twice.
    QStringList progress = r.err.split(QLatin1Char('\n')).filter(
        QStringLiteral(" total steps so far"));
    QCOMPARE(progress.removeDuplicates(), 0);
    QVERIFY(progress.size() >= 7); // the start, then every stage of three jobs
    QVERIFY(QFileInfo::exists(home.settingsDir() + QStringLiteral("/log_main.txt")));
    QCOMPARE(BatchHome::filesUnder(home.tempRoot()), QStringList());
}

void TestBatch::codecOption_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("probedCodec");

    QTest::newRow("lame by key") << "lame" << "mp3" << "mp3";
    QTest::newRow("lame by list index") << "6" << "mp3" << "mp3";
    QTest::newRow("flac by key, upper case") << "FLAC" << "flac" << "flac";
    QTest::newRow("apple lossless by its short key") << "alac" << "m4a" << "alac";
    QTest::newRow("opus") << "opus" << "opus" << "opus";
}

void TestBatch::codecOption()
{
    QFETCH(QString, codec);
    QFETCH(QString, extension);
    QFETCH(QString, probedCodec);

    BatchHome home;
    const QString source = home.path(QStringLiteral("in/tone.wav"));
    QDir().mkpath(QFileInfo(source).absolutePath());
    QVERIFY(TestMedia::MakeWav(source, 1.0));
    // The stored codec is WAV: the option wins for this run.
    home.writeSettings(QStringLiteral("[Settings]\nCodec=20\nfolder=0\n"));

    const QString out = home.path(QStringLiteral("out"));
    const BatchResult r =
        home.run({QStringLiteral("--batch"), QStringLiteral("--codec"), codec,
                  QStringLiteral("--out"), out, QStringLiteral("--processes"), QStringLiteral("2"),
                  source});
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    const QString output = out + QStringLiteral("/tone.") + extension;
    QCOMPARE(BatchHome::filesUnder(out), QStringList{output});
    QCOMPARE(TestMedia::ProbeCodec(output), probedCodec);
    QVERIFY(qAbs(TestMedia::ProbeDuration(output) - 1.0) < 0.06);
}

void TestBatch::dryRunPrintsCommandsAndWritesNoOutput()
{
    BatchHome home;
    const QString source = home.path(QStringLiteral("in/it's \"quoted\".wav"));
    QDir().mkpath(QFileInfo(source).absolutePath());
    QVERIFY(TestMedia::MakeWav(source, 1.0));
    const QString out = home.path(QStringLiteral("out"));

    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--dry-run"),
                                    QStringLiteral("--codec"), QStringLiteral("lame"),
                                    QStringLiteral("--out"), out, source});
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    // The block printed is the command log of the run.
    const QStringList commandLog =
        ReadLogLines(home.settingsDir() + QStringLiteral("/log_cmd.txt"));
    QCOMPARE(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList(commandLog).filter(QRegularExpression(QStringLiteral("."))));
    QCOMPARE(commandLog.first(), QStringLiteral("Encoder1 commands:"));
    QCOMPARE(commandLog.filter(QStringLiteral("===End===")).size(), 1);
    // Decode, encode and rename at least; the source reaches the decoder whole.
    QVERIFY2(commandLog.size() >= 5, qPrintable(r.out));
    QVERIFY2(SplitArguments(commandLog.at(1)).contains(source), qPrintable(commandLog.at(1)));
    QVERIFY2(commandLog.join(QLatin1Char('\n')).contains(QStringLiteral(".mp3\"")),
             qPrintable(r.out));

    QCOMPARE(BatchHome::filesUnder(out), QStringList());
    QCOMPARE(BatchHome::filesUnder(home.tempRoot()), QStringList());
    QVERIFY(!r.err.contains(QStringLiteral("total steps so far")));
}

void TestBatch::badCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown codec key") << QStringList{"--codec", "mp4"} << "Unknown codec: mp4";
    QTest::newRow("codec index past the list") << QStringList{"--codec", "21"} << "Unknown codec";
    QTest::newRow("no processes") << QStringList{"--processes", "0"} << "--processes";
    QTest::newRow("too many processes") << QStringList{"--processes", "17"} << "--processes";
    QTest::newRow("processes not a number") << QStringList{"--processes", "two"} << "--processes";
    QTest::newRow("unknown method") << QStringList{"--method", "join"} << "Unknown method";
    QTest::newRow("unknown option") << QStringList{"--fast"} << "fast";
    QTest::newRow("value missing") << QStringList{"--codec"} << "codec";
    QTest::newRow("two output choices")
        << QStringList{"--out", "x", "--same-as-source"} << "--same-as-source";
    QTest::newRow("unknown preset") << QStringList{"--preset", "No Such Preset"}
                                    << "Unknown preset: No Such Preset";
    QTest::newRow("merge output outside merge mode")
        << QStringList{"--method", "encode", "--merge-output", "all.mp3"} << "merge";
}

void TestBatch::badCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    BatchHome home;
    const QString source = home.path(QStringLiteral("tone.wav"));
    QVERIFY(TestMedia::MakeWav(source, 1.0));
    const QString out = home.path(QStringLiteral("out"));
    const BatchResult r = home.run(QStringList{QStringLiteral("--batch"), QStringLiteral("--out"),
                                               out} + arguments + QStringList{source});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(BatchHome::filesUnder(out), QStringList());

    // Without any source the command line is bad too.
    QCOMPARE(home.run({QStringLiteral("--batch")}).exitCode, 2);
}

void TestBatch::helpAndVersion()
{
    BatchHome home;
    const BatchResult help = home.run({QStringLiteral("--batch"), QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    for (const char *option : {"--codec", "--preset", "--method", "--merge-output", "--out",
                               "--same-as-source", "--processes", "--dry-run"})
        QVERIFY2(help.out.contains(QLatin1String(option)), option);

    const BatchResult version = home.run({QStringLiteral("--batch"), QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QVERIFY2(version.out.contains(QStringLiteral(SONICMILL_VERSION)), qPrintable(version.out));
}

void TestBatch::missingSourceFailsTheRun()
{
    BatchHome home;
    const QString present = home.path(QStringLiteral("here.wav"));
    QVERIFY(TestMedia::MakeWav(present, 1.0));
    const QString missing = home.path(QStringLiteral("gone.wav"));
    const QString out = home.path(QStringLiteral("out"));
    home.writeSettings(QStringLiteral("[Settings]\nCodec=20\nfolder=0\n"));

    // The sources that exist are still converted; the run fails.
    const BatchResult r =
        home.run({QStringLiteral("--batch"), QStringLiteral("--out"), out, missing, present});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(missing), qPrintable(r.err));
    QCOMPARE(BatchHome::filesUnder(out), QStringList{out + QStringLiteral("/here.wav")});

    // Nothing to convert at all.
    const BatchResult none = home.run({QStringLiteral("--batch"), QStringLiteral("--out"), out,
                                       home.path(QStringLiteral("nothing.flac"))});
    QCOMPARE(none.exitCode, 1);
    QVERIFY2(none.err.contains(QStringLiteral("Add files first!")), qPrintable(none.err));
}

void TestBatch::mergeIsRefused()
{
    BatchHome home;
    const QString source = home.path(QStringLiteral("tone.wav"));
    QVERIFY(TestMedia::MakeWav(source, 1.0));
    const QString out = home.path(QStringLiteral("out"));
    const BatchResult byOption =
        home.run({QStringLiteral("--batch"), QStringLiteral("--method"), QStringLiteral("merge"),
                  QStringLiteral("--merge-output"), home.path(QStringLiteral("all.mp3")),
                  QStringLiteral("--out"), out, source});
    QVERIFY(byOption.exitCode != 0);
    QVERIFY2(byOption.err.contains(QStringLiteral("not available")), qPrintable(byOption.err));

    // The method stored by the window is refused the same way.
    home.writeSettings(QStringLiteral("[Settings]\nAudioMethod=2\n"));
    const BatchResult stored = home.run({QStringLiteral("--batch"), QStringLiteral("--out"), out,
                                         source});
    QVERIFY(stored.exitCode != 0);
    QVERIFY2(stored.err.contains(QStringLiteral("not available")), qPrintable(stored.err));
    QCOMPARE(BatchHome::filesUnder(out), QStringList());
}

void TestBatch::skippedOutputFailsTheRunAndOptionsStayUnsaved()
{
    BatchHome home;
    const QString source = home.path(QStringLiteral("tone.wav"));
    QVERIFY(TestMedia::MakeWav(source, 1.0));
    const QString out = home.path(QStringLiteral("out"));
    QDir().mkpath(out);
    QFile existing(out + QStringLiteral("/tone.mp3"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    // "Skip it" for existing outputs, WAV stored as the codec.
    const QString stored = QStringLiteral("[Settings]\nCodec=20\nfolder=0\nskiplist=1\n");
    home.writeSettings(stored);

    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--codec"),
                                    QStringLiteral("lame"), QStringLiteral("--out"), out, source});
    // Nothing to do is no success: the file was not converted.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("No commands created.")), qPrintable(r.err));
    QFile kept(out + QStringLiteral("/tone.mp3"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
    // The options were for this run only.
    QCOMPARE(home.readSettings(), stored);
}

QTEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
