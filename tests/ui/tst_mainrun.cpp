// Conversion runs started from the main window with "Start" and ended by
// themselves or with "Stop": the real tools on audio the test makes, the
// progress view while the run goes, and the window afterwards.
#include "app/CompressionReport.h"
#include "common/IniFile.h"
#include "engine/ProgressListModel.h"
#include "engine/UnitEncoder.h"
#include "fixtures/BuilderFixtures.h"
#include "fixtures/MainRunFixture.h"
#include "ui/FloatingPanels.h"
#include "ui/ProgressView.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <cerrno>
#include <csignal>

using namespace MainRunFixture;

namespace
{
bool near(double actual, double expected, double tolerance = 0.05)
{
    return qAbs(actual - expected) <= tolerance;
}

QString durationText(const QString &path)
{
    return QString::number(TestMedia::ProbeDuration(path));
}

// The value of an item of a file's APEv2 tag: each item is its value's
// length and flags (32 bits each, little-endian), its key ending in a zero
// byte, and the value.
QByteArray apeItem(const QString &path, const QByteArray &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    if (!data.contains("APETAGEX"))
        return {};
    const int at = data.indexOf(QByteArray(key).append('\0'));
    if (at < 8)
        return {};
    const auto *size = reinterpret_cast<const uchar *>(data.constData() + at - 8);
    const int length = size[0] | size[1] << 8 | size[2] << 16 | size[3] << 24;
    return data.mid(at + key.size() + 1, length);
}

// True while any process of the group led by pid is alive.
bool processGroupAlive(qint64 pid)
{
    return ::kill(-pid_t(pid), 0) == 0 || errno != ESRCH;
}
} // namespace

class TestMainRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void wavMp3AndFlacToWav();
    void trimming_data();
    void trimming();
    void copyAudioKeepsTheMp3Packets();
    void chosenStreamOfTwoIsConverted();
    void failedOutputIsReportedNotVerified();
    void unsavedEffectsWindowValuesApply();
    void skippedExistingOutputGivesNoCommands();
    void replayGainOnMp3LeavesItsTags();
    void endOfRunFollowsSettings_data();
    void endOfRunFollowsSettings();
    void stopAsksAndLeavesNoProcess();
    void secondStartWhileStartingIsIgnored();
    void escapeWhileBuildingCancelsTheRun();
    void stopAnsweredAfterTheRunEndedStopsNothing();
    void closingDuringARunLeavesNoProcess();
    void handedOverDuringARunIsAddedAtItsEnd();

private:
    RunWorld &w() { return *m_world; }
    ProgressView *view() { return w().form->progressView(); }
    template <class T> T *child(const char *name)
    {
        T *widget = w().form->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    void clickRow(int row);
    // Every row of the progress list ended well ("Done " + label, image 2).
    void verifyRowsDone();
    // Starts LAME encodes of six 3-second files and waits until tools run.
    void startLongRun();
    // The process ids of the tools the slots run now.
    QList<qint64> runningTools();

    std::unique_ptr<RunWorld> m_world;
};

void TestMainRun::init()
{
    m_world = std::make_unique<RunWorld>();
}

void TestMainRun::cleanup()
{
    m_world.reset();
}

void TestMainRun::clickRow(int row)
{
    QTreeWidget *list = w().form->converter()->FileList;
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void TestMainRun::verifyRowsDone()
{
    QTreeWidget *rows = view()->ProgressList;
    QVERIFY(rows->topLevelItemCount() > 0);
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = rows->topLevelItem(i);
        QVERIFY2(row->text(1).startsWith(QLatin1String("Done ")),
                 qPrintable(row->text(0) + QLatin1String(": ") + row->text(1)));
        QCOMPARE(row->data(0, ProgressListModel::StateImageRole).toInt(),
                 int(ProgressListModel::ImageDone));
    }
}

