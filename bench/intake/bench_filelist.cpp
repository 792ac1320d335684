// Adding a library of short tagged files with Add Folder Tree: files per
// second for the list with one thread and with N threads, side by side with
// the mediainfo command run over the same folder in the same run (medians of
// interleaved rounds; the CPU time counts the helper processes that read the
// files for the worker threads), then the memory a large list takes (of the
// list's process, without its helpers): a folder of cue
// sheets whose tracks make the rows, added in a child process that reports
// its rows and its peak resident size.
//
// bench_filelist [files] [threads] [--rounds R] [--library DIR] [--rows N]
//   files    tagged files in the library (default 1000, half MP3, half FLAC)
//   threads  worker threads for the N-thread figure (default: one per processor)
//   --rounds rounds of the three measurements (default 3; medians are shown)
//   --library keep the library in DIR (made there once, reused afterwards)
//   --rows   rows of the large list (default 100000; 0 leaves it out)

#include "app/LogWriter.h"
#include "intake/FileListAdder.h"
#include "intake/FileListModel.h"
#include "intake/MediaInfoLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

class CountingLog : public LogWriter
{
public:
    int lines = 0;
    void writeLog(LogChannel channel, const QString &) override
    {
        if (channel == LogChannel::Main)
            ++lines;
    }
    void addOutputLine(const QString &) override {}
};

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool makeSine(const QString &path, int seconds, const QStringList &codec)
{
    QStringList args = {"-y",
                        "-loglevel",
                        "error",
                        "-f",
                        "lavfi",
                        "-i",
                        QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1")
                            .arg(seconds),
                        "-ac",
                        "2"};
    args += codec;
    args.append(path);
    return run(QStringLiteral("ffmpeg"), args);
}

// Copies of two seeds in folders of 100, each with its own tags. A library
// already complete in `root` is reused.
bool makeLibrary(const QString &root, int count)
{
    const QString done = root + QStringLiteral(".complete-%1").arg(count);
    if (QFile::exists(done))
        return true;
    const QString mp3 = root + QStringLiteral("/seed.mp3.tmp");
    const QString flac = root + QStringLiteral("/seed.flac.tmp");
    if (!makeSine(mp3, 1, {"-c:a", "libmp3lame", "-b:a", "128k", "-f", "mp3"}) ||
        !makeSine(flac, 1, {"-c:a", "flac", "-f", "flac"}))
        return false;
    for (int i = 0; i < count; ++i) {
        const QString folder = root + QStringLiteral("/album %1").arg(i / 100, 2, 10, QChar('0'));
        QDir().mkpath(folder);
        const bool isMp3 = i % 2 == 0;
        const QString path =
            folder +
            QStringLiteral("/%1 track.%2").arg(i, 4, 10, QChar('0')).arg(isMp3 ? "mp3" : "flac");
        QFile::remove(path);
        if (!QFile::copy(isMp3 ? mp3 : flac, path))
            return false;
        TagLib::FileRef ref(QFile::encodeName(path).constData());
        if (ref.isNull())
            return false;
        ref.tag()->setTitle(TagLib::String(QStringLiteral("Title %1").arg(i).toStdString()));
        ref.tag()->setArtist("Bench Artist");
        ref.tag()->setAlbum(TagLib::String(QStringLiteral("Album %1").arg(i / 100).toStdString()));
        ref.tag()->setGenre("Test");
        ref.tag()->setTrack(unsigned(i % 100 + 1));
        ref.save();
    }
    QFile::remove(mp3);
    QFile::remove(flac);
    QFile marker(done);
    return marker.open(QIODevice::WriteOnly);
}

