// The writers besides the file jobs, through batch mode with the real
// tools: a CD track ripped from a disc image, the merged file, and the
// pictures placed beside an output. Each writes under a GUID name in its
// folder and only its rename gives it a final name, under the existing-file
// policy. Each row fills the destination first with files of every name the
// run could use (the track numbers' "1.mp3" and "2.mp3", the final names,
// the pictures' names), runs the program, with the real LAME or one that
// fails, and checks that every file that was there is byte-identical
// (unless "Overwrite it" replaced it with a verified result), what exists
// afterwards, the summary and the exit code. A run killed while it writes
// leaves its intermediate file to the next start, which removes it.

#include "app/LogFiles.h"
#include "engine/RunJournal.h"
#include "fixtures/BatchHome.h"
#include "fixtures/CdImages.h"
#include "fixtures/TestMedia.h"

#include <QCryptographicHash>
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

// No disc lookup service and no AccurateRip database is asked.
const QString Settings = QStringLiteral("[Settings]\nfolder=0\ndisclookup=2\ncdserver=\n"
                                        "accuraterip=\n");

// LAME stand-ins: the real encoder writes the output (the last argument),
// then the stand-in fails or cuts the file to a third and says it is done.
const QString RealLame = QStringLiteral("for a; do out=$a; done\n/usr/bin/lame \"$@\" || exit $?\n");
const QString FailAfterWriting = RealLame + QStringLiteral("exit 1\n");
const QString CutToThird =
    RealLame + QStringLiteral("size=$(stat -c %s \"$out\"); truncate -s $((size / 3)) \"$out\"\n");

// The real encoder, then a file of the merged file's final name comes into
// its folder (another program, another run) before the rename.
const QString IntruderComes =
    RealLame + QStringLiteral("printf intruder > \"$(dirname \"$out\")/album.mp3\"\n");

const QString Track1 = QStringLiteral("01 - Track 01.mp3");
const QString Track2 = QStringLiteral("02 - Track 02.mp3");

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList intermediatesIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : namesIn(folder)) {
        if (IsIntermediateOutputName(name))
            found << folder + QLatin1Char('/') + name;
    }
    return found;
}

QString mainLog(const BatchHome &home)
{
    return ReadLogLines(home.settingsDir() + QStringLiteral("/log_main.txt")).join(QLatin1Char('\n'));
}

// A small PNG made by ffmpeg.
bool makePicture(const QString &path, const char *colour)
{
    return TestMedia::Run(QStringLiteral("ffmpeg"),
                          {arg("-v"), arg("error"), arg("-y"), arg("-f"), arg("lavfi"), arg("-i"),
                           QStringLiteral("color=%1:s=32x32").arg(QString::fromUtf8(colour)),
                           arg("-frames:v"), arg("1"), path})
               .exitCode == 0;
}

} // namespace

class TestWritersPublish : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void writersKeepTheUsersFiles_data();
    void writersKeepTheUsersFiles();
    void killedRunIsCleanedUpByTheNext_data();
    void killedRunIsCleanedUpByTheNext();

private:
    // The sources of a writer's run in home/in; answers the run's arguments
    // after "--batch" (the output folder is out).
    QStringList prepare(const QString &writer, const BatchHome &home, const QString &out,
                        const QString &codec);

    QTemporaryDir m_dir;
    QString m_cue;
};

void TestWritersPublish::initTestCase()
{
    const QVector<CdImages::Track> tracks = CdImages::ThreeTracks(m_dir.path());
    QVERIFY(!tracks.isEmpty() && !tracks.first().pcm.isEmpty());
    m_cue = CdImages::WriteCueImage(m_dir.path(), QStringLiteral("disc"), tracks);
}