void TestMainRun::wavMp3AndFlacToWav()
{
    const QString wav = w().media("one.wav");
    const QString mp3 = w().media("two \"quoted\".mp3");
    const QString flac = w().media("three's.flac");
    QVERIFY(TestMedia::MakeWav(wav, 2));
    QVERIFY(TestMedia::MakeWithFfmpeg(mp3, 3, {"-c:a", "libmp3lame"}));
    QVERIFY(TestMedia::MakeWithFfmpeg(flac, 1));
    w().openWindow();
    w().chooseCodec(etWAV);
    w().addFiles({wav, mp3, flac});
    QCOMPARE(w().list().count(), 3);

    // What the window shows while the jobs are built and while they run.
    QStringList building;
    QStringList running;
    RunScheduler &scheduler = w().form->run()->scheduler();
    connect(&scheduler, &RunScheduler::buildingProgress, this, [&] {
        const FloatingPanel *panel = w().form->floatingPanels()->CreateCMDPanel;
        building << QStringLiteral("%1 %2 %3/%4")
                        .arg(w().form->isEnabled())
                        .arg(panel->isVisible())
                        .arg(panel->Bar->value())
                        .arg(panel->Bar->maximum());
    });
    connect(&scheduler, &RunScheduler::runViewEntered, this, [&] {
        running << QStringLiteral("enabled=%1").arg(w().form->isEnabled())
                << QStringLiteral("front=%1")
                       .arg(child<QStackedWidget>("ViewStack")->currentWidget()->objectName())
                << QStringLiteral("start=%1 stop=%2")
                       .arg(w().form->bottom()->StartBtn->isEnabled())
                       .arg(view()->StopBtn->isEnabled())
                << QStringLiteral("folder=%1 same=%2")
                       .arg(w().form->bottom()->DirectoryEdit->isEnabled())
                       .arg(w().form->bottom()->SameAsSourceBtn->isEnabled())
                << QStringLiteral("menu=%1 drops=%2")
                       .arg(w().form->menus()->AddFiles1->isEnabled())
                       .arg(w().form->acceptDrops());
    });
    QSignalSpy captions(w().form.get(), &QWidget::windowTitleChanged);

    QVERIFY2(w().startAndWait(), qPrintable(w().report()));
    QCOMPARE(building, (QStringList{"0 1 0/3", "0 1 1/3", "0 1 2/3"}));
    QCOMPARE(running, (QStringList{"enabled=1", "front=ProgressPanel", "start=0 stop=1",
                                   "folder=0 same=0", "menu=0 drops=0"}));
    QVERIFY2(w().mainLogHas(Title + " could locate all the output files"),
             qPrintable(w().report()));

    const QString out1 = w().output("one.wav");
    const QString out2 = w().output("two \"quoted\".wav");
    const QString out3 = w().output("three's.wav");
    for (const QString &out : {out1, out2, out3})
        QCOMPARE(TestMedia::ProbeCodec(out), QStringLiteral("pcm_s16le"));
    QVERIFY2(near(TestMedia::ProbeDuration(out1), 2.0), qPrintable(durationText(out1)));
    QVERIFY2(near(TestMedia::ProbeDuration(out2), 3.0, 0.1), qPrintable(durationText(out2)));
    QVERIFY2(near(TestMedia::ProbeDuration(out3), 1.0), qPrintable(durationText(out3)));
    QCOMPARE(QDir(w().outputDir()).entryList(QDir::Files).size(), 3);

    // The progress view showed the run: a row per stage, the steps, the summary.
    verifyRowsDone();
    const int steps = scheduler.totalSteps();
    QCOMPARE(view()->ProgressList->topLevelItemCount(), steps);
    QCOMPARE(view()->TotalProgressLabel->text(),
             QStringLiteral("100% %1 steps of %1 total steps so far").arg(steps));
    QCOMPARE(view()->SummaryView->topLevelItem(0)->text(0),
             QStringLiteral("Number of processes: 2"));
    QCOMPARE(view()->SummaryView->currentItem(), view()->SummaryView->topLevelItem(0));
    QVERIFY(!view()
                 ->SummaryView->findItems("Encoder: Wav", Qt::MatchExactly | Qt::MatchRecursive)
                 .isEmpty());
    QVERIFY(captions.contains(QVariantList{QStringLiteral("0% [SonicMill]")}));
    QVERIFY(captions.contains(QVariantList{QStringLiteral("100% [SonicMill]")}));

    // Back at rest: the main panel, Start, the title, the clock at zero.
    QCOMPARE(child<QStackedWidget>("ViewStack")->currentWidget()->objectName(),
             QStringLiteral("MainPanel"));
    QVERIFY(w().form->bottom()->StartBtn->isEnabled());
    QVERIFY(!view()->StopBtn->isEnabled());
    QVERIFY(w().form->bottom()->DirectoryEdit->isEnabled());
    QVERIFY(w().form->menus()->AddFiles1->isEnabled());
    QVERIFY(w().form->acceptDrops());
    QCOMPARE(w().form->windowTitle(), Title);
    QCOMPARE(view()->TimeEdit->text(), QStringLiteral("00:00:00"));
    QCOMPARE(view()->TotalProgressBar->value(), 0);
    QVERIFY(w().prompt.calls.last().startsWith(
        "balloon|SonicMill|SonicMill converted files with speed of x"));
    QCOMPARE(QDir(w().general.tempFolder).entryList(QDir::Files), QStringList());
    // The slot logs and the compression report were written.
    QVERIFY(QFileInfo::exists(w().folders().settingsDir + "log_encoder1.txt"));
    QVERIFY(QFileInfo::exists(w().folders().settingsDir + "log_encoder2.txt"));
    QVERIFY(w().log.compression.contains(
        "[" + FormatCompressionRatio(QFileInfo(out1).size() * 100.0 / QFileInfo(wav).size()) +
        "%] " + wav + " to " + out1));
    // The run saved the main window's values.
    QCOMPARE(LoadMainSettings(w().folders().settingsFile()).outputFolder, w().outputDir());
    // The list stays unless told otherwise.
    QCOMPARE(w().list().count(), 3);
}

