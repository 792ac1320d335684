#include "app/AppFolders.h"
#include "builders/CodecList.h"
#include "builders/RunAssembly.h"
#include "engine/UnitEncoder.h"
#include "fixtures/AppHome.h"
#include "fixtures/BuilderFixtures.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

void writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// The texts of a summary subtree, depth first.
QStringList flatTexts(const QVector<SummaryNode> &nodes)
{
    QStringList texts;
    for (const SummaryNode &node : nodes)
        texts << node.text << flatTexts(node.children);
    return texts;
}

} // namespace

// The run's inputs come from the settings files the window reads, and reach
// the run settings, the file builders' settings and the job builder.
class TestRunAssembly : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedChoicesReachTheRun_data();
    void storedChoicesReachTheRun();
    void otherFilesAndWindowsReachTheRun();
    void audioSummary_data();
    void audioSummary();
    void presetByName();
    void builderWritesTheChosenCodecToTheChosenFolder();
};

void TestRunAssembly::storedChoicesReachTheRun_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("outputFolder"); // "~" stands for the documents folder
    QTest::addColumn<bool>("sameAsSource");

    QTest::newRow("nothing stored") << QString() << int(RunMethod::EncodeAudio) << int(etLAME)
                                    << QStringLiteral("~/SonicMill/") << false;
    QTest::newRow("copy into a folder")
        << QStringLiteral("AudioMethod=1\nCodec=13\nOutDir=/music/out\nSameAsSource=0\n")
        << int(RunMethod::CopyAudio) << int(etFLAC) << QStringLiteral("/music/out") << false;
    // List positions and kinds part ways from dcaenc on.
    QTest::newRow("dcaenc beside the source")
        << QStringLiteral("AudioMethod=0\nCodec=11\nOutDir=/o\nSameAsSource=1\n")
        << int(RunMethod::EncodeAudio) << int(etDCA) << QStringLiteral("/o") << true;
    QTest::newRow("apple lossless") << QStringLiteral("Codec=12\n") << int(RunMethod::EncodeAudio)
                                    << int(etFFmpegALAC) << QStringLiteral("~/SonicMill/")
                                    << false;
    QTest::newRow("merge to WAV")
        << QStringLiteral("AudioMethod=2\nCodec=20\nOutDir=/m\n") << int(RunMethod::MergeAudio)
        << int(etWAV) << QStringLiteral("/m") << false;
}

void TestRunAssembly::storedChoicesReachTheRun()
{
    QFETCH(QString, stored);
    QFETCH(int, method);
    QFETCH(int, kind);
    QFETCH(QString, outputFolder);
    QFETCH(bool, sameAsSource);

    AppHome home;
    outputFolder = QString(outputFolder).replace(QStringLiteral("~"), home.documents());
    const AppFolders folders = AppFolders::forTitle(QStringLiteral("SonicMill"), home.root());
    if (!stored.isEmpty())
        writeText(home.config() + QStringLiteral("/SonicMill/settings.ini"),
                  QStringLiteral("[Settings]\n") + stored);

    const RunInputs inputs = RunInputs::load(folders, QString());
    const RunSettings run = AssembleRunSettings(inputs);
    QCOMPARE(int(run.method), method);
    QCOMPARE(int(run.codec), kind);
    QCOMPARE(run.outputFolder, outputFolder);
    QCOMPARE(run.sameAsSource, sameAsSource);
    QCOMPARE(run.programFolder, home.root());

    const FileJobSettings job = AssembleFileJobSettings(inputs);
    QCOMPARE(int(job.method), method);
    QCOMPARE(int(job.codec), kind);
    QCOMPARE(int(job.naming.codec), kind);
    QCOMPARE(int(job.decode.codec), kind);
    QCOMPARE(job.naming.outputFolder, outputFolder);
    QCOMPARE(job.naming.sameAsSource, sameAsSource);

    const auto builder = MakeJobBuilder(inputs, {FileListEntry(), FileListEntry()}, nullptr);
    QVERIFY(builder);
    QCOMPARE(dynamic_cast<MergePartBuilder *>(builder.get()) != nullptr,
             method == int(RunMethod::MergeAudio));
    QCOMPARE(builder->entryCount(), 2);
}

