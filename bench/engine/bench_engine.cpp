// Runs a few hundred trivial stages through the scheduler and the worker
// slots, across 2 and 16 slots, and prints the GUI thread's CPU time per stage
// and per output line. The tools are /bin/true (no output) and a small script
// that redraws an ffmpeg-style progress line many times. Not a test: nothing
// is asserted; later work compares the numbers.
//
//   bench_engine [stages] [lines-per-stage]
#include "app/LogWriter.h"
#include "common/CommandLine.h"
#include "engine/RunScheduler.h"
#include "engine/UnitEncoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <time.h>

namespace {

class NullLog : public LogWriter
{
public:
    void writeLog(LogChannel, const QString &) override {}
    void addOutputLine(const QString &) override {}
};

class BenchBuilder : public JobBuilder
{
public:
    int entries = 0;
    QString tool;
    QString arguments;
    int entryCount() const override { return entries; }
    void buildJob(int entryIndex, int, TEncoder &slot, RunData &run) override
    {
        EncoderStage stage;
        stage.executable = tool;
        stage.arguments = arguments;
        stage.kind = etFFMpeg;
        stage.duration = QStringLiteral("100");
        stage.label = QStringLiteral("Decoding");
        stage.fileIndex = QString::number(entryIndex);
        stage.displayName = QStringLiteral("entry %1").arg(entryIndex);
        slot.AddStage(stage);
        run.totalDuration += 100;
    }
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

struct Measure {
    double wallMs = 0;
    double cpuMs = 0;
};

Measure runOnce(const QString &folder, int slots, int stages, const QString &tool,
                const QString &arguments)
{
    NullLog log;
    RunScheduler scheduler(nullptr, &log);
    scheduler.setTimerIntervals(20, 1000);
    BenchBuilder builder;
    builder.entries = stages;
    builder.tool = tool;
    builder.arguments = arguments;
    RunSettings settings;
    settings.processIndex = slots - 1;
    settings.cpuCount = 64;
    settings.tempFolder = QDir(folder).filePath(QStringLiteral("temp"));
    settings.outputFolder = QDir(folder).filePath(QStringLiteral("out"));
    settings.programFolder = folder;
    settings.playSound = false;
    settings.doNotKeepLogs = true;

    QEventLoop loop;
    QObject::connect(&scheduler, &RunScheduler::runStateChanged, &loop,
                     [&loop](RunScheduler::RunState state) {
                         if (state == RunScheduler::RunState::Idle)
                             loop.quit();
                     });
    QElapsedTimer wall;
    wall.start();
    const double cpuStart = threadCpuMs();
    if (!scheduler.Start(settings, builder))
        return {};
    loop.exec();
    return {double(wall.elapsed()), threadCpuMs() - cpuStart};
}

QString writeChattyTool(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("chatty.sh"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n"
               "i=0\n"
               "while [ $i -lt \"$1\" ]; do\n"
               "  printf 'size=  %dkB time=00:00:%02d.00 bitrate= 128.0kbits/s speed=50x\\r' $i $((i % 60))\n"
               "  i=$((i + 1))\n"
               "done\n"
               "echo\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int stages = argc > 1 ? qMax(1, atoi(argv[1])) : 300;
    const int lines = argc > 2 ? qMax(1, atoi(argv[2])) : 200;
    QTemporaryDir dir;
    const QString chatty = writeChattyTool(dir.path());
    const QString lineArgs = QStringLiteral("\" \" ") + QuoteArg(QString::number(lines));

    std::printf("engine bench: %d stages per run, %d progress lines per chatty stage\n", stages,
                lines);
    std::printf("%-6s %-7s %10s %12s %14s %13s\n", "slots", "tool", "wall ms", "gui cpu ms",
                "cpu/stage us", "cpu/line us");
    for (int slots : {2, 16}) {
        const Measure quiet = runOnce(dir.path(), slots, stages, QStringLiteral("/bin/true"),
                                      QStringLiteral(" "));
        const Measure busy = runOnce(dir.path(), slots, stages, chatty, lineArgs);
        const double perStage = quiet.cpuMs * 1000.0 / stages;
        const double perLine = (busy.cpuMs - quiet.cpuMs) * 1000.0 / (double(stages) * lines);
        std::printf("%-6d %-7s %10.0f %12.1f %14.1f %13s\n", slots, "true", quiet.wallMs,
                    quiet.cpuMs, perStage, "-");
        std::printf("%-6d %-7s %10.0f %12.1f %14.1f %13.2f\n", slots, "chatty", busy.wallMs,
                    busy.cpuMs, busy.cpuMs * 1000.0 / stages, perLine);
    }
    return 0;
}