// One FLAC of 99 s and enough sheets of 99 one-second tracks, all cut from
// it, to make `rows` rows: a large collection of ripped discs as the list
// holds it.
bool makeCueLibrary(const QString &root, int rows)
{
    QDir().mkpath(root);
    const QString done = root + QStringLiteral(".complete-%1").arg(rows);
    if (QFile::exists(done))
        return true;
    const QString audio = root + QStringLiteral("/disc.flac");
    if (!makeSine(audio, 99, {"-c:a", "flac", "-f", "flac"}))
        return false;
    const int perSheet = 99;
    const int sheets = (rows + perSheet - 1) / perSheet;
    for (int s = 0; s < sheets; ++s) {
        QFile file(root + QStringLiteral("/disc %1.cue").arg(s, 5, 10, QChar('0')));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QTextStream cue(&file);
        const int tracks = std::min(perSheet, rows - s * perSheet);
        cue << "REM GENRE \"Bench Genre\"\nREM DATE 2001\n";
        cue << "PERFORMER \"Bench Artist " << s % 50 << "\"\n";
        cue << "TITLE \"Bench Album " << s << "\"\n";
        cue << "FILE \"disc.flac\" WAVE\n";
        for (int t = 0; t < tracks; ++t) {
            cue << QStringLiteral("  TRACK %1 AUDIO\n").arg(t + 1, 2, 10, QChar('0'));
            cue << "    TITLE \"Track " << t + 1 << " of disc " << s << "\"\n";
            cue << QStringLiteral("    INDEX 01 %1:%2:00\n")
                       .arg(t / 60, 2, 10, QChar('0'))
                       .arg(t % 60, 2, 10, QChar('0'));
        }
    }
    QFile marker(done);
    return marker.open(QIODevice::WriteOnly);
}

AddSourceSettings benchSettings()
{
    AddSourceSettings settings;
    settings.probeTool = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    settings.tempFolder = QDir::tempPath();
    return settings;
}

// CPU seconds (user and system) of this process or of its waited-for children.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of this process's helpers that read files for its worker
// threads (they run for the life of the process, so no rusage counts them).
double helperCpuSeconds()
{
    double seconds = 0;
    const QString self = QString::number(getpid());
    const double ticks = double(sysconf(_SC_CLK_TCK));
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!cmdline.open(QIODevice::ReadOnly) ||
            !cmdline.readAll().startsWith("sonicmill-mediainfo") || !stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(stat.readAll());
        // Fields after the name: state, ppid, ..., utime (12th), stime (13th).
        const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(' ');
        if (fields.value(1) == self)
            seconds += (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
    }
    return seconds;
}

