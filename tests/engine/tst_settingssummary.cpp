/*
 * Checks the settings summary at three points: the tree made by BuildSettingsSummary, its log form
 * from SummaryLogLines, and the values RunSettingsFrom takes from the stored models. Each test
 * builds its input in local variables and compares plain results, so the tests share no state and
 * need no order. The tree test runs once for each data row and compares the log form instead of
 * walking the nodes.
 */
#include "app/GeneralSettings.h"
#include "app/MainSettings.h"
#include "engine/RunSettings.h"
#include "engine/SettingsSummary.h"

#include <QTest>

// The "Encoding settings summary" tree and its log form.
class TestSettingsSummary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void treeFollowsTheSettings_data();
    void treeFollowsTheSettings();
    void logFormMarksNodesByTheirChildren();
    void runSettingsFromTheStoredModels();
};

void TestSettingsSummary::treeFollowsTheSettings_data()
{
    QTest::addColumn<int>("artworkMode");
    QTest::addColumn<bool>("folderStructure");
    QTest::addColumn<bool>("replayGain");
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("lines");

    // The test body sets copyExternalArtwork and a file name method for both rows, yet neither
    // shows here: mode 1 prints only the embedded artwork line, and the file name method needs
    // folderStructure. ReplayGain that is on becomes a group with its own children.
    QTest::newRow("embed artwork, ReplayGain on, copy audio")
        << 1 << false << true << int(RunMethod::CopyAudio)
        << QStringList{"        -Number of processes: 2",
                       "        -Copy tags: False",
                       "        -Use custom tags: True",
                       "        -Enable artwork: True",
                       "        -Overwrite mode: Overwrite it",
                       "        -Embedded artwork to output: True",
                       "        -Add encoder suffix: False",
                       "        -Same as source: True",
                       "    +Enable ReplayGain: True",
                       "        -Target dB value: 89.0dB",
                       "        -Lower dB to prevent clipping: False",
                       "    +Audio",
                       "        -Copying audio"};
    // Mode 0 prints two artwork lines in place of one. With ReplayGain off the group shrinks to a
    // leaf, so its target and clipping lines must be gone although the settings still hold them.
    QTest::newRow("extract artwork, folder structure, merge audio")
        << 0 << true << false << int(RunMethod::MergeAudio)
        << QStringList{"        -Number of processes: 2",
                       "        -Copy tags: False",
                       "        -Use custom tags: True",
                       "        -Enable artwork: True",
                       "        -Overwrite mode: Overwrite it",
                       "        -Copy artwork to output: True",
                       "        -Copy external artwork: True",
                       "        -Add encoder suffix: False",
                       "        -Same as source: True",
                       "        -File name method: Custom folder tree",
                       "        -Enable ReplayGain: False",
                       "    +Audio",
                       "        -No audio"};
}

void TestSettingsSummary::treeFollowsTheSettings()
{
    QFETCH(int, artworkMode);
    QFETCH(bool, folderStructure);
    QFETCH(bool, replayGain);
    QFETCH(int, method);
    QFETCH(QStringList, lines);
    SummarySettings s;
    s.copyTags = false;
    s.useCustomTags = true;
    s.enableArtwork = true;
    s.overwriteModeText = QStringLiteral("Overwrite it");
    s.artworkMode = artworkMode;
    s.copyExternalArtwork = true;
    s.addEncoderSuffix = false;
    s.folderStructure = folderStructure;
    s.fileNameMethodText = QStringLiteral("Custom folder tree");
    s.replayGain = replayGain;
    s.replayGainTarget = QStringLiteral("89.0");
    s.replayGainLower = false;
    // If either method let this node through, the extra line would break the comparison below.
    s.audioNodes = {SummaryNode(QStringLiteral("not shown for copy or merge"))};
    const QVector<SummaryNode> tree = BuildSettingsSummary(s, 2, true, RunMethod(method));
    QCOMPARE(SummaryLogLines(tree), lines);
    // ReplayGain and Audio open expanded.
    QCOMPARE(tree.last().expanded, true);
}

void TestSettingsSummary::logFormMarksNodesByTheirChildren()
{
    const QVector<SummaryNode> tree{
        SummaryNode(QStringLiteral("Audio"),
                    {SummaryNode(QStringLiteral("Effects"), {SummaryNode(QStringLiteral("Speed: 100%"))}),
                     SummaryNode(QStringLiteral("Encoder: FLAC"))}),
        SummaryNode(QStringLiteral("Leaf"))};
    // In the expected text the indent follows what lies below a node, not its depth. Audio and
    // Leaf are both at the top, but Audio has grandchildren and gets no indent, while Leaf has no
    // children and gets eight blanks; Effects, with only a leaf below it, gets four.
    QCOMPARE(SummaryLogLines(tree),
             (QStringList{"+Audio", "    +Effects", "        -Speed: 100%", "        -Encoder: FLAC",
                          "        -Leaf"}));
}

void TestSettingsSummary::runSettingsFromTheStoredModels()
{
    GeneralSettings general;
    general.tempFolder = QStringLiteral("/tmp/t/");
    general.processIndex = 5;
    general.dontKeepLogs = true;
    general.clearListAfterEncoding = true;
    general.playSoundWhenDone = false;
    // Stored numbers select texts and enum values: 1 becomes "Skip it" here, folder mode 3 "Custom
    // folder depth", audio method 2 MergeAudio and post action 4 RestartPC.
    general.existingFileAction = 1;
    general.folderStructureMode = 3;
    general.replayGain = true;
    // The value counts tenths of a decibel: 895 gives "89.5".
    general.replayGainValue = 895;
    MainSettings main;
    main.audioMethod = 2;
    main.outputFolder = QStringLiteral("/music/out");
    main.sameAsSource = true;
    main.postEncodeAction = 4;
    const RunSettings run = RunSettingsFrom(general, main, etOpus, QStringLiteral("/opt/p"),
                                            QStringLiteral("/opt/p/nero"));
    QCOMPARE(run.method, RunMethod::MergeAudio);
    QCOMPARE(run.processIndex, 5);
    QCOMPARE(run.tempFolder, QStringLiteral("/tmp/t/"));
    QCOMPARE(run.outputFolder, QStringLiteral("/music/out"));
    QVERIFY(run.sameAsSource && run.doNotKeepLogs && run.clearListAfter && !run.playSound);
    QCOMPARE(run.postAction, PostEncodeAction::RestartPC);
    QCOMPARE(run.codec, etOpus);
    QCOMPARE(run.neroEncoderPath, QStringLiteral("/opt/p/nero"));
    QCOMPARE(run.summary.overwriteModeText, QStringLiteral("Skip it"));
    QCOMPARE(run.summary.fileNameMethodText, QStringLiteral("Custom folder depth"));
    QCOMPARE(run.summary.replayGainTarget, QStringLiteral("89.5"));
    // A whole number of decibels loses its decimal part: 890 gives "89", not "89.0".
    general.replayGainValue = 890;
    QCOMPARE(RunSettingsFrom(general, main, etLAME, {}, {}).summary.replayGainTarget, QStringLiteral("89"));
}

// The generated main() uses a QCoreApplication, so no display is needed. The moc include must
// follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSettingsSummary)
#include "tst_settingssummary.moc"