QStringList TestWritersPublish::prepare(const QString &writer, const BatchHome &home,
                                      const QString &out, const QString &codec)
{
    const QString in = home.path(arg("in"));
    QDir().mkpath(in);
    if (writer == QLatin1String("cd")) {
        return {arg("--cd"), m_cue, arg("--tracks"), arg("1,2"), arg("--codec"), codec,
                arg("--out"), out};
    }
    if (writer == QLatin1String("merge")) {
        const QString a = in + arg("/a.wav");
        const QString b = in + arg("/b.wav");
        if (!TestMedia::MakeWav(a, 1.0) || !TestMedia::MakeWav(b, 1.5))
            return {};
        return {arg("--method"), arg("merge"), arg("--codec"), codec, arg("--merge-output"),
                out + arg("/album.") + (codec == QLatin1String("lame") ? arg("mp3") : codec), a,
                b};
    }
    // A FLAC with an embedded picture and an album picture beside it.
    const QString wav = in + arg("/plain.wav");
    const QString picture = in + arg("/embedded.png");
    const QString song = in + arg("/song.flac");
    if (!TestMedia::MakeWav(wav, 1.0) || !makePicture(picture, "red") ||
        !makePicture(in + arg("/cover.jpg"), "blue") ||
        TestMedia::Run(arg("flac"), {arg("-s"), arg("-f"), arg("--picture=") + picture, wav,
                                     arg("-o"), song})
                .exitCode != 0)
        return {};
    QFile::remove(wav);
    QFile::remove(picture);
    return {arg("--codec"), codec, arg("--out"), out, song};
}

void TestWritersPublish::writersKeepTheUsersFiles_data()
{
    QTest::addColumn<QString>("writer");       // cd, cd wav, merge, art
    QTest::addColumn<int>("policy");           // skiplist: 0 add index, 1 skip, 2 overwrite
    QTest::addColumn<QString>("lame");         // the LAME stand-in; empty: the real one
    QTest::addColumn<QStringList>("existing"); // the names the destination holds first
    QTest::addColumn<QStringList>("created");  // the names the run adds
    QTest::addColumn<QStringList>("replaced"); // the existing names it gives new content
    QTest::addColumn<QString>("verified");     // "Outputs verified: ..."; empty: no summary
    QTest::addColumn<int>("exitCode");

    const QStringList cdNames{arg("1.mp3"), arg("2.mp3"), Track1};
    const QString track1Indexed = QStringLiteral("01 - Track 01_1.mp3");
    QTest::newRow("cd, skip") << "cd" << 1 << QString() << cdNames << QStringList{Track2}
                              << QStringList() << "1 of 1" << 0;
    QTest::newRow("cd, add index") << "cd" << 0 << QString() << cdNames
                                   << QStringList{track1Indexed, Track2} << QStringList()
                                   << "2 of 2" << 0;
    QTest::newRow("cd, overwrite") << "cd" << 2 << QString() << cdNames << QStringList{Track2}
                                   << QStringList{Track1} << "2 of 2" << 0;
    QTest::newRow("cd, overwrite, encoder exits 1 after writing")
        << "cd" << 2 << FailAfterWriting << cdNames << QStringList() << QStringList() << "0 of 2"
        << 1;
    QTest::newRow("cd, overwrite, encoder exits 0 with a truncated file")
        << "cd" << 2 << CutToThird << cdNames << QStringList() << QStringList() << "0 of 2" << 1;

    // WAV output has no encoder: the ripped WAV is copied beside the final name.
    const QString wav1 = QStringLiteral("01 - Track 01.wav");
    const QString wav2 = QStringLiteral("02 - Track 02.wav");
    QTest::newRow("cd to wav, overwrite") << "cd wav" << 2 << QString()
                                          << QStringList{arg("1.wav"), arg("2.wav"), wav1}
                                          << QStringList{wav2} << QStringList{wav1} << "2 of 2"
                                          << 0;

    const QStringList mergeNames{arg("1.mp3"), arg("album.mp3")};
    QTest::newRow("merge, skip") << "merge" << 1 << QString() << mergeNames << QStringList()
                                 << QStringList() << QString() << 1;
    QTest::newRow("merge, add index") << "merge" << 0 << QString() << mergeNames
                                      << QStringList{arg("album_1.mp3")} << QStringList()
                                      << "1 of 1" << 0;
    QTest::newRow("merge, overwrite") << "merge" << 2 << QString() << mergeNames << QStringList()
                                      << QStringList{arg("album.mp3")} << "1 of 1" << 0;
    QTest::newRow("merge, overwrite, encoder exits 1 after writing")
        << "merge" << 2 << FailAfterWriting << mergeNames << QStringList() << QStringList()
        << "0 of 1" << 1;
    QTest::newRow("merge, overwrite, encoder exits 0 with a truncated file")
        << "merge" << 2 << CutToThird << mergeNames << QStringList() << QStringList() << "0 of 1"
        << 1;

    // The rename follows the policy at the moment it moves the checked file,
    // and the verdict follows the name it took.
    QTest::newRow("merge, add index, a file of its name comes during the run")
        << "merge" << 0 << IntruderComes << QStringList{arg("1.mp3")}
        << QStringList{arg("album.mp3"), arg("album_1.mp3")} << QStringList() << "1 of 1" << 0;
    QTest::newRow("merge, skip, a file of its name comes during the run")
        << "merge" << 1 << IntruderComes << QStringList{arg("1.mp3")}
        << QStringList{arg("album.mp3")} << QStringList() << "0 of 1" << 1;

    const QStringList pictureNames{arg("cover.jpg"), arg("song.png")};
    QTest::newRow("artwork, skip") << "art" << 1 << QString() << pictureNames
                                   << QStringList{arg("song.mp3")} << QStringList() << "1 of 1"
                                   << 0;
    QTest::newRow("artwork, add index")
        << "art" << 0 << QString() << pictureNames
        << QStringList{arg("cover_1.jpg"), arg("song.mp3"), arg("song_1.png")} << QStringList()
        << "1 of 1" << 0;
    QTest::newRow("artwork, overwrite") << "art" << 2 << QString() << pictureNames
                                        << QStringList{arg("song.mp3")} << pictureNames << "1 of 1"
                                        << 0;
}

