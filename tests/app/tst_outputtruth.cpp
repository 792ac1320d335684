#include "fixtures/BatchHome.h"
#include "fixtures/LogTestFiles.h"
#include "fixtures/TestMedia.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// What batch mode reports when tools fail, stall, or leave wrong files:
// the real program as a second process, with the real encoders or small
// stand-ins for a misbehaving LAME put first on PATH. Each row checks the
// exit code, the verified count, the files left in the output folder, that
// the sources are unchanged and that no tool is left running.
class TestOutputTruth : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failuresAreReported_data();
    void failuresAreReported();
};

namespace {

// Shell lines shared by the LAME stand-ins: the real encoder writes the
// output (the last argument), then the stand-in damages it.
const QString RealLame = QStringLiteral("for a; do out=$a; done\n/usr/bin/lame \"$@\" || exit $?\n");
const QString CutToThird =
    QStringLiteral("size=$(stat -c %s \"$out\"); truncate -s $((size / 3)) \"$out\"\n");

// Processes whose command line names the folder (the test's stand-ins and
// the tools they start all get paths inside it).
QStringList processesUsing(const QString &folder)
{
    QStringList found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = cmdline.readAll().replace('\0', ' ');
        if (text.contains(folder.toUtf8()))
            found << pid + QLatin1Char(' ') + QString::fromUtf8(text);
    }
    return found;
}

} // namespace

void TestOutputTruth::failuresAreReported_data()
{
    QTest::addColumn<QString>("lameBody");   // a LAME stand-in's script; empty: the real one
    QTest::addColumn<QString>("setup");      // which sources and files the row makes
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("verified");   // "n of m"
    QTest::addColumn<QStringList>("outputs"); // files in the output folder afterwards
    QTest::addColumn<QString>("logLine");    // a text the main log must hold

    const QStringList toMp3{QStringLiteral("--codec"), QStringLiteral("lame")};
    QTest::newRow("encoder exits 1 after writing a third")
        << RealLame + CutToThird + QStringLiteral("exit 1\n") << "one" << toMp3 << 1 << "0 of 1"
        << QStringList() << "Encoding failed: [lame] Exit code: 1";
    QTest::newRow("encoder crashes half-way")
        << RealLame + CutToThird + QStringLiteral("kill -SEGV $$\n") << "one" << toMp3 << 1
        << "0 of 1" << QStringList() << "Ended by signal";
    QTest::newRow("encoder hits the file-size limit (a full disk)")
        << QStringLiteral("ulimit -f 8\nexec /usr/bin/lame \"$@\"\n") << "one" << toMp3 << 1
        << "0 of 1" << QStringList() << "Encoding failed";
    QTest::newRow("encoder exits 0 with a truncated file")
        << RealLame + CutToThird << "one" << toMp3 << 1 << "0 of 1" << QStringList()
        << "of audio, the source 6.0 s";
    QTest::newRow("encoder never ends and prints nothing")
        << QStringLiteral("exec sleep 600\n") << "one,stall" << toMp3 << 1 << "0 of 1"
        << QStringList() << "Stalled: no output and no progress";
    QTest::newRow("encoder prints 50 MB without a line break")
        << QStringLiteral("head -c 50000000 /dev/zero | tr '\\0' x\nexec /usr/bin/lame \"$@\"\n")
        << "one" << toMp3 << 0 << "1 of 1" << QStringList{"tone.mp3"}
        << "could locate all the output files";
    QTest::newRow("a FIFO where folder artwork is looked for")
        << QString() << "one,fifo" << toMp3 << 0 << "1 of 1" << QStringList{"tone.mp3"}
        << "is not a regular file";
    QTest::newRow("a stale output with Overwrite it is not this run's")
        << RealLame + QStringLiteral("exit 1\n") << "one,stale" << toMp3 << 1 << "0 of 1"
        << QStringList{"tone.mp3"} << "Encoding failed";
    QTest::newRow("two sources with one base name")
        << QString() << "twins" << toMp3 << 0 << "2 of 2" << QStringList{"tone.mp3", "tone_1.mp3"}
        << "is the output of another job of this run, so the output gets an index.";
    QTest::newRow("same as source with Overwrite it never writes over the source")
        << QString() << "one,stale"
        << QStringList{QStringLiteral("--codec"), QStringLiteral("wav"),
                       QStringLiteral("--same-as-source")}
        << 0 << "1 of 1" << QStringList() << "is a source of this run, so the output gets an index.";
    QTest::newRow("a source that decodes to nothing")
        << QString() << "cutmp4" << toMp3 << 1 << "0 of 1" << QStringList()
        << "the decoded audio holds";
    // MusePack takes its tags on the command line.
    QTest::newRow("a tag value too long for a command line")
        << QString() << "longtag" << QStringList{QStringLiteral("--codec"), QStringLiteral("mpc")}
        << 1 << "0 of 1" << QStringList()
        << "a value on its command line is too long";
}