void TestRunAssembly::otherFilesAndWindowsReachTheRun()
{
    AppHome home;
    const QString tools = home.root() + QStringLiteral("/bin");
    writeText(tools + QStringLiteral("/lame"), QStringLiteral("#!/bin/sh\n"));
    QFile::setPermissions(tools + QStringLiteral("/lame"), QFile::ReadOwner | QFile::ExeOwner);
    writeText(home.config() + QStringLiteral("/SonicMill/settings.ini"),
              QStringLiteral("[Settings]\nTemp=/scratch/t/\nProcess=3\nCodec=20\n"
                             "customtag=1\ncustomartist=Typed\nskiplist=2\n[sox]\nEnable=1\nNorm=1\n"));
    writeText(home.config() + QStringLiteral("/SonicMill/custom.ini"),
              QStringLiteral("[cmd]\nwav=-ar 8000\nlame=--preset fast\n"));

    const RunInputs inputs = RunInputs::load(
        AppFolders::forTitle(QStringLiteral("SonicMill"), home.root()), tools);
    QCOMPARE(inputs.tools.path(ToolRole::LameEncoder), tools + QStringLiteral("/lame"));

    const RunSettings run = AssembleRunSettings(inputs);
    QCOMPARE(run.tempFolder, QStringLiteral("/scratch/t/"));
    QCOMPARE(run.processIndex, 3);
    QVERIFY(run.summary.useCustomTags);
    QCOMPARE(run.summary.overwriteModeText, QStringLiteral("Overwrite it"));

    const FileJobSettings job = AssembleFileJobSettings(inputs);
    QCOMPARE(job.tempFolder, QStringLiteral("/scratch/t"));
    QVERIFY(job.naming.customTags.values.useValues);
    // The custom-tag window's texts are stored with its check box; a box
    // never typed in stays empty.
    QCOMPARE(job.naming.customTags.values.artist, QStringLiteral("Typed"));
    QCOMPARE(job.naming.customTags.values.date, QString());
    QCOMPARE(job.naming.existingFileAction, int(OverwriteIt));
    QVERIFY(job.effects.enabled && job.effects.normalize);
    QCOMPARE(job.decode.wavCustomOptions, QStringLiteral("-ar 8000"));
    QCOMPARE(job.customOptions.text(CodecIndexForKind(etLAME)), QStringLiteral("--preset fast"));
    QCOMPARE(job.tools.path(ToolRole::LameEncoder), tools + QStringLiteral("/lame"));
}

void TestRunAssembly::audioSummary_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("audio");

    QTest::newRow("LAME, effects off")
        << QStringLiteral("[Settings]\nCodec=6\n")
        << QStringList{"Audio", "Encoder: Lame", "VBR: 2", "Algorithm quality: 3",
                       "Bit Depth: Original", "Effects", "Disabled"};
    QTest::newRow("FLAC with lossyWAV, 24 bits, effects with volume")
        << QStringLiteral("[Settings]\nCodec=13\nFlacComp=8\nDepth=2\nlossywav=1\n"
                          "[sox]\nEnable=1\nVol=1\nVolEdit2=150\nSample=2\nChannel=2\nspeed=110\n")
        << QStringList{"Audio",
                       "lossyWAV quality: Insane",
                       "Using extra options for lossWAV: False",
                       "Encoder: FLAC",
                       "Compression Level: 8",
                       "Exhaustive model search: False",
                       "Bit Depth: 24",
                       "Effects",
                       "Change volume: True",
                       "Volume: 150",
                       "Samplerate: 44100",
                       "Channels: Stereo",
                       "Normalize: False",
                       "Guard against clipping: True",
                       "Speed: 110%"};
}

