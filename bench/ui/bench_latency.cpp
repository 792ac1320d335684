// How long the window's thread goes without serving its event loop: a 1 ms
// timer on the GUI thread records the longest gap between its ticks while
// the main window (offscreen, as the program creates it, over the build tree
// as its program folder) does large work:
//   1. adding N short tagged MP3 files with "Add Files";
//   2. "Start" on those N files (LAME), until the first tool runs, then "Stop";
//   3. a run of 48 short WAV files to MP3 with 16 processes, to its end.
// A window that repaints throughout keeps every gap well under 50 ms. The
// figures are printed; nothing is asserted.
//
//   bench_latency [files] [program-dir]   (defaults: 10000, the folder above
//                                          this program's folder)
//
// With BENCH_LATENCY_GAPS set, every gap over 40 ms is printed to stderr as
// "GAP <start> <ms>", its start in seconds of CLOCK_MONOTONIC: a profile
// recorded with `perf record -k CLOCK_MONOTONIC` then shows what the thread
// did during each gap.

#include "app/AppFolders.h"
#include "app/GeneralSettings.h"
#include "builders/CodecList.h"
#include "engine/RunScheduler.h"
#include "engine/UnitEncoder.h"
#include "fixtures/MainWindowFixture.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"
#include "intake/FileListAdder.h"
#include "intake/FileListModel.h"
#include "ui/BottomControls.h"
#include "ui/FileListBinding.h"
#include "ui/MainMenus.h"
#include "ui/ProgressView.h"
#include "ui/UnitFilters.h"
#include "ui/UnitMain.h"
#include "ui/UnitMainRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <time.h>

namespace
{

const QString Title = QStringLiteral("SonicMill");

// Ticks of a 1 ms timer; the longest gap between two ticks and how many gaps
// were longer than 50 ms.
class LatencyProbe : public QObject
{
public:
    LatencyProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    void start()
    {
        m_longestNs = 0;
        m_over50 = 0;
        m_worst.clear();
        m_ticks = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop()
    {
        tick();
        m_timer.stop();
    }

    double longestMs() const { return m_longestNs / 1e6; }
    int over50() const { return m_over50; }
    qint64 ticks() const { return m_ticks; }
    double elapsedS() const { return m_clock.nsecsElapsed() / 1e9; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 gap = now - m_last;
        m_last = now;
        ++m_ticks;
        m_longestNs = qMax(m_longestNs, gap);
        if (gap > 40'000'000 && qEnvironmentVariableIsSet("BENCH_LATENCY_GAPS")) {
            timespec ts;
            clock_gettime(CLOCK_MONOTONIC, &ts);
            std::fprintf(stderr, "GAP %.6f %.1f\n", ts.tv_sec + ts.tv_nsec / 1e9 - gap / 1e9,
                         gap / 1e6);
        }
        if (gap > 50'000'000) {
            ++m_over50;
            // The three longest gaps, with where in the phase they began.
            m_worst.append({gap, now - gap});
            std::sort(m_worst.begin(), m_worst.end(),
                      [](const Gap &a, const Gap &b) { return a.length > b.length; });
            if (m_worst.size() > 3)
                m_worst.removeLast();
        }
    }

public:
    // "at 1.23 s (340 ms), ..." for the longest gaps over 50 ms.
    QString worstGaps() const
    {
        QStringList parts;
        for (const Gap &gap : m_worst)
            parts << QString::asprintf("%.0f ms at %.2f s", gap.length / 1e6, gap.start / 1e9);
        return parts.join(QStringLiteral(", "));
    }

private:
    struct Gap {
        qint64 length;
        qint64 start;
    };
    QList<Gap> m_worst;

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestNs = 0;
    int m_over50 = 0;
    qint64 m_ticks = 0;
};

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void report(const QString &phase, const LatencyProbe &probe, const QString &note)
{
    out() << QString::asprintf("| %-44s | %8.2f | %9.1f | %6d | %s | %s |", qPrintable(phase),
                               probe.elapsedS(), probe.longestMs(), probe.over50(),
                               qPrintable(note), qPrintable(probe.worstGaps()))
          << Qt::endl;
}

// Waits with the event loop running until done() holds or the time is up.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

bool copyMany(const QString &seed, const QString &folder, int count, QStringList *files)
{
    QDir().mkpath(folder);
    for (int i = 1; i <= count; ++i) {
        const QString path = folder + QString::asprintf("/song%05d.mp3", i);
        if (!QFile::copy(seed, path))
            return false;
        files->append(path);
    }
    return true;
}

QList<qint64> runningTools(TMainForm &form)
{
    QList<qint64> pids;
    RunScheduler &scheduler = form.run()->scheduler();
    for (int n = 1; n <= RunScheduler::SlotCount; ++n) {
        if (const qint64 pid = scheduler.slot(n)->ProcessHandle())
            pids << pid;
    }
    return pids;
}

// The offscreen platform's notes on window calls it ignores are noise here.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietHandler);
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toUtf8());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args.at(1).toInt() : 10000;
    const QString programDir =
        args.size() > 2 ? QDir(args.at(2)).absolutePath()
                        : QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..");
    if (count <= 0 || !QFile::exists(programDir + "/labelwright")) {
        std::fprintf(stderr, "usage: bench_latency [files] [program-dir with the companion tools]\n");
        return 2;
    }

