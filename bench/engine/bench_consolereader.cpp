// The console reader and the captured output on large tool output, printed as
// milliseconds per megabyte. Not a test: nothing is asserted.
//
//   bench_consolereader [megabytes]
//
// - one line without a line feed, in chunks of 64 B, 1 KiB and 64 KiB (the
//   cost per chunk should follow the chunk, not the line);
// - the same line redrawn with carriage returns (each chunk changes the kept
//   line, so it is turned into text again);
// - short lines, captured in memory and spooled to a file.
#include "engine/ConsoleReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

double feed(const QByteArray &chunk, qint64 total, CapturedOutput *output)
{
    ConsoleReader reader;
    QElapsedTimer timer;
    timer.start();
    for (qint64 fed = 0; fed < total; fed += chunk.size()) {
        for (const HandedLine &line : reader.feed(chunk))
            output->add(line);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char *what, double ms, qint64 total, const CapturedOutput &output)
{
    std::printf("%-44s %8.1f ms/MB  (%lld lines in memory)\n", what,
                ms / (double(total) / (1024 * 1024)), qlonglong(output.linesInMemory()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50;
    const qint64 total = megabytes * 1024 * 1024;

    for (int size : {64, 1024, 64 * 1024}) {
        CapturedOutput output;
        const double ms = feed(QByteArray(size, 'x'), total, &output);
        report(qPrintable(QStringLiteral("no line feed, %1-byte chunks").arg(size)), ms, total,
               output);
    }
    {
        CapturedOutput output;
        QByteArray chunk = QByteArray(1000, 'y');
        chunk.prepend('\r');
        const double ms = feed(chunk, total, &output);
        report("redrawn line, 1001-byte chunks", ms, total, output);
    }
    QByteArray lines;
    for (int i = 0; lines.size() < 64 * 1024; ++i)
        lines += "frame " + QByteArray::number(i) + " q=28.0 size=  1024kB\n";
    {
        CapturedOutput output;
        report("short lines in memory", feed(lines, total, &output), total, output);
    }
    QTemporaryDir dir;
    {
        CapturedOutput output;
        output.setSpoolFile(dir.filePath(QStringLiteral("spool.txt")));
        report("short lines spooled", feed(lines, total, &output), total, output);
    }
    return 0;
}