void TestOutputTruth::failuresAreReported()
{
    QFETCH(QString, lameBody);
    QFETCH(QString, setup);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, verified);
    QFETCH(QStringList, outputs);
    QFETCH(QString, logLine);
    const QStringList parts = setup.split(QLatin1Char(','));

    BatchHome home;
    const QString music = home.path(QStringLiteral("music"));
    const QString out = home.path(QStringLiteral("out"));
    QDir().mkpath(music);
    QDir().mkpath(out);
    QStringList sources;
    if (parts.contains(QStringLiteral("twins"))) {
        for (const QString &folder : {QStringLiteral("a"), QStringLiteral("b")}) {
            QDir().mkpath(music + QLatin1Char('/') + folder);
            sources << music + QLatin1Char('/') + folder + QStringLiteral("/tone.wav");
            QVERIFY(TestMedia::MakeWav(sources.last(), 2.0));
        }
    } else if (parts.contains(QStringLiteral("cutmp4"))) {
        sources << music + QStringLiteral("/tone.m4a");
        QVERIFY(TestMedia::MakeWithFfmpeg(sources.last(), 6.0,
                                          {QStringLiteral("-movflags"), QStringLiteral("+faststart")}));
        // The index at the start still claims 6 s; the audio data is gone.
        QFile cut(sources.last());
        QVERIFY(cut.resize(cut.size() / 5));
    } else if (parts.contains(QStringLiteral("longtag"))) {
        sources << music + QStringLiteral("/tone.flac");
        QVERIFY(TestMedia::MakeWithFfmpeg(sources.last(), 2.0));
        const QString title = home.path(QStringLiteral("title.txt"));
        QFile file(title);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(200 * 1024, 'x'));
        file.close();
        QCOMPARE(TestMedia::Run(QStringLiteral("metaflac"),
                                {QStringLiteral("--set-tag-from-file=TITLE=") + title, sources.last()})
                     .exitCode,
                 0);
    } else {
        sources << music + QStringLiteral("/tone.wav");
        QVERIFY(TestMedia::MakeWav(sources.last(), 6.0));
    }
    if (parts.contains(QStringLiteral("fifo")))
        QVERIFY(TestMedia::Run(QStringLiteral("mkfifo"), {music + QStringLiteral("/cover.jpg")}).exitCode == 0);
    const bool sameAsSource = options.contains(QStringLiteral("--same-as-source"));
    if (parts.contains(QStringLiteral("stale"))) {
        // A file from an earlier run where this run's output goes.
        const QString stale = sameAsSource ? sources.first() : out + QStringLiteral("/tone.mp3");
        if (!sameAsSource)
            QVERIFY(TestMedia::MakeWithFfmpeg(stale, 6.0));
    }
    QString settings = QStringLiteral("[Settings]\nfolder=0\n");
    if (parts.contains(QStringLiteral("stale")))
        settings += QStringLiteral("skiplist=2\n");
    if (parts.contains(QStringLiteral("fifo")))
        settings += QStringLiteral("artwork=1\nartwork2=1\n"); // copy folder artwork
    if (parts.contains(QStringLiteral("stall")))
        settings += QStringLiteral("stallseconds=2\n");
    home.writeSettings(settings);
    if (!lameBody.isEmpty())
        home.installTool(QStringLiteral("lame"), lameBody);
    QHash<QString, QByteArray> before;
    for (const QString &source : std::as_const(sources))
        before.insert(source, BatchHome::checksum(source));

    QStringList arguments{QStringLiteral("--batch")};
    arguments << options;
    if (!sameAsSource)
        arguments << QStringLiteral("--out") << out;
    arguments << music;
    const BatchResult r = home.run(arguments, 120000);

    QVERIFY2(r.exitCode == exitCode, qPrintable(r.all()));
    QVERIFY2(r.out.contains(QStringLiteral("Outputs verified: ") + verified), qPrintable(r.all()));
    if (sameAsSource) {
        QCOMPARE(BatchHome::relativeFilesUnder(music), (QStringList{"tone.wav", "tone_1.wav"}));
    } else {
        QCOMPARE(BatchHome::relativeFilesUnder(out), outputs);
    }
    for (const QString &source : std::as_const(sources))
        QVERIFY2(BatchHome::checksum(source) == before.value(source), qPrintable(source));
    const QByteArray bytes =
        LogTestFiles::ReadBytes(home.settingsDir() + QStringLiteral("/log_main.txt"));
    const QString log = QString::fromUtf8(bytes);
    QVERIFY2(log.contains(logLine), qPrintable(log));
    // The program's guard of the tool groups ends a moment after the program.
    QTest::qWaitFor([&] { return processesUsing(home.path(QString())).isEmpty(); }, 5000);
    QVERIFY2(processesUsing(home.path(QString())).isEmpty(),
             qPrintable(processesUsing(home.path(QString())).join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestOutputTruth)
#include "tst_outputtruth.moc"
