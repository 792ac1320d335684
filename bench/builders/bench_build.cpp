// Builds the jobs of a large "Encode Audio" run to MP3 (LAME, the default
// settings, tags copied by the tag tool) and prints the time per job. The
// sources are copies of one short MP3 the bench makes with ffmpeg; each entry
// is what adding the file gives. A second pass clears the entries' source
// facts, so every job reads its source again (the cost they save). Not a
// test: nothing is asserted.
//
//   bench_build [jobs=10000] [jobs-without-facts=500] [--write]
//
// Without --write the run is a dry run (no output folders); the tag files and
// rename lists are written either way.
#include "app/LogWriter.h"
#include "app/ToolTable.h"
#include "builders/FileJobBuilder.h"
#include "engine/UnitEncoder.h"
#include "intake/FileListSource.h"
#include "intake/MediaInfoLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace
{

class NullLog : public LogWriter
{
public:
    void writeLog(LogChannel, const QString &) override {}
    void addOutputLine(const QString &) override {}
};

double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool makeMp3(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:duration=1"), QStringLiteral("-ac"),
                  QStringLiteral("2"), QStringLiteral("-metadata"), QStringLiteral("title=Tone"),
                  QStringLiteral("-metadata"), QStringLiteral("artist=Bench"), path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// Builds one job per entry, dealt over two slots as a run deals them.
void buildAll(const FileJobSettings &settings, const QVector<FileListEntry> &entries,
              const char *what)
{
    NullLog log;
    FileJobBuilder builder(settings, entries, &log);
    TEncoder slots[2];
    RunData run;
    QElapsedTimer timer;
    const double cpuBefore = cpuMs();
    timer.start();
    for (int i = 0; i < entries.size(); ++i)
        builder.buildJob(i, i % 2 + 1, slots[i % 2], run);
    const double wall = double(timer.nsecsElapsed()) / 1e6;
    const double cpu = cpuMs() - cpuBefore;
    const int n = int(entries.size());
    std::printf("%-34s %6d jobs  %9.1f ms  %7.3f ms/job wall  %7.3f ms/job CPU  "
                "(%d stages, peak RSS %ld MB)\n",
                what, n, wall, wall / n, cpu / n, slots[0].CommandCount() + slots[1].CommandCount(),
                peakRssKb() / 1024);
}

// A copy without QFile::copy's sync to disk (the setup is not measured).
bool copyPlainly(const QByteArray &bytes, const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool write = args.contains(QStringLiteral("--write"));
    QStringList numbers = args;
    numbers.removeAll(QStringLiteral("--write"));
    const int jobs = numbers.size() > 0 ? numbers.at(0).toInt() : 10000;
    const int probed = numbers.size() > 1 ? numbers.at(1).toInt() : 500;

    if (!LoadMediaInfoLibrary().isEmpty()) {
        std::fprintf(stderr, "libmediainfo cannot be loaded\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString sources = dir.filePath(QStringLiteral("src"));
    QDir().mkpath(sources);
    const QString first = sources + QStringLiteral("/tone00000.mp3");
    if (!makeMp3(first)) {
        std::fprintf(stderr, "ffmpeg could not make the source\n");
        return 1;
    }

    // The entry adding gives, once; every other source is a copy with the same entry.
    AddSourceSettings add;
    add.tempFolder = dir.filePath(QStringLiteral("probe"));
    add.probeTool = QStringLiteral("ffprobe");
    NullLog addLog;
    const CompletedSource added = AddSource(first, add, &addLog);
    if (added.items.size() != 1) {
        std::fprintf(stderr, "the source was not added: %s\n", qPrintable(added.leftOutReason));
        return 1;
    }
    const FileListEntry model = added.items.first().Entry;
    QFile firstFile(first);
    if (!firstFile.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = firstFile.readAll();
    const int count = qMax(jobs, probed);
    QVector<FileListEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        FileListEntry entry = model;
        entry.SourceFile = sources + QStringLiteral("/tone%1.mp3").arg(i, 5, 10, QLatin1Char('0'));
        if (i > 0 && !copyPlainly(bytes, entry.SourceFile)) {
            std::fprintf(stderr, "cannot copy the source\n");
            return 1;
        }
        entries.append(entry);
    }

    const QString programDir = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    GeneralSettings general;
    general.tempFolder = dir.filePath(QStringLiteral("temp"));
    QDir().mkpath(general.tempFolder);
    FileJobSettings settings = FileJobSettings::from(
        general, dir.filePath(QStringLiteral("out")), false, etLAME, RunMethod::EncodeAudio,
        CodecSettings(), CustomOptions(), EffectsSettings(), NamingTagWindow(),
        ToolTable::resolve(QDir::cleanPath(programDir), qEnvironmentVariable("PATH")));
    settings.writesNothing = !write;

    std::printf("building jobs to MP3 (%s)\n", write ? "output folders made" : "dry run");
    buildAll(settings, entries.mid(0, jobs), "facts kept from adding");
    QVector<FileListEntry> unknown = entries.mid(0, probed);
    for (FileListEntry &entry : unknown)
        entry.Facts = SourceFacts();
    QDir(general.tempFolder).removeRecursively();
    QDir().mkpath(general.tempFolder);
    buildAll(settings, unknown, "facts read again per job");
    return 0;
}
