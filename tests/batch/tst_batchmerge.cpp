#include "engine/RunJournal.h"
#include "fixtures/BatchHome.h"
#include "fixtures/IntakeMedia.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <memory>

namespace
{

QString arg(const char *text)
{
    return QString::fromUtf8(text);
}

// The length of the audio a file decodes to (ffprobe's length of the WAV
// ffmpeg decodes it to). An MP3's own length as ffprobe reads it counts its
// encoder's padding, which a decoder drops, so pieces are compared by this.
double decodedSeconds(const QString &path, const QString &scratch)
{
    const QString wav = scratch + QStringLiteral("/decoded.wav");
    const TestMedia::ToolResult r = TestMedia::Run(
        QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
                                   QStringLiteral("-y"), QStringLiteral("-i"), path, wav});
    return r.exitCode == 0 ? TestMedia::ProbeDuration(wav) : -1;
}

// True when no process has the id any more, or only its zombie is left.
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const int close = int(text.lastIndexOf(')'));
    return close > 0 && text.mid(close + 2, 1) == "Z";
}

QString mainLog(const BatchHome &home)
{
    QFile log(home.settingsDir() + QStringLiteral("/log_main.txt"));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(log.readAll());
}

} // namespace

// "Merge Audio" through batch mode, with the real tools: sources of any
// name and format joined into one output as long as all of them, its
// extension the codec's, its tags from --merge-tags; the outcomes of a merge
// that cannot be made.
class TestBatchMerge : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mergesSourcesIntoOneOutput_data();
    void mergesSourcesIntoOneOutput();
    void tagsFromTheCommandLineReachTheOutput();
    void dryRunPrintsPreparationAndMergeCommands();
    void onlyVideosFailTheMerge();
    void existingOutputIsSkipped();
    void signalWhileMergingStopsTheMerge();
};

void TestBatchMerge::mergesSourcesIntoOneOutput_data()
{
    QTest::addColumn<QStringList>("sources"); // name=seconds@rate/channels
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("chosen");   // --merge-output
    QTest::addColumn<QString>("expected"); // the output's name
    QTest::addColumn<QString>("probedCodec");

    QTest::newRow("three mp3 to mp3")
        << QStringList{"a.mp3=1.0@44100/2", "b.mp3=1.5@44100/2", "c.mp3=2.0@44100/2"}
        << "lame" << "album.mp3" << "album.mp3" << "mp3";
    QTest::newRow("an apostrophe and letters beyond ASCII in the names")
        << QStringList{"it's.mp3=1.0@44100/2", QString::fromUtf8("Ünïcödé ß 歌.flac=1.5@44100/2")}
        << "lame" << QString::fromUtf8("l'album ä.mp3") << QString::fromUtf8("l'album ä.mp3")
        << "mp3";
    QTest::newRow("the codec's extension replaces the chosen one")
        << QStringList{"a.wav=1.0@48000/2", "b.wav=1.0@48000/2"} << "opus" << "album.ogg"
        << "album.opus" << "opus";
    QTest::newRow("different sample rates and channel counts are made one format")
        << QStringList{"a.wav=1.0@44100/2", "b.wav=1.5@22050/1", "c.flac=0.5@48000/2"}
        << "flac" << "mixed.flac" << "mixed.flac" << "flac";
    QTest::newRow("wav: the merged file is the output")
        << QStringList{"a.wav=1.0@44100/2", "b.mp3=1.0@44100/2"} << "wav" << "joined.wav"
        << "joined.wav" << "pcm_s16le";
}

