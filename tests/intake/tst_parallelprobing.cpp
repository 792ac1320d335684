// Reading sources on worker threads: mixes of audio files, Matroska and WebM
// videos with language-tagged audio (whose parsing once crashed the adding
// workers), folders and nested trees, added one operation after the other as
// the window does and in batch mode as a real process; and the helper
// processes that read files for the workers, replaced when one has ended.

#include "fixtures/BatchHome.h"
#include "fixtures/TestMedia.h"
#include "intake/FileListAdder.h"
#include "intake/FileListModel.h"
#include "intake/MediaInfoLibrary.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class TestParallelProbing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void batchModeAddsEveryMix_data();
    void batchModeAddsEveryMix();
    void windowAddsOneMixAfterTheOther();
    void workerReadsWhatTheListThreadReads_data();
    void workerReadsWhatTheListThreadReads();
    void helperEndedFromOutsideIsReplaced();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    bool makeVideo(const QString &path, const QString &videoCodec, const QString &audioCodec) const;

    QTemporaryDir m_dir;
    AddSourceSettings m_settings;
    QString m_flac, m_mp3, m_mka, m_mkv, m_webm;
    QString m_videoFolder; // holds one Matroska video
    QString m_tree;        // audio and video files three levels deep
    int m_treeFiles = 0;
};

// A short video whose audio stream names its language, as players and
// rippers write them.
bool TestParallelProbing::makeVideo(const QString &path, const QString &videoCodec,
                                    const QString &audioCodec) const
{
    return TestMedia::Run(QStringLiteral("ffmpeg"),
                          {"-y",
                           "-loglevel",
                           "error",
                           "-f",
                           "lavfi",
                           "-i",
                           "testsrc=size=64x48:rate=10:duration=1",
                           "-f",
                           "lavfi",
                           "-i",
                           "sine=frequency=440:sample_rate=48000:duration=1",
                           "-c:v",
                           videoCodec,
                           "-c:a",
                           audioCodec,
                           "-metadata",
                           "title=Clip",
                           "-metadata:s:a:0",
                           "language=eng",
                           "-metadata:s:v:0",
                           "language=fre",
                           "-shortest",
                           path})
               .exitCode == 0;
}

void TestParallelProbing::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCOMPARE(LoadMediaInfoLibrary(), QString());
    m_settings.probeTool = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    QVERIFY(!m_settings.probeTool.isEmpty());
    m_settings.tempFolder = path(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(m_settings.tempFolder));

    m_flac = path(QStringLiteral("tone.flac"));
    m_mp3 = path(QStringLiteral("tone.mp3"));
    m_mka = path(QStringLiteral("tone.mka"));
    m_mkv = path(QStringLiteral("clip.mkv"));
    m_webm = path(QStringLiteral("clip.webm"));
    QVERIFY(TestMedia::MakeWithFfmpeg(m_flac, 1.0));
    QVERIFY(TestMedia::MakeWithFfmpeg(m_mp3, 1.0));
    QVERIFY(TestMedia::MakeWithFfmpeg(m_mka, 1.0,
                                      {"-c:a", "libvorbis", "-metadata:s:a:0", "language=ger"}));
    QVERIFY(makeVideo(m_mkv, QStringLiteral("mpeg4"), QStringLiteral("aac")));
    QVERIFY(makeVideo(m_webm, QStringLiteral("libvpx"), QStringLiteral("libopus")));

    m_videoFolder = path(QStringLiteral("videos"));
    QVERIFY(QDir().mkpath(m_videoFolder));
    QVERIFY(QFile::copy(m_mkv, m_videoFolder + QStringLiteral("/clip.mkv")));

    m_tree = path(QStringLiteral("tree"));
    const QStringList treeFiles = {"a/one.mp3",      "a/two.flac",     "a/b/three.mp3",
                                   "a/b/four.flac",  "a/b/c/clip.mkv", "a/b/c/clip.webm",
                                   "a/b/c/five.mka", "d/six.mp3"};
    for (const QString &name : treeFiles) {
        const QString target = m_tree + QLatin1Char('/') + name;
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        const QString suffix = QFileInfo(name).suffix();
        const QString &source = suffix == QLatin1String("mp3")    ? m_mp3
                                : suffix == QLatin1String("flac") ? m_flac
                                : suffix == QLatin1String("mka")  ? m_mka
                                : suffix == QLatin1String("mkv")  ? m_mkv
                                                                  : m_webm;
        QVERIFY(QFile::copy(source, target));
    }
    m_treeFiles = int(treeFiles.size());
}