// CPU seconds of this process and its helpers.
double ownCpuSeconds()
{
    return cpuSeconds(RUSAGE_SELF) + helperCpuSeconds();
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

// Bytes of the heap in use.
qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

Timing addFolderTree(const QString &root, int threads, int &rows)
{
    FileListModel model;
    CountingLog log;
    FileListAdder adder(model, &log, nullptr);
    adder.setSettings(benchSettings());
    adder.setThreads(threads);
    const double cpu = ownCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    adder.addFolderTree(root);
    const double seconds = timer.nsecsElapsed() / 1e9;
    rows = model.count();
    return {seconds, ownCpuSeconds() - cpu};
}

Timing mediainfoCommand(const QString &root)
{
    const double cpu = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    if (!run(QStringLiteral("mediainfo"), {root}))
        return {-1, 0};
    return {timer.nsecsElapsed() / 1e9, cpuSeconds(RUSAGE_CHILDREN) - cpu};
}

// The median round by wall time.
Timing median(QVector<Timing> values)
{
    std::sort(values.begin(), values.end(),
              [](const Timing &a, const Timing &b) { return a.wall < b.wall; });
    return values.isEmpty() ? Timing() : values.at(values.size() / 2);
}

// A "Vm...:" figure of this process in kB, 0 when unknown.
qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The child's part: adds the folder and prints "rows peakKb startKb endKb seconds".
int largeListChild(const QString &root)
{
    if (!LoadMediaInfoLibrary().isEmpty())
        return 1;
    const qint64 startKb = statusKb("VmRSS");
    const qint64 startHeap = heapInUse();
    auto model = std::make_unique<FileListModel>();
    CountingLog log;
    FileListAdder adder(*model, &log, nullptr);
    adder.setSettings(benchSettings());
    QElapsedTimer timer;
    timer.start();
    adder.addFolderTree(root);
    const double seconds = timer.nsecsElapsed() / 1e9;
    QTextStream(stdout) << model->count() << ' ' << statusKb("VmHWM") << ' ' << startKb << ' '
                        << statusKb("VmRSS") << ' ' << seconds << ' ' << heapInUse() - startHeap
                        << '\n';
    return 0;
}

// The list's memory, measured in a child process that adds `root` with one
// heap arena, so that the heap figure counts what the worker threads made.
void listMemory(QTextStream &out, const QString &root, const QString &kind)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--large-child"), root});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        out << "list memory: the child failed\n";
        return;
    }
    const QStringList f = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char(' '));
    if (f.size() < 6) {
        out << "list memory: no figures\n";
        return;
    }
    const qint64 added = f.at(0).toLongLong();
    const qint64 peakKb = f.at(1).toLongLong();
    const qint64 startKb = f.at(2).toLongLong();
    const qint64 endKb = f.at(3).toLongLong();
    out << QString::asprintf("list memory: %lld rows (%s) added in %.1f s, peak RSS %.1f MB"
                             " (%.1f MB before adding, %.1f MB after), heap %.0f bytes per row\n",
                             added, qPrintable(kind), f.at(4).toDouble(), peakKb / 1024.0,
                             startKb / 1024.0, endKb / 1024.0,
                             added > 0 ? f.at(5).toDouble() / added : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.value(0) == QLatin1String("--large-child"))
        return largeListChild(args.value(1));

    QString libraryDir;
    int rounds = 3;
    int largeRows = 100000;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--library"))
            libraryDir = args.value(++i);
        else if (args.at(i) == QLatin1String("--rounds"))
            rounds = std::max(1, args.value(++i).toInt());
        else if (args.at(i) == QLatin1String("--rows"))
            largeRows = args.value(++i).toInt();
        else
            positional.append(args.at(i));
    }
    const int count = positional.size() > 0 ? positional.at(0).toInt() : 1000;
    const int threads = positional.size() > 1 ? positional.at(1).toInt() : 0;
    const int used = threads > 0 ? threads : QThread::idealThreadCount();
    QTextStream out(stdout);

    if (!LoadMediaInfoLibrary().isEmpty()) {
        out << "libmediainfo could not be loaded\n";
        return 1;
    }
    QTemporaryDir temp;
    const QString base = libraryDir.isEmpty() ? temp.path() : libraryDir;
    const QString root = base + QStringLiteral("/library");
    QDir().mkpath(root);
    if (!makeLibrary(root, count)) {
        out << "could not make the test files\n";
        return 1;
    }
    // Both readers find the files in the page cache: one warm-up pass each.
    mediainfoCommand(root);
    int rows = 0;
    addFolderTree(root, threads, rows);

    QVector<Timing> ours, oneThread, theirs;
    for (int r = 0; r < rounds; ++r) {
        ours.append(addFolderTree(root, threads, rows));
        oneThread.append(addFolderTree(root, 1, rows));
        theirs.append(mediainfoCommand(root));
    }
    const Timing n = median(ours);
    const Timing one = median(oneThread);
    const Timing mi = median(theirs);

    out << "files: " << count << " (half MP3, half FLAC, 1 s, tagged), rows added: " << rows
        << ", " << QThread::idealThreadCount() << " processor(s), medians of " << rounds
        << " round(s)\n";
    out << QString::asprintf("Add Folder Tree, %d thread(s): %8.1f files/s (%.3f s, CPU %.3f s)\n",
                             used, count / n.wall, n.wall, n.cpu);
    out << QString::asprintf("Add Folder Tree, 1 thread:     %8.1f files/s (%.3f s, CPU %.3f s)\n",
                             count / one.wall, one.wall, one.cpu);
    if (mi.wall > 0) {
        out << QString::asprintf("mediainfo command:             %8.1f files/s (%.3f s, CPU %.3f s)\n",
                                 count / mi.wall, mi.wall, mi.cpu);
        out << QString::asprintf("ratio (ours / mediainfo): %.2f with %d thread(s), %.2f with 1\n",
                                 mi.wall / n.wall, used, mi.wall / one.wall);
    } else {
        out << "mediainfo command: not run\n";
    }
    out.flush();
    listMemory(out, root, QStringLiteral("file rows"));
    if (largeRows > 0) {
        const QString cues = base + QStringLiteral("/cue");
        if (makeCueLibrary(cues, largeRows))
            listMemory(out, cues, QStringLiteral("cue tracks"));
        else
            out << "large list: could not make the cue sheets\n";
    }
    return rows == count ? 0 : 2;
}