void TestWritersPublish::writersKeepTheUsersFiles()
{
    QFETCH(QString, writer);
    QFETCH(int, policy);
    QFETCH(QString, lame);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, created);
    QFETCH(QStringList, replaced);
    QFETCH(QString, verified);
    QFETCH(int, exitCode);

    BatchHome home;
    const QString out = home.path(arg("out"));
    QDir().mkpath(out);
    const bool toWav = writer == QLatin1String("cd wav");
    const QStringList arguments =
        prepare(toWav ? arg("cd") : writer, home, out, toWav ? arg("wav") : arg("lame"));
    QVERIFY(!arguments.isEmpty());
    QHash<QString, QByteArray> before;
    for (const QString &name : std::as_const(existing)) {
        QFile file(out + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the user's own " + name.toUtf8());
        file.close();
        before.insert(name, BatchHome::checksum(file.fileName()));
    }
    QString settings = Settings + QStringLiteral("skiplist=%1\n").arg(policy);
    if (writer == QLatin1String("art"))
        settings += QStringLiteral("artwork=1\nartwork2=1\nartworklist=0\n");
    home.writeSettings(settings);
    if (!lame.isEmpty())
        home.installTool(arg("lame"), lame);

    const BatchResult r = home.run(QStringList{arg("--batch")} + arguments, 120000);
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.all()));
    if (!verified.isEmpty())
        QVERIFY2(r.out.contains(arg("Outputs verified: ") + verified), qPrintable(r.all()));
    else
        QVERIFY2(r.err.contains(arg("No commands created.")), qPrintable(r.all()));

    QStringList expected = existing + created;
    expected.sort();
    QCOMPARE(namesIn(out), expected);
    for (const QString &name : std::as_const(existing)) {
        const QByteArray now = BatchHome::checksum(out + QLatin1Char('/') + name);
        QVERIFY2((now == before.value(name)) != replaced.contains(name), qPrintable(name));
    }
    // What the run placed is the result, never a half-written file: an
    // audio output decodes (it was verified), a picture is the source's.
    if (lame == IntruderComes) {
        QFile intruder(out + arg("/album.mp3"));
        QVERIFY(intruder.open(QIODevice::ReadOnly));
        QCOMPARE(intruder.readAll(), QByteArray("intruder"));
    }
    const QString sourceCover = home.path(arg("in/cover.jpg"));
    for (const QString &name : namesIn(out)) {
        if (name.startsWith(QLatin1String("cover")) && !before.contains(name))
            QCOMPARE(BatchHome::checksum(out + QLatin1Char('/') + name), BatchHome::checksum(sourceCover));
        if (name.startsWith(QLatin1String("cover")) && replaced.contains(name))
            QCOMPARE(BatchHome::checksum(out + QLatin1Char('/') + name), BatchHome::checksum(sourceCover));
        if (name.endsWith(QLatin1String(".png")) && !before.contains(name))
            QVERIFY(TestMedia::Run(arg("ffprobe"), {arg("-v"), arg("error"),
                                                    out + QLatin1Char('/') + name})
                        .exitCode == 0);
    }
}

