// "Merge Audio" started from the main window: the save dialog, the
// preparation and merge phases with the real tools, the merge panel, the
// command log, and Stop while merging.
#include "engine/RunJournal.h"
#include "engine/UnitEncoder.h"
#include "extras/MergeRunner.h"
#include "fixtures/MainRunFixture.h"
#include "ui/FloatingPanels.h"
#include "ui/ProgressView.h"
#include "ui/UnitMainMerge.h"

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QToolButton>

#include <cerrno>
#include <csignal>

using namespace MainRunFixture;

namespace
{
// Runs merges from the main window with real processes and compares the files, prompts, panel and
// logs they leave. openMerge opens the window in merge mode, fills the list and replaces the save
// dialog by a function that notes its start folder and returns a fixed answer; this has to happen
// before the run is started. The run then goes from preparing the sources to the merge slot, and
// tests either wait for its end or stop it midway. RunWorld holds the window and all recorded
// output, and is made anew for each test.
bool processGroupAlive(qint64 pid)
{
    // Signal 0 delivers nothing and only asks whether the group exists. The negative id addresses
    // the whole group, so children of the tool count too. Errors other than ESRCH, such as a lack
    // of permission, still mean that a process is there.
    return ::kill(-pid_t(pid), 0) == 0 || errno != ESRCH;
}

// The length of the audio a file decodes to: an MP3's length as ffprobe
// reads it counts its encoder's padding, which a decoder drops.
double decodedSeconds(const QString &path, const QString &scratch)
{
    // One fixed name, overwritten by every call thanks to -y, so only the latest decoded file
    // exists in scratch.
    const QString wav = scratch + QStringLiteral("/decoded.wav");
    const TestMedia::ToolResult r = TestMedia::Run(
        QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
                                   QStringLiteral("-y"), QStringLiteral("-i"), path, wav});
    // A failed decode gives -1, which cannot pass for the length of a real merge.
    return r.exitCode == 0 ? TestMedia::ProbeDuration(wav) : -1;
}
} // namespace

class TestMainMerge : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<RunWorld>();
        // The test object lives on across test functions, so the notes of the previous one must be
        // dropped.
        m_dialogStarts.clear();
    }
    void cleanup() { m_world.reset(); }

    void threeMp3sMergeToTheChosenFile();
    void cancelledDialogStartsNothing();
    void stopWhileMergingLeavesNoToolAndNoOutput();

private:
    RunWorld &w() { return *m_world; }
    // Reached through the window, so it is valid only after openWindow.
    MergeController *merge() { return w().form->run()->merge(); }
    // Opens the window in merge mode with the codec and the sources, the save
    // dialog answering with answer.
    void openMerge(TEncoderType codec, const QStringList &sources, const QString &answer);

    std::unique_ptr<RunWorld> m_world;
    // The start folder of every save dialog asked for; its size tells how often the dialog came
    // up.
    QStringList m_dialogStarts;
};

void TestMainMerge::openMerge(TEncoderType codec, const QStringList &sources,
                              const QString &answer)
{
    w().openWindow();
    w().chooseCodec(codec);
    w().chooseMethod(MethodMerge);
    w().addFiles(sources);
    // Makes sure that no source was turned away, as a shorter list would merge fewer parts.
    QCOMPARE(w().list().count(), sources.size());
    // answer is captured by value because the function is called long after openMerge has
    // returned.
    merge()->chooseSaveFile = [this, answer](QWidget *, const QString &start) {
        m_dialogStarts << start;
        return answer;
    };
}

void TestMainMerge::threeMp3sMergeToTheChosenFile()
{
    QStringList sources;
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        sources << w().media(QStringLiteral("part %1.mp3").arg(i));
        // The lengths asked for are 1.0, 1.5 and 2.0 seconds. As they differ, a part used twice in
        // place of another changes the total.
        QVERIFY(TestMedia::MakeWithFfmpeg(sources.last(), 1.0 + 0.5 * i));
        sum += decodedSeconds(sources.last(), w().root());
    }
    // Ends in .wav although the codec is LAME: the result is expected as album.mp3, so the codec
    // decides the extension.
    const QString chosen = w().output(QStringLiteral("album.wav"));
    openMerge(etLAME, sources, chosen);
    // Both spies are attached before the start, or early signals would be missed, and after
    // openMerge, which creates the runner's window.
    QSignalSpy shown(&merge()->runner(), &MergeRunner::mergeStarted);
    QSignalSpy progress(&merge()->runner(), &MergeRunner::progressChanged);

    QVERIFY2(w().startAndWait(), qPrintable(w().report()));
    QCOMPARE(m_dialogStarts, QStringList{w().outputDir()});
    const QString output = w().output(QStringLiteral("album.mp3"));
    // A single file in the folder also shows that the encoder's intermediate file is gone.
    QCOMPARE(QDir(w().outputDir()).entryList(QDir::Files), QStringList{"album.mp3"});
    const double held = decodedSeconds(output, w().root());
    // The tolerance of 0.05 seconds is far below the shortest part of about one second, so a lost
    // part cannot slip through.
    QVERIFY2(qAbs(held - sum) < 0.05, qPrintable(QString::number(held)));
    QVERIFY2(w().mainLogHas(Title + " could locate all the output files"),
             qPrintable(w().report()));

    // The merge panel showed the merge slot's progress up to 100 % and is gone.
    QCOMPARE(shown.count(), 1);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toInt(), 100);
    FloatingPanel *panel = w().form->floatingPanels()->MergePanel;
    QCOMPARE(panel->Bar->value(), 100);
    QVERIFY(!panel->isVisible());
    QCOMPARE(w().form->windowTitle(), Title);

    // The command log: the preparation, then the merge slot's commands.
    const QStringList &command = w().log.command;
    // indexOf gives -1 when the line is missing, and 0 would mean that no preparation came before
    // it; both fail the check.
    const int merging = int(command.indexOf(QStringLiteral("Merging commands: ")));
    QVERIFY2(merging > 0, qPrintable(command.join(QLatin1Char('\n'))));
    // One conversion to WAV for each of the three sources, counted only in the lines before the
    // merge.
    QCOMPARE(command.mid(0, merging).filter(QStringLiteral(" -f wav ")).size(), 3);
    // value() returns an empty string past the end of the list, so a missing command fails the
    // check instead of ending the program.
    QVERIFY(command.value(merging + 1).startsWith(QStringLiteral("   -y -f concat -safe 0 -i ")));
    QVERIFY(command.value(merging + 2).startsWith(QStringLiteral("  ")));
    // The encoder writes a GUID-named file beside the chosen one.
    const QString written = command.value(merging + 2).section(QLatin1Char('"'), -2, -2);
    QCOMPARE(QFileInfo(written).path(), w().outputDir());
    QVERIFY2(IsIntermediateOutputName(QFileInfo(written).fileName()), qPrintable(written));
}