void TestMainRun::trimming_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("dontTrim");
    QTest::addColumn<double>("seconds");
    QTest::newRow("encode, trimmed") << int(MethodEncode) << false << 1.5;
    QTest::newRow("encode, don't use trimming") << int(MethodEncode) << true << 3.0;
    // Copying always cuts.
    QTest::newRow("copy, don't use trimming") << int(MethodCopy) << true << 1.5;
}

void TestMainRun::trimming()
{
    QFETCH(int, method);
    QFETCH(bool, dontTrim);
    QFETCH(double, seconds);
    const QString wav = w().media("long.wav");
    QVERIFY(TestMedia::MakeWav(wav, 3));
    w().general.dontUseTrimming = dontTrim;
    w().openWindow();
    w().chooseCodec(etWAV);
    w().chooseMethod(method);
    w().addFiles({wav});
    // What the trimmer leaves in the entry.
    w().list().values(0).StartMs = 500;
    w().list().values(0).EndMs = 2000;
    w().list().notifyEntryChanged(0);
    QVERIFY2(w().startAndWait(), qPrintable(w().report()));
    QVERIFY2(w().mainLogHas(Title + " could locate all the output files"),
             qPrintable(w().report()));
    const QString out = w().output("long.wav");
    QVERIFY2(near(TestMedia::ProbeDuration(out), seconds, 0.01), qPrintable(durationText(out)));
}

void TestMainRun::copyAudioKeepsTheMp3Packets()
{
    const QString mp3 = w().media("song.mp3");
    QVERIFY(TestMedia::MakeWithFfmpeg(mp3, 2, {"-c:a", "libmp3lame", "-b:a", "96k"}));
    w().openWindow();
    w().chooseMethod(MethodCopy);
    w().addFiles({mp3});
    QVERIFY2(w().startAndWait(), qPrintable(w().report()));
    const QString out = w().output("song.mp3");
    QVERIFY2(QFileInfo::exists(out), qPrintable(w().report()));
    const QString hash = BuilderFixtures::AudioPacketHash(mp3);
    QVERIFY(!hash.isEmpty());
    QCOMPARE(BuilderFixtures::AudioPacketHash(out), hash);
    QVERIFY(!view()
                 ->SummaryView->findItems("Copying audio", Qt::MatchExactly | Qt::MatchRecursive)
                 .isEmpty());
}

