#include "fixtures/BatchHome.h"
#include "fixtures/LogTestFiles.h"
#include "fixtures/TestMedia.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>

#include <memory>

// The publish step as batch mode runs it: the real program as a second
// process, the real rename tool, and LAME stand-ins put first on PATH that
// misbehave after (or while) the real encoder writes. The output folder holds
// files under the names the run could use before it starts; each row checks
// that every such file is byte-identical afterwards unless "Overwrite it"
// replaced it with a verified output, what else is there, the exit code and
// the summary.
class TestBatchPublish : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void publishStep_data();
    void publishStep();
    void cueTracks_data();
    void cueTracks();
    void twoRunsIntoOneFolder_data();
    void twoRunsIntoOneFolder();
};

namespace
{

// The real encoder writes the intermediate (the last argument), then the
// stand-in does what the row asks.
const QString RealLame =
    QStringLiteral("for a; do out=$a; done\n/usr/bin/lame \"$@\" || exit $?\n");
const QString CutToThird =
    QStringLiteral("size=$(stat -c %s \"$out\"); truncate -s $((size / 3)) \"$out\"\n");
// Other audio than the source's: a 1.5 s tone in place of the 4 s one.
const QString OtherAudio = QStringLiteral("alt=$(mktemp --suffix=.wav)\n"
                                          "sox -n -r 44100 -c 2 -b 16 \"$alt\" synth 1.5 sine 300 "
                                          "&& /usr/bin/lame --silent \"$alt\" \"$out\"\n"
                                          "rm -f \"$alt\"\n");
// Another program puts a file under the name this run's output is to take.
QString appears(const QString &name)
{
    return QStringLiteral("printf 'appeared during the run' > \"$(dirname \"$out\")/") + name +
           QStringLiteral("\"\n");
}

QString readLog(const QString &path)
{
    return QString::fromUtf8(LogTestFiles::ReadBytes(path));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

void TestBatchPublish::publishStep_data()
{
    QTest::addColumn<int>("policy");         // skiplist: 0 add index, 1 skip, 2 overwrite
    QTest::addColumn<QString>("lameBody");   // empty: the real LAME
    QTest::addColumn<bool>("tagFails");      // ReplayGain on, its tool exits 1
    QTest::addColumn<QStringList>("before"); // files in the output folder before the run
    QTest::addColumn<QStringList>("after");  // every file afterwards
    QTest::addColumn<QString>("output");     // the run's verified output; empty: none
    QTest::addColumn<QString>("failure");    // the start of the summary's failure reason

    const QStringList both{"tone.mp3", "tone_1.mp3"};
    const QStringList indexed{"tone_1.mp3"};
    const QString exit1 = RealLame + QStringLiteral("exit 1\n");
    const QString cut = RealLame + CutToThird;
    const QString other = RealLame + OtherAudio;

    // "Add index to new files": the run's name is tone_1_2.mp3.
    QTest::newRow("index, good encode")
        << 0 << QString() << false << both << QStringList{"tone.mp3", "tone_1.mp3", "tone_1_2.mp3"}
        << "tone_1_2.mp3"
        << "";
    QTest::newRow("index, encoder exits 1 after writing")
        << 0 << exit1 << false << both << both << ""
        << "Encoding failed: [lame] Exit code: 1";
    QTest::newRow("index, encoder exits 0 with a truncated file")
        << 0 << cut << false << both << both << ""
        << "it holds";
    QTest::newRow("index, encoder writes other audio")
        << 0 << other << false << both << both << ""
        << "it holds 1.5 s of audio, the source 4.0 s";
    QTest::newRow("index, ReplayGain fails after a good encode")
        << 0 << QString() << true << both << both << ""
        << "converted, but its ReplayGain values could not be written";
    // The rename tool indexes the name it was given.
    QTest::newRow("index, its name is taken during the run: the next index, reported")
        << 0 << RealLame + appears(QStringLiteral("tone_1_2.mp3")) << false << both
        << QStringList{"tone.mp3", "tone_1.mp3", "tone_1_2.mp3", "tone_1_2_1.mp3"}
        << "tone_1_2_1.mp3"
        << "";

    // "Skip it": tone.mp3 is free when the run starts.
    QTest::newRow("skip, good encode")
        << 1 << QString() << false << indexed << QStringList{"tone.mp3", "tone_1.mp3"} << "tone.mp3"
        << "";
    QTest::newRow("skip, encoder exits 0 with a truncated file: no short file for a later run")
        << 1 << cut << false << indexed << indexed << ""
        << "it holds";
    QTest::newRow("skip, encoder exits 1 after writing")
        << 1 << exit1 << false << indexed << indexed << ""
        << "Encoding failed";
    QTest::newRow("skip, its name is taken during the run: that file stays")
        << 1 << RealLame + appears(QStringLiteral("tone.mp3")) << false << indexed
        << QStringList{"tone.mp3", "tone_1.mp3"} << ""
        << "skipped: %O/tone.mp3 turned up during the run and was kept";

    // "Overwrite it": only a verified output replaces tone.mp3.
    QTest::newRow("overwrite, good encode replaces it")
        << 2 << QString() << false << both << both << "tone.mp3"
        << "";
    QTest::newRow("overwrite, encoder exits 1 after writing")
        << 2 << exit1 << false << both << both << ""
        << "Encoding failed";
    QTest::newRow("overwrite, encoder exits 0 with a truncated file")
        << 2 << cut << false << both << both << ""
        << "it holds";
    QTest::newRow("overwrite, encoder writes other audio")
        << 2 << other << false << both << both << ""
        << "it holds 1.5 s";
    QTest::newRow("overwrite, ReplayGain fails after a good encode")
        << 2 << QString() << true << both << both << ""
        << "converted, but its ReplayGain values could not be written";
}

void TestBatchPublish::publishStep()
{
    QFETCH(int, policy);
    QFETCH(QString, lameBody);
    QFETCH(bool, tagFails);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, output);
    QFETCH(QString, failure);

    BatchHome home;
    const QString music = home.path(QStringLiteral("music"));
    const QString out = home.path(QStringLiteral("out"));
    QDir().mkpath(music);
    QDir().mkpath(out);
    const QString source = music + QStringLiteral("/tone.wav");
    QVERIFY(TestMedia::MakeWav(source, 4.0));
    QHash<QString, QByteArray> sums;
    for (const QString &name : std::as_const(before)) {
        QVERIFY(writeFile(out + QLatin1Char('/') + name, "the user's own " + name.toUtf8()));
        sums.insert(name, BatchHome::checksum(out + QLatin1Char('/') + name));
    }
    QString settings = QStringLiteral("[Settings]\nfolder=0\nskiplist=%1\n").arg(policy);
    if (tagFails) {
        settings += QStringLiteral("RG=1\n");
        home.installTool(QStringLiteral("mp3gain"),
                         QStringLiteral("echo 'cannot write tag'\nexit 1\n"));
    }
    home.writeSettings(settings);
    if (!lameBody.isEmpty())
        home.installTool(QStringLiteral("lame"), lameBody);

    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--codec"),
                                    QStringLiteral("lame"), QStringLiteral("--out"), out, source},
                                   120000);

    QCOMPARE(BatchHome::relativeFilesUnder(out), after);
    for (const QString &name : std::as_const(after)) {
        const QString path = out + QLatin1Char('/') + name;
        if (name == output) {
            // This run's verified audio, where the run says it is.
            QVERIFY2(qAbs(TestMedia::ProbeDuration(path) - 4.0) < 0.2, qPrintable(name));
        } else if (sums.contains(name)) {
            QVERIFY2(BatchHome::checksum(path) == sums.value(name),
                     qPrintable(name + QStringLiteral(" changed")));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("appeared during the run"));
        }
    }
    if (output.isEmpty()) {
        QVERIFY2(r.exitCode == 1, qPrintable(r.all()));
        QVERIFY2(r.out.contains(QStringLiteral("Outputs verified: 0 of 1")), qPrintable(r.all()));
        failure.replace(QStringLiteral("%O"), out);
        // The failure names the planned path, never a file it did not write.
        const QString planned =
            out + (policy == 0 ? QStringLiteral("/tone_1_2.mp3") : QStringLiteral("/tone.mp3"));
        QVERIFY2(
            r.err.contains(QStringLiteral("Failed: ") + planned + QStringLiteral(": ") + failure),
            qPrintable(r.all()));
        // No compression figure for a file the run did not write.
        const QString report = readLog(home.settingsDir() + QStringLiteral("/log_comp.txt"));
        QVERIFY2(!report.contains(QStringLiteral(" to ") + planned), qPrintable(report));
        return;
    }
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    QVERIFY2(r.out.contains(QStringLiteral("Outputs verified: 1 of 1")), qPrintable(r.all()));
    // The compression report and the main log name the path the rename produced.
    const QString report = readLog(home.settingsDir() + QStringLiteral("/log_comp.txt"));
    QVERIFY2(report.contains(out + QLatin1Char('/') + output), qPrintable(report));
    const QString log = readLog(home.settingsDir() + QStringLiteral("/log_main.txt"));
    QVERIFY2(log.contains(QStringLiteral("could locate all the output files")), qPrintable(log));
    if (output == QLatin1String("tone_1_2_1.mp3"))
        QVERIFY2(log.contains(out +
                              QStringLiteral("/tone_1_2.mp3 was taken during the run; the "
                                             "output is ") +
                              out + QStringLiteral("/tone_1_2_1.mp3")),
                 qPrintable(log));
}

