#include "builders/RenameList.h"
#include "builders/TagFile.h"
#include "engine/RunJournal.h"
#include "engine/UnitEncoder.h"
#include "extras/MergeJob.h"
#include "extras/MergeMode.h"
#include "extras/MergeRunner.h"
#include "extras/MergeTags.h"
#include "fixtures/BuilderFixtures.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace BuilderFixtures;

namespace
{

class FixedChooser : public MergeOutputChooser
{
public:
    QString answer;
    QString chooseMergeOutput() override { return answer; }
};

QStringList labels(const TEncoder &slot)
{
    QStringList result;
    for (int i = 0; i < slot.CommandCount(); ++i)
        result << slot.stage(i).label;
    return result;
}

} // namespace

// The merge job as it is built: the merge list, the merge slot's stages, the
// merged file's name and tag file, and the merge progress.
class TestMergeJob : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_a, m_b, m_c;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(LoadMediaInfo());
        m_a = m_dir.filePath(QStringLiteral("a.wav"));
        m_b = m_dir.filePath(QString::fromUtf8("it's ü.wav"));
        m_c = m_dir.filePath(QStringLiteral("c.wav"));
        QVERIFY(TestMedia::MakeWav(m_a, 1.0));
        QVERIFY(TestMedia::MakeWav(m_b, 1.0));
        QVERIFY(TestMedia::MakeWav(m_c, 1.0));
    }

    void outputPath_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        QTest::newRow("extension replaced") << "/m/album.ogg" << ".opus" << "/m/album.opus";
        QTest::newRow("no extension") << "/m/album" << ".mp3" << "/m/album.mp3";
        QTest::newRow("dot in the folder only") << "/m.v/album" << ".mp3" << "/m.v/album.mp3";
        QTest::newRow("last dot only") << "/m/a.b.wav" << ".flac" << "/m/a.b.flac";
        QTest::newRow("hidden-file form") << "/m/.mp3" << ".mp3" << "/m/.mp3.mp3";
    }
    void outputPath()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        QCOMPARE(MergeOutputPath(chosen, extension), expected);
    }

    void totalPercent_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("total");
        QTest::newRow("2 of 3 done, the third at 50") << 2 << 3 << 50 << 82;
        QTest::newRow("nothing yet") << 0 << 3 << 0 << 0;
        QTest::newRow("all done") << 2 << 2 << 0 << 100;
        QTest::newRow("one stage at 99") << 0 << 1 << 99 << 99;
        QTest::newRow("no stages") << 0 << 0 << 0 << 0;
    }
    void totalPercent()
    {
        QFETCH(int, done);
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, total);
        QCOMPARE(MergeTotalPercent(done, count, current), total);
    }

    // The preparation of three sources in list order over two slots, the
    // list file they make, and the merge slot's three stages.
    void mergeListAndStages()
    {
        QTemporaryDir root;
        FileJobSettings s = Settings(root.path(), RunMethod::MergeAudio, etLAME);
        s.general.copyTags = true;
        QDir().mkpath(s.tempFolder);
        RecordingLog log;
        MergePartBuilder parts(s, {AudioFileEntry(m_a), AudioFileEntry(m_b), AudioFileEntry(m_c)},
                               &log);
        FixedChooser chooser;
        chooser.answer = root.filePath(QStringLiteral("out/sub/joined.ogg"));
        MergeTagValues tags;
        tags.useValues = true;
        tags.title = QStringLiteral("Joined");
        MergeMode mode(parts, chooser, tags);
        QVERIFY(mode.chooseOutput());
        QFile stale(MergeTempPath(s.tempFolder, MergeListFileName));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        mode.resetMerge(s.tempFolder);
        QVERIFY(!stale.exists());

        TEncoder one, two, merge;
        RunData run;
        for (int i = 0; i < parts.entryCount(); ++i)
            parts.buildJob(i, i % 2 + 1, i % 2 == 0 ? one : two, run);
        QVERIFY(mode.finishBuild(merge, run, log));
        QVERIFY(log.main.contains(QStringLiteral("Video files are ignored in merging mode.")));

        // One line per piece, in list order, UTF-8, an apostrophe escaped.
        QFile list(MergeTempPath(s.tempFolder, MergeListFileName));
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = list.readAll().split('\n');
        QCOMPARE(lines.size(), 4);
        const QStringList pieces = {ToolArguments(one.stage(0)).last(),
                                    ToolArguments(two.stage(0)).last(),
                                    ToolArguments(one.stage(1)).last()};
        for (int i = 0; i < 3; ++i) {
            QString escaped = pieces.at(i);
            escaped.replace(QStringLiteral("'"), QStringLiteral("'\\''"));
            QCOMPARE(QString::fromUtf8(lines.at(i)),
                     QStringLiteral("file '") + escaped + QStringLiteral("'\r"));
        }
        QVERIFY(lines.last().isEmpty());

        const QString output = root.filePath(QStringLiteral("out/sub/joined.mp3"));
        QCOMPARE(mode.job().outputPath, output);
        QVERIFY(QFileInfo(root.filePath(QStringLiteral("out/sub"))).isDir());
        QCOMPARE(labels(merge), (QStringList{"Merging to wav, this may take a while please wait",
                                             "Encoding", "Writing Tags"}));
        for (int i = 0; i < merge.CommandCount(); ++i) {
            QCOMPARE(merge.stage(i).fileIndex, QStringLiteral("-1"));
            QCOMPARE(merge.stage(i).source, chooser.answer);
            QCOMPARE(merge.stage(i).job, mode.job().job);
            QCOMPARE(merge.stage(i).displayName,
                     i == 0 ? QStringLiteral("Merging to wav") : QStringLiteral("Merging"));
        }
        QCOMPARE(mode.job().writerStage, 1);
        const QString mergedWav = MergeTempPath(s.tempFolder, MergedWavFileName);
        QCOMPARE(ToolArguments(merge.stage(0)),
                 (QStringList{"-y", "-f", "concat", "-safe", "0", "-i",
                              MergeTempPath(s.tempFolder, MergeListFileName), "-threads", "0",
                              "-c", "copy", mergedWav}));
        // The encoder and the tag tool work on a GUID-named file beside the
        // final one, which the rename stage (added once it is checked) moves.
        const QString intermediate = mode.job().intermediatePath;
        QCOMPARE(QFileInfo(intermediate).path(), QFileInfo(output).path());
        QVERIFY2(IsIntermediateOutputName(QFileInfo(intermediate).fileName()),
                 qPrintable(intermediate));
        QVERIFY(intermediate.endsWith(QStringLiteral(".mp3")));
        const QStringList encode = ToolArguments(merge.stage(1));
        QVERIFY(encode.contains(mergedWav));
        QCOMPARE(encode.last(), intermediate);
        QCOMPARE(ToolArguments(merge.stage(2)),
                 (QStringList{MergeTempPath(s.tempFolder, MergeTagFileName), intermediate}));
        QCOMPARE(run.expectedOutputs(), QStringList{output});
        QCOMPARE(run.jobs.last().intermediatePath, intermediate);
        QCOMPARE(mode.job().publishStage.label, QStringLiteral("Renaming"));
        QCOMPARE(mode.job().publishStage.job, mode.job().job);
        RenameList renameList;
        QString renameError;
        QVERIFY(ReadRenameList(ToolArguments(mode.job().publishStage).last(), &renameList,
                               &renameError));
        QCOMPARE(renameList.intermediatePath, intermediate);
        QCOMPARE(renameList.finalPath, output);
        QCOMPARE(run.mergeTotalDuration, qint64(3));
        QVERIFY(qAbs(run.jobs.last().expectedMs - 3000) < 50);
    }

    // The tag stage needs the window's check box, "Copy tags from source",
    // the tag tool and a codec the tag tool can tag; WAV output has no
    // encoder (the concat writes the output).
    void stageConditions_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<bool>("useValues");
        QTest::addColumn<bool>("copyTags");
        QTest::addColumn<bool>("tagTool");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = {"Merging to wav, this may take a while please wait", "Encoding",
                                 "Writing Tags"};
        QTest::newRow("all on") << int(etFLAC) << true << true << true << all;
        QTest::newRow("window box off") << int(etFLAC) << false << true << true << all.mid(0, 2);
        QTest::newRow("copy tags off") << int(etFLAC) << true << false << true << all.mid(0, 2);
        QTest::newRow("tag tool missing") << int(etFLAC) << true << true << false << all.mid(0, 2);
        QTest::newRow("ac3 has no tag type") << int(etFFMpegAC3) << true << true << true
                                             << all.mid(0, 2);
        QTest::newRow("wav") << int(etWAV) << true << true << true
                             << QStringList{all.at(0), all.at(2)};
    }
    void stageConditions()
    {
        QFETCH(int, codec);
        QFETCH(bool, useValues);
        QFETCH(bool, copyTags);
        QFETCH(bool, tagTool);
        QFETCH(QStringList, expected);
        QTemporaryDir root;
        MergeJobInput input;
        input.settings = Settings(root.path(), RunMethod::MergeAudio, TEncoderType(codec));
        input.settings.general.copyTags = copyTags;
        if (!tagTool)
            input.settings.tools = ToolTable::resolve(root.path(), qEnvironmentVariable("PATH"));
        QCOMPARE(input.settings.tools.has(ToolRole::TagTool), tagTool);
        input.tags.useValues = useValues;
        input.chosenName = root.filePath(QStringLiteral("m.x"));
        TEncoder merge;
        RunData run;
        const MergeJobResult result = BuildMergeJob(input, merge, run, nullptr);
        QCOMPARE(labels(merge), expected);
        if (TEncoderType(codec) == etWAV) {
            QCOMPARE(ToolArguments(merge.stage(0)).last(), result.intermediatePath);
            QCOMPARE(result.outputPath, root.filePath(QStringLiteral("m.wav")));
            QCOMPARE(result.writerStage, 0);
        }
    }

    // The existing-file policy decides the merged file's name.
    void existingOutput()
    {
        QTemporaryDir root;
        const QString taken = root.filePath(QStringLiteral("x.mpc"));
        for (const QString &path : {taken, root.filePath(QStringLiteral("x_1.mpc"))}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        MergeJobInput input;
        input.settings = Settings(root.path(), RunMethod::MergeAudio, etMPC);
        input.chosenName = root.filePath(QStringLiteral("x.wav"));

        RecordingLog log;
        TEncoder merge;
        RunData run;
        input.settings.naming.existingFileAction = SkipIt;
        QVERIFY(!BuildMergeJob(input, merge, run, &log).built);
        QCOMPARE(merge.CommandCount(), 0);
        QVERIFY(log.main.contains(taken + QStringLiteral(" already exists, so it is skipped.")));

        input.settings.naming.existingFileAction = AddIndexToNewFiles;
        QCOMPARE(BuildMergeJob(input, merge, run, &log).outputPath,
                 root.filePath(QStringLiteral("x_1_2.mpc")));

        // Written over: the encoder is told so (mpcenc would wait for an answer).
        TEncoder over;
        input.settings.naming.existingFileAction = OverwriteIt;
        QCOMPARE(BuildMergeJob(input, over, run, &log).outputPath, taken);
        QVERIFY(log.main.contains(taken + QStringLiteral(" already exists, overwriting.")));
        QVERIFY(ToolArguments(over.stage(1)).contains(QStringLiteral("--overwrite")));

        // A source of the run is never written over.
        input.sources = {taken};
        TEncoder guarded;
        QVERIFY(BuildMergeJob(input, guarded, run, &log).outputPath != taken);
    }

    void tagFile_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("tool");
        QTest::newRow("fdk") << int(etFDKAAC) << "mp4" << "FDKAAC";
        QTest::newRow("lame") << int(etLAME) << "id3v2" << "Lame";
        QTest::newRow("musepack") << int(etMPC) << "apev2" << "MPC";
        QTest::newRow("opus") << int(etOpus) << "ogg" << "OpusEnc";
        QTest::newRow("vorbis") << int(etOgg) << "ogg" << "OggEnc2";
        QTest::newRow("alac") << int(etFFmpegALAC) << "alac" << "RefALAC";
        QTest::newRow("flaccl") << int(etFLACCL) << "flac" << "FLAC";
        QTest::newRow("wavpack") << int(etWavPack) << "apev2" << "WavPack";
        QTest::newRow("ac3") << int(etFFMpegAC3) << "" << "FFMpeg";
    }
    void tagFile()
    {
        QFETCH(int, codec);
        QFETCH(QString, type);
        QFETCH(QString, tool);
        QTemporaryDir root;
        const QString path = root.filePath(MergeTagFileName);
        GeneralSettings general;
        general.copyTags = true;
        general.writeWithTagTool = true;
        general.artwork = true;
        general.artworkMode = 1; // "Embed artwork to output file"
        MergeTagValues tags;
        tags.title = QStringLiteral("T");
        tags.artist = QStringLiteral(" ");
        tags.artworkPath = QStringLiteral("/pics/front.jpg");
        QVERIFY(WriteMergeTagFile(path, TEncoderType(codec), general, tags));
        const TagFile file(path);
        QCOMPARE(file.typeName(), type);
        QCOMPARE(file.value(TagField::Title), QStringLiteral("T"));
        QCOMPARE(file.value(TagField::Artist), QString());
        QCOMPARE(file.value(TagField::Date), QString()); // no date unless typed
        QCOMPARE(file.value(TagField::Tool), tool);
        QCOMPARE(file.value(TagField::Cover), tags.artworkPath);

        general.copyTags = false;
        general.artwork = false;
        QVERIFY(WriteMergeTagFile(path, TEncoderType(codec), general, tags));
        const TagFile bare(path);
        QVERIFY(!bare.hasValue(TagField::Title));
        QVERIFY(bare.hasValue(TagField::Cover));
        QCOMPARE(bare.value(TagField::Cover), QString());
    }

    void mergeTagsOption()
    {
        MergeTagValues values;
        QString error;
        QVERIFY(ParseMergeTags(QStringLiteral("title=A;;B;ARTIST=x=y;Artwork=/p.png;"), &values,
                               &error));
        QVERIFY(values.useValues);
        QCOMPARE(values.title, QStringLiteral("A;B"));
        QCOMPARE(values.artist, QStringLiteral("x=y"));
        QCOMPARE(values.artworkPath, QStringLiteral("/p.png"));
        QCOMPARE(values.date, QString()); // none unless given
        MergeTagValues untouched;
        QVERIFY(!ParseMergeTags(QStringLiteral("Title=A;Mood=calm"), &untouched, &error));
        QVERIFY(error.contains(QStringLiteral("Mood")));
        QVERIFY(!untouched.useValues);
        QVERIFY(!ParseMergeTags(QStringLiteral("Title"), &untouched, &error));
    }
};

QTEST_GUILESS_MAIN(TestMergeJob)
#include "tst_mergejob.moc"