void TestParallelProbing::batchModeAddsEveryMix_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<int>("rows");
    QTest::newRow("audio, then Matroska") << QStringList{m_flac, m_mkv} << 2;
    QTest::newRow("audio, then WebM") << QStringList{m_mp3, m_webm} << 2;
    QTest::newRow("audio, then a folder holding a video")
        << QStringList{m_flac, m_videoFolder} << 2;
    QTest::newRow("several audio files, then a nested tree")
        << QStringList{m_mp3, m_flac, m_mka, m_tree} << 3 + m_treeFiles;
    QTest::newRow("a nested tree, then audio and video")
        << QStringList{m_tree, m_mp3, m_webm, m_videoFolder} << m_treeFiles + 3;
}

// Each run is a real process: a crash on a worker ends it with a signal.
void TestParallelProbing::batchModeAddsEveryMix()
{
    QFETCH(QStringList, sources);
    QFETCH(int, rows);
    BatchHome home;
    const BatchResult r =
        home.run(QStringList{QStringLiteral("--batch"), QStringLiteral("--dry-run")} + sources);
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    // The dry run lists the commands of every entry of the list, each with
    // a tag file named by the entry's index.
    QSet<QString> entries;
    const QRegularExpression tagFile(QStringLiteral("/(\\d+)tag\\.txt\""));
    for (auto it = tagFile.globalMatch(r.out); it.hasNext();)
        entries.insert(it.next().captured(1));
    QVERIFY2(entries.size() == rows, qPrintable(r.all()));
}

// The window's add operations run one after the other in one process, each
// with workers of its own, the last a hand-over from a second start.
void TestParallelProbing::windowAddsOneMixAfterTheOther()
{
    FileListModel model;
    FileListAdder adder(model, nullptr, nullptr);
    adder.setSettings(m_settings);
    QStringList leftOut;
    connect(&adder, &FileListAdder::sourceLeftOut, this,
            [&leftOut](const QString &source, const QString &reason) {
                leftOut.append(source + QStringLiteral(": ") + reason);
            });

    for (int round = 0; round < 3; ++round) {
        const int before = model.count();
        adder.addFiles({m_flac, m_mkv});
        adder.addFiles({m_mp3, m_webm});
        adder.addFolder(m_videoFolder);
        adder.addFolderTree(m_tree);
        adder.addCommandLine({m_mp3, m_flac, m_tree});
        QVERIFY2(leftOut.isEmpty(), qPrintable(leftOut.join(QLatin1Char('\n'))));
        QCOMPARE(model.count() - before, 2 + 2 + 1 + m_treeFiles + 2 + m_treeFiles);
    }
    // The videos' rows carry what the library read from them.
    for (const FileListItem &item : model.items()) {
        if (item.Caption.startsWith(QLatin1String("clip.")))
            QVERIFY2(item.Entry.TrackDescriptions.value(0).contains(QLatin1String("eng")),
                     qPrintable(item.Entry.TrackDescriptions.join(QLatin1Char('|'))));
    }
}