void TestBatchPublish::cueTracks_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<QString>("lameBody");
    QTest::addColumn<QStringList>("verified"); // the tracks' outputs afterwards; empty: none

    QTest::newRow("overwrite, truncated tracks replace nothing")
        << 2 << RealLame + CutToThird << QStringList();
    QTest::newRow("index, good tracks take the next names")
        << 0 << QString() << QStringList{"01 - One - Album_1.mp3", "02 - Two - Album_1.mp3"};
}

// The tracks of a cue sheet go through the same step: each is checked (its
// part of the source's length) before its rename.
void TestBatchPublish::cueTracks()
{
    QFETCH(int, policy);
    QFETCH(QString, lameBody);
    QFETCH(QStringList, verified);

    BatchHome home;
    const QString music = home.path(QStringLiteral("music"));
    const QString out = home.path(QStringLiteral("out"));
    QDir().mkpath(music);
    QDir().mkpath(out);
    QVERIFY(TestMedia::MakeWav(music + QStringLiteral("/disc.wav"), 8.0));
    QVERIFY(writeFile(music + QStringLiteral("/disc.cue"),
                      "PERFORMER \"Artist\"\nTITLE \"Album\"\nFILE \"disc.wav\" WAVE\n"
                      "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:04:00\n"));
    const QStringList before{"01 - One - Album.mp3", "02 - Two - Album.mp3"};
    QHash<QString, QByteArray> sums;
    for (const QString &name : before) {
        QVERIFY(writeFile(out + QLatin1Char('/') + name, "the user's own " + name.toUtf8()));
        sums.insert(name, BatchHome::checksum(out + QLatin1Char('/') + name));
    }
    home.writeSettings(QStringLiteral("[Settings]\nfolder=0\nskiplist=%1\n").arg(policy));
    if (!lameBody.isEmpty())
        home.installTool(QStringLiteral("lame"), lameBody);

    const BatchResult r =
        home.run({QStringLiteral("--batch"), QStringLiteral("--codec"), QStringLiteral("lame"),
                  QStringLiteral("--out"), out, music + QStringLiteral("/disc.cue")},
                 120000);

    QStringList after = before + verified;
    after.sort();
    QCOMPARE(BatchHome::relativeFilesUnder(out), after);
    for (const QString &name : before)
        QVERIFY2(BatchHome::checksum(out + QLatin1Char('/') + name) == sums.value(name), qPrintable(name));
    for (const QString &name : std::as_const(verified))
        QVERIFY2(qAbs(TestMedia::ProbeDuration(out + QLatin1Char('/') + name) - 4.0) < 0.2,
                 qPrintable(name));
    QVERIFY2(r.exitCode == (verified.isEmpty() ? 1 : 0), qPrintable(r.all()));
    QVERIFY2(r.out.contains(QStringLiteral("Outputs verified: ") +
                            QString::number(verified.size()) + QStringLiteral(" of 2")),
             qPrintable(r.all()));
}