void TestWritersPublish::killedRunIsCleanedUpByTheNext_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("existing"); // a file of the final name, kept
    QTest::newRow("cd") << "cd" << "01 - Track 01.flac";
    QTest::newRow("merge") << "merge" << "album.flac";
}

// A FLAC encoder that writes a partial file and waits is killed with the
// program (SIGKILL): the partial file is under its GUID name, the final name
// still holds the user's file, and the next start removes the partial file
// and says so in the main log.
void TestWritersPublish::killedRunIsCleanedUpByTheNext()
{
    QFETCH(QString, writer);
    QFETCH(QString, existing);
    BatchHome home;
    const QString out = home.path(arg("out"));
    QDir().mkpath(out);
    const QStringList arguments = prepare(writer, home, out, arg("flac"));
    QVERIFY(!arguments.isEmpty());
    const QString kept = out + QLatin1Char('/') + existing;
    const QString one = out + arg("/1.flac");
    for (const QString &path : {kept, one}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the user's own file");
    }
    home.writeSettings(Settings + QStringLiteral("skiplist=2\n"));
    const QString pids = home.path(arg("pids.txt"));
    home.installHangingFlac(pids);

    std::unique_ptr<QProcess> run(home.start(QStringList{arg("--batch")} + arguments));
    QVERIFY(run->waitForStarted());
    QVERIFY2(QTest::qWaitFor([&] { return !intermediatesIn(out).isEmpty(); }, 60000),
             run->readAllStandardError().constData());
    const QString partial = intermediatesIn(out).first();
    ::kill(pid_t(run->processId()), SIGKILL);
    QCOMPARE(BatchHome::finish(*run, 30000).exitCode, -1);
    QCOMPARE(BatchHome::checksum(kept), BatchHome::checksum(one));

    // The next start (a dry run starts no tool) removes what the killed run left.
    const BatchResult next = home.run({arg("--batch"), arg("--dry-run"), arg("--codec"),
                                       arg("flac"), arg("--out"), out, m_cue});
    Q_UNUSED(next);
    const QString log = mainLog(home);
    QVERIFY2(log.contains(arg("Removed a partial output of an interrupted run: ") + partial),
             qPrintable(log));
    QCOMPARE(intermediatesIn(out), QStringList());
    QStringList names{existing, arg("1.flac")};
    names.sort();
    QCOMPARE(namesIn(out), names);
    QCOMPARE(BatchHome::checksum(kept), BatchHome::checksum(one));
}

QTEST_GUILESS_MAIN(TestWritersPublish)
#include "tst_writerspublish.moc"