void TestMainRun::chosenStreamOfTwoIsConverted()
{
    // Stream 1: mono, 1 s; stream 2: stereo, 2 s.
    const QString mp4 = w().media("clip.mp4");
    QVERIFY(BuilderFixtures::MakeVideoWithTwoAudioStreams(mp4));
    w().openWindow();
    w().chooseCodec(etWAV);
    w().addFiles({mp4});
    clickRow(0);
    QComboBox *chooser = w().form->converter()->AudioTrackList;
    QCOMPARE(chooser->count(), 2);
    chooser->setCurrentIndex(1);
    QVERIFY2(w().startAndWait(), qPrintable(w().report()));
    const QString out = w().output("clip.wav");
    QCOMPARE(BuilderFixtures::ProbeChannels(out), 2);
    QVERIFY2(near(TestMedia::ProbeDuration(out), 2.0), qPrintable(durationText(out)));
}

// The window's end of run tells what batch mode tells: a source whose audio
// is gone (its index still claims 6 s) fails its job, the other converts.
void TestMainRun::failedOutputIsReportedNotVerified()
{
    const QString good = w().media("good.wav");
    const QString cut = w().media("cut.m4a");
    QVERIFY(TestMedia::MakeWav(good, 1.0));
    QVERIFY(TestMedia::MakeWithFfmpeg(cut, 6.0, {"-movflags", "+faststart"}));
    QFile file(cut);
    QVERIFY(file.resize(file.size() / 5));
    w().openWindow();
    w().chooseCodec(etWAV);
    w().addFiles({good, cut});
    QCOMPARE(w().list().count(), 2);
    QVERIFY2(w().startAndWait(), qPrintable(w().report()));
    QVERIFY(QFileInfo::exists(w().output("good.wav")));
    QVERIFY(!QFileInfo::exists(w().output("cut.wav")));
    const QString balloon = w().prompt.calls.last();
    QVERIFY2(balloon.startsWith("balloon|SonicMill|Following files could not be created: \n\r-cut.wav"),
             qPrintable(balloon));
    QVERIFY2(!balloon.contains("good.wav"), qPrintable(balloon));
    QVERIFY2(!w().log.main.filter("the decoded audio holds").isEmpty(), qPrintable(w().report()));
}

void TestMainRun::unsavedEffectsWindowValuesApply()
{
    const QString wav = w().media("tone.wav");
    QVERIFY(TestMedia::MakeWav(wav, 2));
    w().openWindow();
    w().chooseCodec(etFLAC);
    w().addFiles({wav});
    // The effects window stays open: nothing is stored yet.
    w().form->converter()->AudioEffectsBtn->click();
    w().filters->findChild<QCheckBox *>("EnableBtn")->click();
    w().filters->findChild<QDoubleSpinBox *>("SpeedEdit")->setValue(200);
    QVERIFY(!IniFile(w().folders().settingsFile()).hasSection("sox"));
    QVERIFY2(w().startAndWait(), qPrintable(w().report()));
    const QString out = w().output("tone.flac");
    QCOMPARE(TestMedia::ProbeCodec(out), QStringLiteral("flac"));
    QVERIFY2(near(TestMedia::ProbeDuration(out), 1.0), qPrintable(durationText(out)));
    QVERIFY(!view()
                 ->SummaryView->findItems("Speed: 200%", Qt::MatchExactly | Qt::MatchRecursive)
                 .isEmpty());
}

