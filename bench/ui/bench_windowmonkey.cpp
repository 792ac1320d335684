// The window monkey, long: thousands of random steps of the main window's
// real commands (tests/fixtures/WindowMonkey.h), on the seeds given.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_windowmonkey [first seed] [seeds] [steps]
//
// or SONICMILL_MONKEY_SEED, SONICMILL_MONKEY_SEEDS, SONICMILL_MONKEY_STEPS.
// Defaults: seed 1, 1 seed, 3000 steps. A failure prints its seed and step
// (and the last steps); a crash prints them from the signal handler. Replay
// with the same seed as the first seed and 1 seed.
#include "fixtures/WindowMonkey.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace
{
quint32 setting(const QStringList &args, int index, const char *variable, quint32 fallback)
{
    bool ok = false;
    quint32 value = args.value(index).toUInt(&ok);
    if (ok)
        return value;
    value = qEnvironmentVariable(variable).toUInt(&ok);
    return ok ? value : fallback;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const quint32 first = setting(args, 1, "SONICMILL_MONKEY_SEED", 1);
    const quint32 seeds = setting(args, 2, "SONICMILL_MONKEY_SEEDS", 1);
    const int steps = int(setting(args, 3, "SONICMILL_MONKEY_STEPS", 3000));

    WindowMonkey::InstallCrashNote();
    WindowMonkey::Fixtures fixtures;
    if (!fixtures.make()) {
        std::fprintf(stderr, "window monkey: the fixture files could not be made\n");
        return 2;
    }
    int failures = 0;
    QElapsedTimer timer;
    timer.start();
    for (quint32 seed = first; seed < first + seeds; ++seed) {
        std::fprintf(stderr, "window monkey: seed %u, %d steps\n", seed, steps);
        WindowMonkey::Monkey monkey(fixtures, seed);
        const QString fault = monkey.run(steps);
        std::fprintf(stderr, "window monkey: seed %u: %s\n", seed, qPrintable(monkey.summary()));
        if (!fault.isEmpty()) {
            ++failures;
            std::fprintf(stderr, "window monkey: FAILED at %s\n", qPrintable(fault));
        }
    }
    std::printf("window monkey: %u seeds from %u, %d steps each, %d failed, %.1f s\n", seeds,
                first, steps, failures, double(timer.elapsed()) / 1000.0);
    return failures == 0 ? 0 : 1;
}