void TestBatchPublish::twoRunsIntoOneFolder_data()
{
    QTest::addColumn<int>("policy");
    QTest::newRow("add index") << 0;
    QTest::newRow("skip it") << 1;
}

// Two batch runs write one name into one folder at the same time, each with
// its own audio (2 s and 4 s): both plan the same final name, the rename
// decides. Each run vouches only for its own file, at the path it really
// has; with "Skip it" the later one reports its output as skipped.
void TestBatchPublish::twoRunsIntoOneFolder()
{
    QFETCH(int, policy);
    BatchHome first;
    BatchHome second;
    const QString out = first.path(QStringLiteral("out"));
    QDir().mkpath(out);
    // Both encoders wait until both runs have encoded, so both plan the
    // name while it is free.
    const QString gate = first.path(QStringLiteral("gate"));
    QDir().mkpath(gate);
    const QString lame = RealLame + QStringLiteral("touch '") + gate +
                         QStringLiteral("/'$$\n"
                                        "n=0; while [ $(ls '") +
                         gate +
                         QStringLiteral("' | wc -l) -lt 2 ] && [ $n -lt 100 ]; do "
                                        "sleep 0.1; n=$((n+1)); done\n");
    std::unique_ptr<QProcess> runs[2];
    const double seconds[2] = {2.0, 4.0};
    BatchHome *homes[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        BatchHome &home = *homes[i];
        const QString source = home.path(QStringLiteral("tone.wav"));
        QVERIFY(TestMedia::MakeWav(source, seconds[i]));
        home.writeSettings(QStringLiteral("[Settings]\nfolder=0\nskiplist=%1\n").arg(policy));
        home.installTool(QStringLiteral("lame"), lame);
        runs[i].reset(home.start({QStringLiteral("--batch"), QStringLiteral("--codec"),
                                  QStringLiteral("lame"), QStringLiteral("--out"), out, source}));
    }
    BatchResult results[2];
    for (int i = 0; i < 2; ++i)
        results[i] = BatchHome::finish(*runs[i], 120000);

    const QStringList files = BatchHome::relativeFilesUnder(out);
    QCOMPARE(files,
             policy == 0 ? QStringList({"tone.mp3", "tone_1.mp3"}) : QStringList({"tone.mp3"}));
    int verified = 0;
    for (int i = 0; i < 2; ++i) {
        const BatchResult &r = results[i];
        const QString report =
            readLog(homes[i]->settingsDir() + QStringLiteral("/log_comp.txt"));
        if (r.exitCode == 0) {
            ++verified;
            QVERIFY2(r.out.contains(QStringLiteral("Outputs verified: 1 of 1")),
                     qPrintable(r.all()));
            // The file its report names holds its own audio.
            QString named;
            for (const QString &name : files) {
                if (report.contains(QStringLiteral(" to ") + out + QLatin1Char('/') + name +
                                    QLatin1Char('\n')))
                    named = name;
            }
            QVERIFY2(!named.isEmpty(), qPrintable(report));
            QVERIFY2(qAbs(TestMedia::ProbeDuration(out + QLatin1Char('/') + named) - seconds[i]) <
                         0.2,
                     qPrintable(named + QLatin1Char('\n') + report));
        } else {
            QVERIFY2(r.exitCode == 1, qPrintable(r.all()));
            QVERIFY2(
                r.err.contains(QStringLiteral("skipped: ") + out +
                               QStringLiteral("/tone.mp3 turned up during the run and was kept")),
                qPrintable(r.all()));
        }
    }
    QCOMPARE(verified, policy == 0 ? 2 : 1);
    if (policy != 0)
        return;
    // Both planned tone.mp3; the one the rename gave tone_1.mp3 says so.
    int moved = 0;
    for (BatchHome *home : homes) {
        const QString log = readLog(home->settingsDir() + QStringLiteral("/log_main.txt"));
        if (log.contains(out +
                         QStringLiteral("/tone.mp3 was taken during the run; the output is ") +
                         out + QStringLiteral("/tone_1.mp3")))
            ++moved;
    }
    QCOMPARE(moved, 1);
}

QTEST_GUILESS_MAIN(TestBatchPublish)
#include "tst_batchpublish.moc"