void TestMainRun::skippedExistingOutputGivesNoCommands()
{
    const QString wav = w().media("kept.wav");
    QVERIFY(TestMedia::MakeWav(wav, 1));
    QDir().mkpath(w().outputDir());
    QFile existing(w().output("kept.mp3"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("already here");
    existing.close();
    w().general.existingFileAction = 1; // "Skip it"
    w().openWindow();
    w().chooseCodec(etLAME);
    w().addFiles({wav});
    QVERIFY(w().startAndWait());
    QCOMPARE(w().prompt.calls.last(),
             QStringLiteral("message|Error|No commands created. This may be due to invalid source "
                            "files or maybe output file already exists and you selected to skip "
                            "if it exists."));
    QVERIFY(w().mainLogHas(w().output("kept.mp3") + " already exists, so it is skipped."));
    QCOMPARE(w().form->windowTitle(), QStringLiteral("0% [SonicMill]"));
    QCOMPARE(child<QStackedWidget>("ViewStack")->currentWidget()->objectName(),
             QStringLiteral("MainPanel"));
    QVERIFY(w().form->isEnabled());
    QVERIFY(w().form->bottom()->StartBtn->isEnabled());
    QCOMPARE(QDir(w().outputDir()).entryList(QDir::Files), QStringList{"kept.mp3"});
    QCOMPARE(view()->ProgressList->topLevelItemCount(), 0);

    // An empty list says so first.
    w().form->converter()->RemoveAllBtn->click();
    QCOMPARE(w().list().count(), 0);
    QVERIFY(w().startAndWait());
    QCOMPARE(w().prompt.calls.last(), QStringLiteral("message|Error|Add files first!"));
}

void TestMainRun::replayGainOnMp3LeavesItsTags()
{
    const QString wav = w().media("loud.wav");
    QVERIFY(TestMedia::MakeWav(wav, 2));
    w().general.replayGain = true;
    w().openWindow();
    w().chooseCodec(etLAME);
    w().addFiles({wav});
    QVERIFY2(w().startAndWait(), qPrintable(w().report()));
    const QString out = w().output("loud.mp3");
    QCOMPARE(TestMedia::ProbeCodec(out), QStringLiteral("mp3"));
    verifyRowsDone();
    QStringList rows;
    for (int i = 0; i < view()->ProgressList->topLevelItemCount(); ++i)
        rows << view()->ProgressList->topLevelItem(i)->text(1);
    QVERIFY2(rows.contains("Done replaygain"), qPrintable(rows.join(", ")));
    // mp3gain's record of what it measured and applied, in the file's APE tag
    // (kept through the rename).
    QVERIFY2(!apeItem(out, "MP3GAIN_MINMAX").isEmpty(), qPrintable(w().report()));
    const QByteArray gain = apeItem(out, "REPLAYGAIN_TRACK_GAIN");
    QVERIFY2(gain.endsWith(" dB"), gain.constData());
    bool ok = false;
    gain.chopped(3).toDouble(&ok);
    QVERIFY(ok);
}

void TestMainRun::endOfRunFollowsSettings_data()
{
    QTest::addColumn<int>("postAction");
    QTest::addColumn<QStringList>("desktopCalls");
    QTest::addColumn<QStringList>("powerCalls");
    QTest::addColumn<int>("endRequests");
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<bool>("chosenDuringRun");
    const QString sound = QStringLiteral("playSound|") + TestMedia::ProgramDir() + "/done.wav";
    QTest::newRow("Do nothing") << 0 << QStringList{sound} << QStringList() << 0 << true << false;
    QTest::newRow("Close") << 1 << QStringList{sound} << QStringList() << 1 << false << false;
    QTest::newRow("Open output folder")
        << 2 << QStringList{sound, "openFolder|"} << QStringList() << 0 << false << false;
    QTest::newRow("Shutdown PC") << 3 << QStringList{sound} << QStringList{"powerOff"} << 0
                                 << false << false;
    QTest::newRow("Log Off") << 5 << QStringList{sound} << QStringList{"logOff"} << 0 << false << false;
    // The list sits on the progress view: a choice made while the run goes on
    // is the one taken at its end.
    QTest::newRow("Shutdown PC chosen during the run")
        << 3 << QStringList{sound} << QStringList{"powerOff"} << 0 << false << true;
}

void TestMainRun::endOfRunFollowsSettings()
{
    QFETCH(int, postAction);
    QFETCH(QStringList, desktopCalls);
    QFETCH(QStringList, powerCalls);
    QFETCH(int, endRequests);
    QFETCH(bool, onTop);
    QFETCH(bool, chosenDuringRun);
    if (desktopCalls.size() > 1)
        desktopCalls.last() += w().outputDir();
    const QString wav = w().media("short.wav");
    QVERIFY(TestMedia::MakeWav(wav, 1));
    w().general.clearListAfterEncoding = true;
    w().general.playSoundWhenDone = true;
    w().openWindow();
    // "Always on top" changed in the settings window during the run.
    w().general.alwaysOnTop = onTop;
    w().chooseCodec(etWAV);
    auto *postList = child<QComboBox>("PostEncodeList");
    postList->setCurrentIndex(chosenDuringRun ? 0 : postAction);
    w().addFiles({wav});
    if (chosenDuringRun) {
        QTest::mouseClick(w().form->bottom()->StartBtn, Qt::LeftButton);
        QVERIFY(w().form->run()->isConverting());
        postList->setCurrentIndex(postAction);
        QVERIFY2(QTest::qWaitFor([this] { return !w().form->run()->isConverting(); }, 60000),
                 qPrintable(w().report()));
    } else {
        QVERIFY2(w().startAndWait(), qPrintable(w().report()));
    }
    QVERIFY(QFileInfo::exists(w().output("short.wav")));
    QCOMPARE(w().list().count(), 0);
    QCOMPARE(w().form->converter()->FileList->topLevelItemCount(), 0);
    QCOMPARE(w().form->converter()->FileCountLabel->text(), QStringLiteral("0 file(s)"));
    QCOMPARE(w().desktop.calls, desktopCalls);
    QCOMPARE(w().power.calls, powerCalls);
    QCOMPARE(w().endRequests, endRequests);
    // Leaving the run view puts the windows on top as the setting says.
    QCOMPARE(w().form->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    QCOMPARE(w().filters->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    // Every action saves the main window's values first.
    QCOMPARE(LoadMainSettings(w().folders().settingsFile()).postEncodeAction, postAction);
}

void TestMainRun::startLongRun()
{
    QStringList sources;
    for (int i = 0; i < 6; ++i) {
        sources << w().media(QStringLiteral("part%1.wav").arg(i));
        QVERIFY(TestMedia::MakeWav(sources.last(), 3));
    }
    w().openWindow();
    w().chooseCodec(etLAME);
    w().addFiles(sources);
    QTest::mouseClick(w().form->bottom()->StartBtn, Qt::LeftButton);
    QVERIFY(w().form->run()->isConverting());
    QVERIFY(QTest::qWaitFor([&] { return !runningTools().isEmpty(); }, 30000));
}

QList<qint64> TestMainRun::runningTools()
{
    QList<qint64> pids;
    RunScheduler &scheduler = w().form->run()->scheduler();
    for (int n = 1; n <= RunScheduler::SlotCount; ++n) {
        if (const qint64 pid = scheduler.slot(n)->ProcessHandle())
            pids << pid;
    }
    return pids;
}

void TestMainRun::stopAsksAndLeavesNoProcess()
{
    startLongRun();
    // No: the run goes on.
    w().prompt.answerYes = false;
    QTest::mouseClick(view()->StopBtn, Qt::LeftButton);
    QCOMPARE(w().prompt.calls.last(), QStringLiteral("ask|Stop|Stop encoding?"));
    QVERIFY(w().form->run()->isConverting());

    QVERIFY(QTest::qWaitFor([&] { return !runningTools().isEmpty(); }, 30000));
    const QList<qint64> pids = runningTools();
    const int rowsAtStop = view()->ProgressList->topLevelItemCount();
    w().prompt.answerYes = true;
    QTest::mouseClick(view()->StopBtn, Qt::LeftButton);
    QVERIFY(!w().form->run()->isConverting());
    for (const qint64 pid : pids)
        QVERIFY2(!processGroupAlive(pid), qPrintable(QString::number(pid)));
    QVERIFY(runningTools().isEmpty());

    QCOMPARE(w().form->windowTitle(), Title);
    QCOMPARE(view()->TimeEdit->text(), QStringLiteral("00:00:00"));
    QCOMPARE(view()->TotalProgressLabel->text(),
             QStringLiteral("0% 0 steps of 0 total steps so far"));
    QCOMPARE(child<QStackedWidget>("ViewStack")->currentWidget()->objectName(),
             QStringLiteral("MainPanel"));
    QVERIFY(w().form->bottom()->StartBtn->isEnabled());
    QCOMPARE(QDir(w().general.tempFolder).entryList(QDir::Files), QStringList());
    // No verification and no further stage after a stop.
    QVERIFY(!w().mainLogHas(Title + " could locate all the output files"));
    QTest::qWait(300);
    QCOMPARE(view()->ProgressList->topLevelItemCount(), rowsAtStop);
    QVERIFY(runningTools().isEmpty());
}

void TestMainRun::secondStartWhileStartingIsIgnored()
{
    QStringList sources;
    for (int i = 0; i < 3; ++i) {
        sources << w().media(QStringLiteral("twice%1.wav").arg(i));
        QVERIFY(TestMedia::MakeWav(sources.last(), 1));
    }
    w().openWindow();
    w().chooseCodec(etLAME);
    w().addFiles(sources);
    // A leftover in the temporary folder: cleaning it lets window events run
    // before the window is disabled for the building.
    QDir().mkpath(w().general.tempFolder);
    QFile leftover(w().general.tempFolder + QStringLiteral("/leftover.tmp"));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    // The second press is already waiting when the first one starts.
    QPushButton *start = w().form->bottom()->StartBtn;
    QMetaObject::invokeMethod(start, &QAbstractButton::click, Qt::QueuedConnection);
    QVERIFY(w().startAndWait());
    QTest::qWait(200); // the second press has been delivered by now
    QVERIFY2(!w().form->run()->isConverting(), qPrintable(w().report()));

    QCOMPARE(w().log.main.count(QStringLiteral("Number of commands per process are as follows:")),
             1);
    QVERIFY2(w().mainLogHas(Title + " could locate all the output files"), qPrintable(w().report()));
    QCOMPARE(QDir(w().outputDir()).entryList(QDir::Files),
             (QStringList{"twice0.mp3", "twice1.mp3", "twice2.mp3"}));
    verifyRowsDone();
}

// The window is disabled while the jobs are built; Escape, pressed through
// the window system as a user does, still stops the building: no tool
// starts and the window comes back as it was.
void TestMainRun::escapeWhileBuildingCancelsTheRun()
{
    QStringList sources;
    for (int i = 0; i < 3; ++i) {
        sources << w().media(QStringLiteral("cancel%1.wav").arg(i));
        QVERIFY(TestMedia::MakeWav(sources.last(), 1));
    }
    w().openWindow();
    w().chooseCodec(etLAME);
    w().addFiles(sources);
    RunScheduler &scheduler = w().form->run()->scheduler();
    bool entered = false;
    connect(&scheduler, &RunScheduler::runViewEntered, this, [&] { entered = true; });
    QWindow *window = w().form->windowHandle();
    QVERIFY(window);
    connect(&scheduler, &RunScheduler::buildingProgress, this, [&](int entry) {
        if (entry == 0)
            QTest::keyClick(window, Qt::Key_Escape);
    });

    QTest::mouseClick(w().form->bottom()->StartBtn, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !w().form->run()->isConverting(); }, 10000));
    QVERIFY(!entered);
    QVERIFY2(w().mainLogHas(BuildStoppedLine), qPrintable(w().report()));
    QVERIFY(w().form->isEnabled());
    QVERIFY(!w().form->floatingPanels()->CreateCMDPanel->isVisible());
    QVERIFY(w().form->bottom()->StartBtn->isEnabled());
    QCOMPARE(QDir(w().outputDir()).entryList(QDir::Files), QStringList());
    // Escape means nothing to the window once the building is over.
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(w().list().count(), 3);
}

void TestMainRun::stopAnsweredAfterTheRunEndedStopsNothing()
{
    const QString source = w().media(QStringLiteral("short.wav"));
    QVERIFY(TestMedia::MakeWav(source, 2));
    w().openWindow();
    w().chooseCodec(etLAME);
    w().addFiles({source});
    view()->PostEncodeList->setCurrentIndex(int(PostEncodeAction::OpenOutputFolder));
    QTest::mouseClick(w().form->bottom()->StartBtn, Qt::LeftButton);
    QVERIFY(w().form->run()->isConverting());

    // The user leaves the question open until the run has ended, then says Yes.
    w().prompt.whileAsking = [this] {
        QVERIFY(QTest::qWaitFor([this] { return !w().form->run()->isConverting(); }, 30000));
    };
    QTest::mouseClick(view()->StopBtn, Qt::LeftButton);
    QVERIFY(w().prompt.calls.contains(QStringLiteral("ask|Stop|Stop encoding?")));

    // The completed run stays completed: its output is kept and the
    // post-encode action ran once, from the completion.
    QVERIFY2(w().mainLogHas(Title + " could locate all the output files"), qPrintable(w().report()));
    QVERIFY(QFileInfo::exists(w().output(QStringLiteral("short.mp3"))));
    QCOMPARE(w().desktop.calls.count(QStringLiteral("openFolder|") + w().outputDir()), 1);
    QCOMPARE(view()->TotalProgressLabel->text(),
             QStringLiteral("100% ") + QString::number(w().form->run()->scheduler().totalSteps()) +
                 QStringLiteral(" steps of ") +
                 QString::number(w().form->run()->scheduler().totalSteps()) +
                 QStringLiteral(" total steps so far"));
}

void TestMainRun::closingDuringARunLeavesNoProcess()
{
    startLongRun();
    const QString question = QStringLiteral("ask|Stop|A conversion is running. Stop it and quit?");
    // No: the window stays open and the run goes on.
    w().prompt.answerYes = false;
    QVERIFY(!w().form->close());
    QCOMPARE(w().prompt.calls.last(), question);
    QVERIFY(w().form->isVisible());
    QVERIFY(w().form->run()->isConverting());
    QCOMPARE(w().endRequests, 0);
    QVERIFY(QTest::qWaitFor([&] { return !runningTools().isEmpty(); }, 30000));

    // Yes, once an encoder is writing its intermediate file: every tool ends
    // and no half-written output is left behind.
    const QRegularExpression finalName(QStringLiteral("^part[0-5]\\.mp3$"));
    auto unfinished = [&] {
        QStringList names;
        for (const QString &name : QDir(w().outputDir()).entryList(QDir::Files)) {
            if (!finalName.match(name).hasMatch())
                names << name;
        }
        return names;
    };
    QVERIFY(QTest::qWaitFor([&] { return !unfinished().isEmpty(); }, 30000));
    const QList<qint64> pids = runningTools();
    w().prompt.answerYes = true;
    QVERIFY(w().form->close());
    QCOMPARE(w().prompt.calls.last(), question);
    QCOMPARE(w().endRequests, 1);
    for (const qint64 pid : pids)
        QVERIFY2(!processGroupAlive(pid), qPrintable(QString::number(pid)));
    QVERIFY(runningTools().isEmpty());
    QCOMPARE(unfinished(), QStringList());
    QTest::qWait(300);
    QVERIFY(runningTools().isEmpty());
}

void TestMainRun::handedOverDuringARunIsAddedAtItsEnd()
{
    const QString later = w().media(QStringLiteral("later.wav"));
    QVERIFY(TestMedia::MakeWav(later, 1));
    startLongRun();
    const int rows = w().list().count();
    w().form->ReceiveHandedOverPath(later);
    QCOMPARE(w().list().count(), rows);
    w().prompt.answerYes = true;
    QTest::mouseClick(view()->StopBtn, Qt::LeftButton);
    QVERIFY(!w().form->run()->isConverting());
    QTRY_COMPARE(w().list().count(), rows + 1);
    QCOMPARE(w().list().item(rows).Entry.SourceFile, later);
}

QTEST_MAIN(TestMainRun)
#include "tst_mainrun.moc"