void TestMainMerge::cancelledDialogStartsNothing()
{
    const QString source = w().media(QStringLiteral("a.wav"));
    QVERIFY(TestMedia::MakeWav(source, 1.0));
    // An empty answer stands for a dialog closed without a choice.
    openMerge(etLAME, {source}, QString());
    // Clicked directly, as there is no run to wait for; the replaced dialog answers within the
    // click.
    QTest::mouseClick(w().form->bottom()->StartBtn, Qt::LeftButton);
    QCOMPARE(m_dialogStarts.size(), 1);
    QVERIFY(!w().form->run()->isConverting());
    QVERIFY2(w().prompt.calls.isEmpty(), qPrintable(w().report()));
    QVERIFY(w().log.command.isEmpty());
}

void TestMainMerge::stopWhileMergingLeavesNoToolAndNoOutput()
{
    // A LAME that writes part of its output and then takes its time.
    QTemporaryDir bin;
    QFile lame(bin.filePath(QStringLiteral("lame")));
    QVERIFY(lame.open(QIODevice::WriteOnly));
    // The loop leaves the last argument, the output path, in out. The sleep runs as a child of the
    // shell, so stopping must end the whole process group and not the shell alone.
    lame.write("#!/bin/sh\nfor a; do out=\"$a\"; done\necho partial > \"$out\"\n"
               "sleep 30 & wait\n");
    lame.close();
    QVERIFY(lame.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // Put in front of the old PATH, so this lame is found first while ffmpeg is still found in its
    // usual place.
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    // Restores PATH on every way out, including a failed check. Being declared after bin, it runs
    // before that folder is deleted.
    const auto restore = qScopeGuard([path] { qputenv("PATH", path); });

    QStringList sources;
    for (int i = 0; i < 2; ++i) {
        sources << w().media(QStringLiteral("s%1.wav").arg(i));
        QVERIFY(TestMedia::MakeWav(sources.last(), 1.0));
    }
    const QString output = w().output(QStringLiteral("joined.mp3"));
    openMerge(etLAME, sources, output);
    QTest::mouseClick(w().form->bottom()->StartBtn, Qt::LeftButton);
    RunScheduler &scheduler = w().form->run()->scheduler();
    TEncoder *slot = scheduler.mergeSlot();
    // The encoder writes under a GUID name; the chosen name stays free.
    const auto intermediates = [&] {
        QStringList found;
        for (const QString &name : QDir(w().outputDir()).entryList(QDir::Files)) {
            if (IsIntermediateOutputName(name))
                found << w().output(name);
        }
        return found;
    };
    // Waits for the exact moment to stop: the merge phase, its second command (index 1, the
    // encoder after the joining), a partial file on disk and a live process. Stopping earlier
    // would leave nothing to clean up.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return scheduler.state() == RunScheduler::RunState::Merging &&
                            slot->CurrentIndex() == 1 && !intermediates().isEmpty() &&
                            slot->ProcessHandle() != 0;
                 },
                 30000),
             qPrintable(w().report()));
    QVERIFY(w().form->floatingPanels()->MergePanel->isVisible());
    // Noted before Stop is pressed, as the slot need not know the process afterwards.
    const qint64 pid = slot->ProcessHandle();
    const QString partial = intermediates().value(0);
    QVERIFY(!QFileInfo::exists(output));

    QTest::mouseClick(w().form->progressView()->StopBtn, Qt::LeftButton);
    QCOMPARE(w().prompt.calls.last(), QStringLiteral("ask|Stop|Stop encoding?"));
    // The run counts as ended at once, even though the tool and its file may take a little longer
    // to go.
    QVERIFY(!w().form->run()->isConverting());
    // Five seconds is well short of the script's sleep of 30, so the group can be gone only
    // because it was ended.
    QVERIFY(QTest::qWaitFor([pid] { return !processGroupAlive(pid); }, 5000));
    QVERIFY(!merge()->runner().timerActive());
    QVERIFY(!w().form->floatingPanels()->MergePanel->isVisible());
    // The half-written output goes once the tool has ended.
    QVERIFY(QTest::qWaitFor([&] { return !QFileInfo::exists(partial); }, 5000));
    QVERIFY(w().log.deletion.contains(QStringLiteral("Deleted: ") + partial));
    QVERIFY(!QFileInfo::exists(output));
    // A stopped merge must not be reported like a finished one.
    QVERIFY(!w().mainLogHas(Title + " could locate all the output files"));
}

QTEST_MAIN(TestMainMerge)
#include "tst_mainmerge.moc"