void TestBatchMerge::mergesSourcesIntoOneOutput()
{
    QFETCH(QStringList, sources);
    QFETCH(QString, codec);
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    QFETCH(QString, probedCodec);

    BatchHome home;
    const QString in = home.path(arg("in"));
    QDir().mkpath(in);
    QStringList paths;
    for (const QString &source : sources) {
        const QString name = source.section(QLatin1Char('='), 0, 0);
        const QString format = source.section(QLatin1Char('='), 1);
        const double seconds = format.section(QLatin1Char('@'), 0, 0).toDouble();
        const QString rate = format.section(QLatin1Char('@'), 1).section(QLatin1Char('/'), 0, 0);
        const QString channels = format.section(QLatin1Char('/'), 1);
        const QString path = in + QLatin1Char('/') + name;
        QVERIFY(TestMedia::MakeWithFfmpeg(path, seconds,
                                          {arg("-ar"), rate, arg("-ac"), channels}));
        paths << path;
    }
    const QString out = home.path(arg("out"));
    const BatchResult r = home.run(QStringList{arg("--batch"), arg("--method"), arg("merge"),
                                               arg("--codec"), codec, arg("--merge-output"),
                                               out + QLatin1Char('/') + chosen} +
                                   paths);
    const QString output = out + QLatin1Char('/') + expected;
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    QVERIFY2(BatchHome::filesUnder(out) == QStringList{output}, qPrintable(r.all()));
    QVERIFY2(r.out.contains(arg("Outputs verified: 1 of 1")), qPrintable(r.out));
    QCOMPARE(TestMedia::ProbeCodec(output), probedCodec);
    const QString scratch = home.path(arg("scratch"));
    QDir().mkpath(scratch);
    const double held = decodedSeconds(output, scratch);
    double sum = 0;
    for (const QString &path : std::as_const(paths))
        sum += decodedSeconds(path, scratch);
    QVERIFY2(qAbs(held - sum) < 0.05,
             qPrintable(QStringLiteral("%1 s merged from %2 s").arg(held).arg(sum)));
    // Nothing is left in the temporary folder.
    QCOMPARE(BatchHome::filesUnder(home.tempRoot()), QStringList());
}

void TestBatchMerge::tagsFromTheCommandLineReachTheOutput()
{
    BatchHome home;
    const QString a = home.path(arg("a.wav"));
    const QString b = home.path(arg("b.wav"));
    QVERIFY(TestMedia::MakeWav(a, 1.0));
    QVERIFY(TestMedia::MakeWav(b, 1.0));
    const QString output = home.path(arg("out/tagged.mp3"));
    const BatchResult r =
        home.run({arg("--batch"), arg("--method"), arg("merge"), arg("--codec"), arg("lame"),
                  arg("--merge-output"), output, arg("--merge-tags"),
                  QString::fromUtf8("Title=Side A;; Side B;Artist=Ådam \"Q\";Album=Joined;Date=1999"),
                  a, b});
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    QCOMPARE(TestMedia::ProbeTag(output, arg("title")), arg("Side A; Side B"));
    QCOMPARE(TestMedia::ProbeTag(output, arg("artist")), QString::fromUtf8("Ådam \"Q\""));
    QCOMPARE(TestMedia::ProbeTag(output, arg("album")), arg("Joined"));
}

void TestBatchMerge::dryRunPrintsPreparationAndMergeCommands()
{
    BatchHome home;
    const QString a = home.path(arg("a.wav"));
    const QString b = home.path(arg("b.wav"));
    QVERIFY(TestMedia::MakeWav(a, 1.0));
    QVERIFY(TestMedia::MakeWav(b, 1.0));
    const QString out = home.path(arg("out"));
    const BatchResult r = home.run({arg("--batch"), arg("--dry-run"), arg("--method"),
                                    arg("merge"), arg("--codec"), arg("lame"),
                                    arg("--merge-output"), out + arg("/all.mp3"), a, b});
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    const int merging = int(lines.indexOf(arg("Merging commands: ")));
    QVERIFY2(merging > 0, qPrintable(r.out));
    QCOMPARE(lines.mid(0, merging).filter(arg(" -f wav ")).size(), 2);
    const QString concat = lines.value(merging + 1);
    QVERIFY2(concat.startsWith(arg("   -y -f concat -safe 0 -i ")) &&
                 concat.contains(arg("mergelist.txt")) && concat.endsWith(arg("merge.wav\"")),
             qPrintable(concat));
    QVERIFY2(!concat.contains(arg("-loglevel panic")), qPrintable(concat));
    // The encoder writes a GUID-named file beside all.mp3.
    const QString written = lines.value(merging + 2).section(QLatin1Char('"'), -2, -2);
    QCOMPARE(QFileInfo(written).path(), out);
    QVERIFY2(IsIntermediateOutputName(QFileInfo(written).fileName()), qPrintable(written));
    QVERIFY(!QFileInfo::exists(out));
}

