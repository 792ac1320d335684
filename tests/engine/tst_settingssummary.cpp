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
};

void TestSettingsSummary::treeFollowsTheSettings_data()
{
    QTest::addColumn<int>("artworkMode");
    QTest::addColumn<bool>("folderStructure");
    QTest::addColumn<bool>("replayGain");
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("lines");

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
    QCOMPARE(SummaryLogLines(tree),
             (QStringList{"+Audio", "    +Effects", "        -Speed: 100%", "        -Encoder: FLAC",
                          "        -Leaf"}));
}

QTEST_GUILESS_MAIN(TestSettingsSummary)
#include "tst_settingssummary.moc"