    QTemporaryDir root;
    MainWindowFixture::isolateEnvironment(root.path());
    SetApplicationTitle(Title);
    const QString media = root.path() + "/media";
    const QString output = root.path() + "/out";

    std::fprintf(stderr, "making %d MP3 files and 48 WAV files...\n", count);
    const QString seedWav = root.path() + "/seed.wav";
    const QString seed = root.path() + "/seed.mp3";
    QStringList mp3s;
    if (!TestMedia::MakeWav(seedWav, 1) ||
        !TestMedia::MakeWithFfmpeg(seed, 1,
                                   {"-metadata", "title=Title", "-metadata", "artist=Artist"}) ||
        !copyMany(seed, media + "/mp3", count, &mp3s)) {
        std::fprintf(stderr, "cannot make the media\n");
        return 1;
    }
    QStringList wavs;
    for (int i = 0; i < 48; ++i) {
        wavs << media + QString::asprintf("/wav/part%02d.wav", i);
        QDir().mkpath(media + "/wav");
        if (!TestMedia::MakeWav(wavs.last(), 2))
            return 1;
    }

    RecordingPrompt prompt;
    RecordingDesktopActions desktop;
    RecordingPowerActions power;
    RecordingLog log;
    GeneralSettings general;
    general.folderStructure = false;
    general.playSoundWhenDone = false;
    general.checkUpdates = false;
    general.processIndex = RunScheduler::SlotCount - 1;

    MainFormContext c;
    c.branding.name = Title;
    c.folders = AppFolders::forTitle(Title, programDir);
    c.toolSearchPath = qEnvironmentVariable("PATH");
    c.prompt = &prompt;
    c.desktop = &desktop;
    c.power = &power;
    c.log = &log;
    c.general = &general;
    c.endApplication = [] {};
    c.chooseFolder = [](QWidget *, const QString &) { return QString(); };

    auto form = std::make_unique<TMainForm>(c);
    auto *filters = new TFiltersForm(form->effects(), c.folders.settingsFile(), form.get());
    form->setFiltersForm(filters);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return 1;
    BottomControls *bottom = form->bottom();
    bottom->SameAsSourceBtn->setChecked(false);
    bottom->ModeSelectionList->setCurrentIndex(CodecsPage);
    bottom->AudioCodecList->setCurrentIndex(CodecIndexForKind(etLAME));
    FileListModel &list = form->fileList()->model();
    FileListAdder &adder = form->fileList()->adder();

    LatencyProbe probe;
    out() << "| Phase | Seconds | Longest gap ms | Gaps > 50 ms | | Longest gaps |" << Qt::endl;
    out() << "|---|---|---|---|---|---|" << Qt::endl;

    probe.start();
    QTest::qWait(1000);
    probe.stop();
    report("idle window", probe, QString());

    // 1. Adding.
    form->fileList()->chooseFiles = [&mp3s](QWidget *, const QString &) { return mp3s; };
    bool addingEnded = false;
    QObject::connect(&adder, &FileListAdder::addingFinished, [&addingEnded] { addingEnded = true; });
    probe.start();
    QTimer::singleShot(0, form.get(), [&] { form->menus()->AddFiles1->trigger(); });
    waitFor([&] { return addingEnded && !adder.isAdding(); }, 3600 * 1000);
    probe.stop();
    report(QStringLiteral("adding %1 MP3 files (Add Files)").arg(count), probe,
           QStringLiteral("%1 entries").arg(list.count()));

    // 2. Start over the large list, until a tool runs; then Stop.
    bottom->DirectoryEdit->setText(output + "/large");
    probe.start();
    QTimer::singleShot(0, form.get(), [bottom] { bottom->StartBtn->click(); });
    const bool toolRan = waitFor([&] { return !runningTools(*form).isEmpty(); }, 3600 * 1000);
    const double untilTool = probe.elapsedS();
    prompt.answerYes = true;
    QTimer::singleShot(0, form.get(), [&] { form->progressView()->StopBtn->click(); });
    waitFor([&] { return !form->run()->isConverting(); }, 600 * 1000);
    probe.stop();
    report(QStringLiteral("Start on %1 files until a tool runs, Stop").arg(count), probe,
           toolRan ? QString::asprintf("first tool after %.2f s", untilTool)
                   : QStringLiteral("no tool ran"));

    // 3. A 16-process run of short conversions.
    prompt.answerYes = true;
    form->fileList()->RemoveAllBtnClick();
    form->fileList()->chooseFiles = [&wavs](QWidget *, const QString &) { return wavs; };
    addingEnded = false;
    form->menus()->AddFiles1->trigger();
    waitFor([&] { return addingEnded && !adder.isAdding(); }, 600 * 1000);
    bottom->DirectoryEdit->setText(output + "/run");
    int mostAtOnce = 0;
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, [&] {
        mostAtOnce = qMax(mostAtOnce, int(runningTools(*form).size()));
    });
    counter.start(10);
    probe.start();
    QTimer::singleShot(0, form.get(), [bottom] { bottom->StartBtn->click(); });
    QTest::qWait(10);
    waitFor([&] { return !form->run()->isConverting(); }, 3600 * 1000);
    probe.stop();
    counter.stop();
    const int made = QDir(output + "/run").entryList({"*.mp3"}, QDir::Files).size();
    report(QStringLiteral("run of %1 WAV x 2 s to MP3, 16 processes").arg(wavs.size()), probe,
           QStringLiteral("%1 outputs, up to %2 tools at once").arg(made).arg(mostAtOnce));
    return 0;
}