namespace
{

// This process's helpers: its children that started as the reading helper.
QList<pid_t> helperChildren()
{
    QList<pid_t> pids;
    const QString self = QString::number(getpid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(stat.readAll());
        const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(' ');
        if (fields.value(1) == self && cmdline.readAll().startsWith("sonicmill-mediainfo"))
            pids.append(pid);
    }
    return pids;
}

// Every parameter the program asks the library for.
const QStringList kParameters = {"Count",
                                 "StreamCount",
                                 "Duration",
                                 "FileSize",
                                 "FileSize/String",
                                 "Format",
                                 "Format_Profile",
                                 "Codec",
                                 "BitRate",
                                 "BitRate/String",
                                 "Channel(s)",
                                 "Channel(s)/String",
                                 "SamplingRate",
                                 "SamplingRate/String",
                                 "BitDepth",
                                 "Language",
                                 "Language/String3",
                                 "Title",
                                 "Performer",
                                 "Album",
                                 "Album/Performer",
                                 "Genre",
                                 "Recorded_Date",
                                 "Track/Position",
                                 "Track/Position_Total",
                                 "Part",
                                 "Part/Position",
                                 "Part/Total",
                                 "Part/Position_Total",
                                 "Comment",
                                 "Composer",
                                 "Album/Composer",
                                 "ARTISTSORT",
                                 "ALBUMSORT",
                                 "COMPOSERSORT",
                                 "ALBUMARTISTSORT",
                                 "NAMESORT"};

// The answers of one open, for the first two streams of each kind. The
// library answers the general stream's "BitRate" with its "OverallBitRate",
// an old name the program never asks for (helpers answer names as the
// library lists them).
QStringList answers(const MediaInfoFile &file)
{
    QStringList out;
    for (MediaStream kind : {MediaStream::General, MediaStream::Video, MediaStream::Audio}) {
        for (int number = 0; number < 2; ++number) {
            for (const QString &parameter : kParameters) {
                if (kind == MediaStream::General && parameter.startsWith(QLatin1String("BitRate")))
                    continue;
                out.append(QStringLiteral("%1/%2 %3=%4")
                               .arg(int(kind))
                               .arg(number)
                               .arg(parameter, file.get(kind, number, parameter)));
            }
        }
    }
    return out;
}

template <typename Work> void onAWorker(Work work)
{
    QThread *worker = QThread::create(work);
    worker->start();
    worker->wait();
    delete worker;
}

// The channel count a worker thread reads from the file.
QString channelsOnAWorker(const QString &path)
{
    QString channels;
    onAWorker([&] {
        MediaInfoFile file(path);
        channels = file.get(MediaStream::Audio, 0, QStringLiteral("Channel(s)"));
    });
    return channels;
}

} // namespace

void TestParallelProbing::workerReadsWhatTheListThreadReads_data()
{
    QTest::addColumn<QString>("source");
    for (const QString &source : {m_flac, m_mp3, m_mka, m_mkv, m_webm})
        QTest::newRow(qPrintable(QFileInfo(source).fileName())) << source;
}

// A helper answers every parameter as the program's own library does, and
// its plain open every parameter that is not a readable text.
void TestParallelProbing::workerReadsWhatTheListThreadReads()
{
    QFETCH(QString, source);
    const MediaInfoFile here(source);
    QVERIFY(here.isOpen());
    const QStringList expected = answers(here);
    QStringList full, plain;
    bool plainOpened = false;
    onAWorker([&] {
        const MediaInfoFile worker(source);
        full = answers(worker);
        MediaInfoFile plainWorker;
        plainOpened = plainWorker.openPlain(source);
        plain = answers(plainWorker);
    });
    QCOMPARE(full, expected);
    QVERIFY(plainOpened);
    for (int i = 0; i < expected.size(); ++i) {
        if (!expected.at(i).section(QLatin1Char('='), 0, 0).contains(QLatin1Char('/')))
            QCOMPARE(plain.at(i), expected.at(i));
    }
}

void TestParallelProbing::helperEndedFromOutsideIsReplaced()
{
    QCOMPARE(channelsOnAWorker(m_mkv), QStringLiteral("1"));
    const QList<pid_t> helpers = helperChildren();
    QVERIFY(!helpers.isEmpty());
    for (pid_t pid : helpers) {
        ::kill(pid, SIGKILL);
        // Reaped here, so that the next read finds it gone for certain.
        QVERIFY(::waitpid(pid, nullptr, 0) == pid);
    }
    QCOMPARE(channelsOnAWorker(m_webm), QStringLiteral("1"));
    QCOMPARE(channelsOnAWorker(m_flac), QStringLiteral("2"));
}

QTEST_GUILESS_MAIN(TestParallelProbing)
#include "tst_parallelprobing.moc"
