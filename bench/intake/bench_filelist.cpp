// Adding a library of short tagged files with Add Folder Tree: files per
// second for the list, side by side with the mediainfo command run over the
// same folder in the same run.
//
// bench_filelist [files] [threads]   (defaults: 1000 files, one thread per processor)

#include "app/LogWriter.h"
#include "intake/FileListAdder.h"
#include "intake/FileListModel.h"
#include "intake/MediaInfoLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdio>

namespace
{

class CountingLog : public LogWriter
{
public:
    QStringList main;
    void writeLog(LogChannel channel, const QString &line) override
    {
        if (channel == LogChannel::Main)
            main.append(line);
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

bool makeSeed(const QString &path, const QStringList &codec)
{
    QStringList args = {"-y",
                        "-loglevel",
                        "error",
                        "-f",
                        "lavfi",
                        "-i",
                        "sine=frequency=440:sample_rate=44100:duration=1",
                        "-ac",
                        "2"};
    args += codec;
    args.append(path);
    return run(QStringLiteral("ffmpeg"), args);
}

// Copies of the two seeds in folders of 100, each with its own tags.
bool makeLibrary(const QString &root, int count)
{
    const QString mp3 = root + QStringLiteral("/seed.mp3.tmp");
    const QString flac = root + QStringLiteral("/seed.flac.tmp");
    if (!makeSeed(mp3, {"-c:a", "libmp3lame", "-b:a", "128k", "-f", "mp3"}) ||
        !makeSeed(flac, {"-c:a", "flac", "-f", "flac"}))
        return false;
    for (int i = 0; i < count; ++i) {
        const QString folder = root + QStringLiteral("/album %1").arg(i / 100, 2, 10, QChar('0'));
        QDir().mkpath(folder);
        const bool isMp3 = i % 2 == 0;
        const QString path =
            folder +
            QStringLiteral("/%1 track.%2").arg(i, 4, 10, QChar('0')).arg(isMp3 ? "mp3" : "flac");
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
    return true;
}

double addFolderTree(const QString &root, int threads, int &rows)
{
    FileListModel model;
    CountingLog log;
    FileListAdder adder(model, &log, nullptr);
    AddSourceSettings settings;
    settings.probeTool = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    settings.tempFolder = QDir::tempPath();
    adder.setSettings(settings);
    adder.setThreads(threads);
    QElapsedTimer timer;
    timer.start();
    adder.addFolderTree(root);
    const double seconds = timer.nsecsElapsed() / 1e9;
    rows = model.count();
    return seconds;
}

double mediainfoCommand(const QString &root)
{
    QElapsedTimer timer;
    timer.start();
    if (!run(QStringLiteral("mediainfo"), {root}))
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args.at(1).toInt() : 1000;
    const int threads = args.size() > 2 ? args.at(2).toInt() : 0;
    QTextStream out(stdout);

    if (!LoadMediaInfoLibrary().isEmpty()) {
        out << "libmediainfo could not be loaded\n";
        return 1;
    }
    QTemporaryDir dir;
    if (!makeLibrary(dir.path(), count)) {
        out << "could not make the test files\n";
        return 1;
    }
    // Both readers find the files in the page cache: one warm-up pass each.
    mediainfoCommand(dir.path());
    int rows = 0;
    addFolderTree(dir.path(), threads, rows);

    const double ours = addFolderTree(dir.path(), threads, rows);
    const double oneThread = addFolderTree(dir.path(), 1, rows);
    const double theirs = mediainfoCommand(dir.path());
    const int used = threads > 0 ? threads : QThread::idealThreadCount();

    out << "files: " << count << " (half MP3, half FLAC, 1 s, tagged), rows added: " << rows
        << "\n";
    out << QString::asprintf("Add Folder Tree, %d thread(s): %8.1f files/s (%.3f s)\n", used,
                             count / ours, ours);
    out << QString::asprintf("Add Folder Tree, 1 thread:     %8.1f files/s (%.3f s)\n",
                             count / oneThread, oneThread);
    if (theirs > 0) {
        out << QString::asprintf("mediainfo command:             %8.1f files/s (%.3f s)\n",
                                 count / theirs, theirs);
        out << QString::asprintf("ratio (ours / mediainfo): %.2f with %d thread(s), %.2f with 1\n",
                                 theirs / ours, used, theirs / oneThread);
    } else {
        out << "mediainfo command: not run\n";
    }
    return rows == count ? 0 : 2;
}