void TestRunAssembly::audioSummary()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, audio);

    AppHome home;
    writeText(home.config() + QStringLiteral("/SonicMill/settings.ini"), stored);
    const RunSettings run = AssembleRunSettings(
        RunInputs::load(AppFolders::forTitle(QStringLiteral("SonicMill"), home.root()), QString()));
    const QVector<SummaryNode> tree =
        BuildSettingsSummary(run.summary, 1, false, RunMethod::EncodeAudio);
    QCOMPARE(flatTexts({tree.last()}), audio);
}

void TestRunAssembly::presetByName()
{
    AppHome home;
    RunInputs inputs =
        RunInputs::load(AppFolders::forTitle(QStringLiteral("SonicMill"), TestMedia::ProgramDir()),
                        QString());
    inputs.main.codecIndex = CodecIndexForKind(etOpus);
    const RunInputs before = inputs;

    QVERIFY(!ApplyPresetByName(inputs, QStringLiteral("no such preset")));
    QCOMPARE(inputs.main.codecIndex, before.main.codecIndex);
    QCOMPARE(inputs.codec.lameBitrate, before.codec.lameBitrate);

    // Names are matched whole, letter case aside.
    QVERIFY(!ApplyPresetByName(inputs, QStringLiteral("LAME MP3 CBR")));
    QVERIFY(ApplyPresetByName(inputs, QStringLiteral("lame mp3 cbr 320 KBPS")));
    QCOMPARE(inputs.codecKind(), etLAME);
    QCOMPARE(inputs.codec.lameMethod, int(CodecLists::LameCbr));
    QCOMPARE(inputs.codec.lameBitrate, QStringLiteral("320"));
    QVERIFY(flatTexts(AssembleRunSettings(inputs).summary.audioNodes)
                .contains(QStringLiteral("CBR: 320 kbps")));

    QVERIFY(ApplyPresetByName(inputs, QStringLiteral("FLAC level 8")));
    QCOMPARE(inputs.codecKind(), etFLAC);
    QCOMPARE(AssembleFileJobSettings(inputs).codec, etFLAC);
    QCOMPARE(inputs.codec.flacLevel, 8);
}

void TestRunAssembly::builderWritesTheChosenCodecToTheChosenFolder()
{
    AppHome home;
    QVERIFY(BuilderFixtures::LoadMediaInfo());
    const QString source = home.root() + QStringLiteral("/music/tone.wav");
    QDir().mkpath(QFileInfo(source).absolutePath());
    QVERIFY(TestMedia::MakeWav(source, 1.0));
    const QString out = home.root() + QStringLiteral("/out");
    const QString temp = home.root() + QStringLiteral("/scratch");
    QDir().mkpath(temp);
    writeText(home.config() + QStringLiteral("/SonicMill/settings.ini"),
              QStringLiteral("[Settings]\nCodec=6\nOutDir=%1\nTemp=%2\nfolder=0\n").arg(out, temp));

    const RunInputs inputs =
        RunInputs::load(AppFolders::forTitle(QStringLiteral("SonicMill"), TestMedia::ProgramDir()),
                        qEnvironmentVariable("PATH"));
    const auto builder =
        MakeJobBuilder(inputs, {BuilderFixtures::AudioFileEntry(source)}, nullptr);
    QVERIFY(builder);
    TEncoder slot;
    RunData run;
    builder->buildJob(0, 1, slot, run);
    QCOMPARE(run.expectedOutputs(), QStringList{out + QStringLiteral("/tone.mp3")});
    QStringList kinds;
    for (int i = 0; i < slot.CommandCount(); ++i)
        kinds << QString::number(slot.stage(i).kind);
    // lame reads the 16-bit WAV itself ("Check if input needs decoding to wav" is on).
    QCOMPARE(kinds.first(), QString::number(etLAME));
    QVERIFY(kinds.contains(QString::number(etLAME)));
    QCOMPARE(kinds.last(), QString::number(etRenameTool));
    for (int i = 0; i < slot.CommandCount(); ++i) {
        if (slot.stage(i).kind == etLAME)
            QCOMPARE(slot.stage(i).executable, inputs.tools.path(ToolRole::LameEncoder));
    }
}

QTEST_GUILESS_MAIN(TestRunAssembly)
#include "tst_runassembly.moc"