// Videos are left out of a merge: with nothing but videos there is nothing
// to merge, and the run says so and fails.
void TestBatchMerge::onlyVideosFailTheMerge()
{
    BatchHome home;
    const QString video = home.path(arg("clip.mkv"));
    QVERIFY(IntakeMedia::MakeVideo(video, 1));
    const QString output = home.path(arg("out/all.mp3"));
    const BatchResult r = home.run({arg("--batch"), arg("--method"), arg("merge"), arg("--codec"),
                                    arg("lame"), arg("--merge-output"), output, video});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(arg("No commands created.")), qPrintable(r.all()));
    QVERIFY(!QFileInfo::exists(output));
    QVERIFY2(mainLog(home).contains(arg("Video files are ignored in merging mode.")),
             qPrintable(mainLog(home)));
}

void TestBatchMerge::existingOutputIsSkipped()
{
    BatchHome home;
    const QString a = home.path(arg("a.wav"));
    QVERIFY(TestMedia::MakeWav(a, 1.0));
    const QString out = home.path(arg("out"));
    QDir().mkpath(out);
    QFile existing(out + arg("/all.mp3"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    home.writeSettings(arg("[Settings]\nskiplist=1\n"));
    const BatchResult r = home.run({arg("--batch"), arg("--method"), arg("merge"), arg("--codec"),
                                    arg("lame"), arg("--merge-output"), out + arg("/all.wav"), a});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(arg("No commands created.")), qPrintable(r.all()));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("keep me"));
    QCOMPARE(BatchHome::filesUnder(out), QStringList{out + arg("/all.mp3")});
    QVERIFY2(mainLog(home).contains(out + arg("/all.mp3 already exists, so it is skipped.")),
             qPrintable(mainLog(home)));
}

// A signal while the merged file is being encoded ends the encoder and what
// it started, and no half-written merged file is left.
void TestBatchMerge::signalWhileMergingStopsTheMerge()
{
    BatchHome home;
    const QString a = home.path(arg("a.wav"));
    const QString b = home.path(arg("b.wav"));
    QVERIFY(TestMedia::MakeWav(a, 1.0));
    QVERIFY(TestMedia::MakeWav(b, 1.0));
    const QString pids = home.path(arg("pids.txt"));
    home.installHangingFlac(pids);
    const QString output = home.path(arg("out/all.flac"));
    std::unique_ptr<QProcess> run(home.start({arg("--batch"), arg("--method"), arg("merge"),
                                              arg("--codec"), arg("flac"), arg("--merge-output"),
                                              output, a, b}));
    QVERIFY(run->waitForStarted());
    auto recorded = [&] {
        QFile file(pids);
        return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n').size() - 1 : 0;
    };
    // The encoder writes under a GUID name beside the chosen one.
    const auto partial = [&] {
        for (const QString &path : BatchHome::filesUnder(QFileInfo(output).path())) {
            if (IsIntermediateOutputName(QFileInfo(path).fileName()))
                return path;
        }
        return QString();
    };
    QVERIFY2(QTest::qWaitFor([&] { return recorded() == 2 && !partial().isEmpty(); }, 30000),
             run->readAllStandardError().constData());
    const QString written = partial();
    QVERIFY(!QFileInfo::exists(output));
    ::kill(pid_t(run->processId()), SIGTERM);
    const BatchResult r = BatchHome::finish(*run, 30000);
    QCOMPARE(r.exitCode, 128 + SIGTERM);
    QFile file(pids);
    QVERIFY(file.open(QIODevice::ReadOnly));
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const qint64 pid = line.trimmed().toLongLong();
        QVERIFY2(QTest::qWaitFor([pid] { return processGone(pid); }, 5000),
                 qPrintable(QString::number(pid)));
    }
    QVERIFY2(!QFileInfo::exists(output), qPrintable(r.all()));
    QVERIFY2(!QFileInfo::exists(written), qPrintable(r.all()));
    QCOMPARE(BatchHome::filesUnder(home.tempRoot()), QStringList());
}

QTEST_GUILESS_MAIN(TestBatchMerge)
#include "tst_batchmerge.moc"
