// The job of one entry as BuildFileJob and BuildMergePart build it: which
// stages, in which order, what each carries, what the run data receives,
// and the entries that get nothing.

#include "app/GeneralSettings.h"
#include "builders/CodecList.h"
#include "builders/FileJobBuilder.h"
#include "builders/TagFile.h"
#include "common/CommandLine.h"
#include "engine/UnitEncoder.h"
#include "fixtures/BuilderFixtures.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace BuilderFixtures;

namespace {

QStringList labels(const TEncoder &slot)
{
    QStringList out;
    for (int i = 0; i < slot.CommandCount(); ++i)
        out.append(slot.stage(i).label);
    return out;
}

// The argv of a stage after the runner's split.
QStringList argv(const EncoderStage &stage)
{
    return SplitArguments(stage.arguments);
}

const QRegularExpression GuidWav(QStringLiteral("^\\{[0-9A-F-]{36}\\}\\.wav$"));

} // namespace

class TestFileJobBuild : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_wav;   // 2 s stereo
    QString m_flac;  // 2 s
    QString m_quad;  // 1 s, four channels
    QString m_video; // video + two audio streams

    QString path(const QString &name) const { return m_dir.filePath(name); }

    struct Built {
        TEncoder slot;
        RunData run;
        RecordingLog log;
    };

    void build(Built &b, const FileJobSettings &settings, const QVector<FileListEntry> &entries,
               int index = 0)
    {
        FileJobBuilder builder(settings, entries, &b.log);
        builder.buildJob(index, 1, b.slot, b.run);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(LoadMediaInfo());
        m_wav = path(QStringLiteral("src/tone.wav"));
        m_flac = path(QStringLiteral("src/tone.flac"));
        m_quad = path(QStringLiteral("src/quad.wav"));
        m_video = path(QStringLiteral("src/movie.mp4"));
        QDir().mkpath(path(QStringLiteral("src")));
        QVERIFY(TestMedia::MakeWav(m_wav, 2));
        QVERIFY(TestMedia::MakeWithFfmpeg(m_flac, 2));
        QVERIFY(TestMedia::MakeWav(m_quad, 1, 44100, 4));
        QVERIFY(MakeVideoWithTwoAudioStreams(m_video));
    }

    void wavOutputChain()
    {
        const FileJobSettings s = Settings(m_dir.path(), RunMethod::EncodeAudio, etWAV);
        Built b;
        build(b, s, {AudioFileEntry(m_wav)}, 0);
        QCOMPARE(labels(b.slot), (QStringList{"Decoding", "Renaming"}));

        const EncoderStage &decode = b.slot.stage(0);
        const QString intermediate = argv(decode).last();
        QCOMPARE(QFileInfo(intermediate).path(), s.naming.outputFolder);
        QVERIFY2(GuidWav.match(QFileInfo(intermediate).fileName()).hasMatch(), qPrintable(intermediate));
        QCOMPARE(decode.executable, s.tools.path(ToolRole::DecoderTool));
        QCOMPARE(decode.duration, QStringLiteral("2"));
        QCOMPARE(decode.displayName, QStringLiteral("tone.wav"));
        QCOMPARE(decode.source, m_wav);
        QCOMPARE(decode.fileIndex, QStringLiteral("0"));
        QVERIFY(!decode.arguments.contains(QStringLiteral("-map 0:")));
        QVERIFY(decode.arguments.contains(QStringLiteral("-acodec pcm_s16le")));

        const QString finalPath = s.naming.outputFolder + QStringLiteral("/tone.wav");
        const EncoderStage &rename = b.slot.stage(1);
        const QString listPath = s.tempFolder + QStringLiteral("/rename0.txt");
        QCOMPARE(rename.arguments, QStringLiteral("\" \" \"") + listPath + QLatin1Char('"'));
        QCOMPARE(rename.executable, s.tools.path(ToolRole::RenameTool));
        QVERIFY(rename.executable.endsWith(QStringLiteral("/namesetter")));
        QCOMPARE(rename.kind, etRenameTool);
        QCOMPARE(rename.duration, QStringLiteral("2"));
        QCOMPARE(RenameListLines(listPath), (QStringList{"1", intermediate, finalPath}));

        QCOMPARE(b.run.expectedOutputs(), QStringList{finalPath});
        QCOMPARE(b.run.totalDuration, qint64(2));
        QCOMPARE(b.run.compressionPairs.size(), 1);
        QCOMPARE(b.run.compressionPairs.first().SourcePath, m_wav);
        QCOMPARE(b.run.compressionPairs.first().OutputPath, finalPath);
        QVERIFY(QFileInfo(s.naming.outputFolder).isDir());
    }

    // The effects tool writes the output itself when nothing encodes after it.
    void wavOutputWithEffects()
    {
        FileJobSettings s = Settings(m_dir.path(), RunMethod::EncodeAudio, etWAV);
        s.effects.enabled = true;
        Built b;
        build(b, s, {AudioFileEntry(m_wav)}, 0);
        QCOMPARE(labels(b.slot), (QStringList{"Decoding", "Applying effects", "Renaming"}));
        const QString decoded = argv(b.slot.stage(0)).last();
        QCOMPARE(QFileInfo(decoded).path(), s.tempFolder);
        QVERIFY(GuidWav.match(QFileInfo(decoded).fileName()).hasMatch());
        const QStringList effects = argv(b.slot.stage(1));
        QCOMPARE(effects, (QStringList{"-G", decoded, "-V6", "--show-progress",
                                       effects.at(4), "speed", "1"}));
        QCOMPARE(QFileInfo(effects.at(4)).path(), s.naming.outputFolder);
        QCOMPARE(b.slot.stage(1).kind, etSox);
        QCOMPARE(b.slot.stage(1).duration, QStringLiteral("1"));
        QCOMPARE(b.slot.stage(1).executable, s.tools.path(ToolRole::EffectsTool));
        QCOMPARE(RenameListLines(s.tempFolder + QStringLiteral("/rename0.txt")).value(1),
                 effects.at(4));
    }

    void effectsBeforeAnEncoder()
    {
        FileJobSettings s = Settings(m_dir.path(), RunMethod::EncodeAudio, etFLAC);
        s.effects.enabled = true;
        s.effects.guard = false;
        s.effects.speedText = QStringLiteral("150");
        Built b;
        build(b, s, {AudioFileEntry(m_wav), AudioFileEntry(m_flac)}, 1);
        QCOMPARE(b.slot.stage(0).label, QStringLiteral("Decoding"));
        QCOMPARE(b.slot.stage(1).label, QStringLiteral("Applying effects"));
        const QString decoded = argv(b.slot.stage(0)).last();
        QCOMPARE(QFileInfo(decoded).path(), s.tempFolder);
        QCOMPARE(argv(b.slot.stage(1)),
                 (QStringList{decoded, "-V6", "--show-progress", s.tempFolder + "/sox_1.wav",
                              "speed", "1.5"}));
        QCOMPARE(labels(b.slot),
                 (QStringList{"Decoding", "Applying effects", "Encoding", "Renaming"}));
        const EncoderStage &encode = b.slot.stage(2);
        QCOMPARE(encode.kind, etFLAC);
        QCOMPARE(encode.tempFiles, decoded + "|" + s.tempFolder + "/sox_1.wav|");
        QVERIFY(encode.arguments.contains(QuoteArg(s.tempFolder + "/sox_1.wav")));
        const QString intermediate = RenameListLines(s.tempFolder + "/rename1.txt").value(1);
        QVERIFY(encode.arguments.contains(QuoteArg(intermediate)));
        QCOMPARE(QFileInfo(intermediate).suffix(), QStringLiteral("flac"));
        QCOMPARE(b.run.expectedOutputs(), QStringList{s.naming.outputFolder + "/tone.flac"});
    }

    void replayGainAfterTheEncoder()
    {
        // Every source decoded first (the encoders read a decoded WAV).
        FileJobSettings s = Settings(m_dir.path(), RunMethod::EncodeAudio, etLAME);
        s.general.checkDecodingNeeded = false;
        s.replayGain.enabled = true;
        s.replayGain.targetLevel = 925;
        Built b;
        build(b, s, {AudioFileEntry(m_wav)});
        QCOMPARE(labels(b.slot), (QStringList{"Decoding", "Encoding", "ReplayGain", "Renaming"}));
        const EncoderStage &gain = b.slot.stage(2);
        QCOMPARE(gain.kind, etMP3Gain);
        const QString intermediate = RenameListLines(s.tempFolder + "/rename0.txt").value(1);
        QCOMPARE(gain.arguments, " -r -t -p -k  -d 3.5 " + QuoteArg(intermediate));
        QCOMPARE(b.slot.stage(1).tempFiles, argv(b.slot.stage(0)).last() + "|");

        // A lossless source to FLAC keeps its own values when they are copied.
        FileJobSettings flac = Settings(m_dir.path(), RunMethod::EncodeAudio, etFLAC);
        flac.general.checkDecodingNeeded = false;
        flac.replayGain.enabled = true;
        flac.replayGain.losslessToLossless = true;
        Built fromFlac;
        build(fromFlac, flac, {AudioFileEntry(m_flac)});
        QCOMPARE(labels(fromFlac.slot), (QStringList{"Decoding", "Encoding", "Renaming"}));
        Built fromWav;
        build(fromWav, flac, {AudioFileEntry(m_wav)});
        QCOMPARE(labels(fromWav.slot), (QStringList{"Decoding", "Encoding", "ReplayGain", "Renaming"}));
    }

    void effectsThatChangeNothingAddNoStage()
    {
        FileJobSettings s = Settings(m_dir.path(), RunMethod::EncodeAudio, etWAV);
        s.effects.enabled = true;
        s.effects.guard = false;
        Built b;
        build(b, s, {AudioFileEntry(m_wav)});
        QCOMPARE(labels(b.slot), (QStringList{"Decoding", "Renaming"}));
    }

    void tagsAndArtwork()
    {
        FileJobSettings s = Settings(m_dir.path(), RunMethod::EncodeAudio, etLAME);
        s.general.checkDecodingNeeded = false;
        s.general.copyTags = true;
        s.replayGain.enabled = true;
        FileListEntry entry = AudioFileEntry(m_wav);
        entry.Tags.Title = QStringLiteral("Tïtle \"q\"");
        entry.Tags.Artist = QStringLiteral("Ärtist");
        Built lame;
        build(lame, s, {entry});
        QCOMPARE(labels(lame.slot),
                 (QStringList{"Decoding", "Encoding", "Writing Tags", "ReplayGain", "Renaming"}));
        const EncoderStage &tagStage = lame.slot.stage(2);
        QCOMPARE(tagStage.kind, etLabelwright);
        const QString tagFile = s.tempFolder + QStringLiteral("/0tag.txt");
        const QString intermediate = RenameListLines(s.tempFolder + "/rename0.txt").value(1);
        QCOMPARE(argv(tagStage), (QStringList{tagFile, intermediate}));
        const TagFile written(tagFile);
        QCOMPARE(written.typeName(), QStringLiteral("id3v2"));
        QCOMPARE(written.value(TagField::Title), entry.Tags.Title);
        QCOMPARE(written.value(TagField::Artist), entry.Tags.Artist);

        // WAV output has no encoder, but its tags are written all the same.
        FileJobSettings wav = Settings(m_dir.path(), RunMethod::EncodeAudio, etWAV);
        wav.general.copyTags = true;
        Built wavJob;
        build(wavJob, wav, {entry});
        QCOMPARE(labels(wavJob.slot), (QStringList{"Decoding", "Writing Tags", "Renaming"}));

        // The switch route: the values go on the encoder's command line.
        FileJobSettings mpc = Settings(m_dir.path(), RunMethod::EncodeAudio, etMPC);
        mpc.general.copyTags = true;
        Built mpcJob;
        build(mpcJob, mpc, {entry});
        // (mpcenc reads the WAV source itself.)
        QCOMPARE(labels(mpcJob.slot), (QStringList{"Encoding", "Renaming"}));
        QVERIFY2(argv(mpcJob.slot.stage(0)).contains(entry.Tags.Title),
                 qPrintable(mpcJob.slot.stage(0).arguments));

        // Artwork beside the source is copied next to the output while the job is built.
        FileJobSettings art = Settings(m_dir.path(), RunMethod::EncodeAudio, etWAV);
        art.naming.outputFolder = path(QStringLiteral("artwork"));
        art.general.artwork = true;
        art.general.artworkMode = 0;
        art.general.copyExternalArtwork = true;
        const QString cover = path(QStringLiteral("src/Cover.jpg"));
        QFile(cover).open(QIODevice::WriteOnly);
        Built artJob;
        build(artJob, art, {AudioFileEntry(m_wav)});
        QFile::remove(cover);
        QVERIFY(QFileInfo::exists(art.naming.outputFolder + QStringLiteral("/Cover.jpg")));
    }

    void channelsAndStreamsFromTheSource()
    {
        FileJobSettings s = Settings(m_dir.path(), RunMethod::EncodeAudio, etLAME);
        s.decode.channels = QStringLiteral("5.1");
        Built quad;
        build(quad, s, {AudioFileEntry(m_quad)});
        QVERIFY2(quad.slot.stage(0).arguments.contains(QStringLiteral(" -ac 2 ")),
                 qPrintable(quad.slot.stage(0).arguments));
        Built stereo;
        build(stereo, s, {AudioFileEntry(m_wav)});
        QVERIFY(!stereo.slot.stage(0).arguments.contains(QStringLiteral(" -ac ")));

        FileListEntry video = AudioFileEntry(m_video);
        video.TrackId = QStringLiteral("2");
        video.TrackDescriptions = QStringList{"1, AAC, 69 kb/s", "2, AAC, 128 kb/s"};
        Built movie;
        build(movie, s, {video});
        QVERIFY2(movie.slot.stage(0).arguments.contains(QStringLiteral(" -map 0:2 ")),
                 qPrintable(movie.slot.stage(0).arguments));
        QVERIFY(movie.run.compressionPairs.isEmpty());
    }

    void cutsOfTrimmedFilesAndCueTracks()
    {
        FileJobSettings s = Settings(m_dir.path(), RunMethod::EncodeAudio, etWAV);
        FileListEntry trimmed = AudioFileEntry(m_wav);
        trimmed.StartMs = 500;
        trimmed.EndMs = 1250;
        // "Check if input needs decoding to wav" on: the decoder seeks the
        // WAV to the cut's start.
        Built seek;
        build(seek, s, {trimmed});
        const QString seekArgs = seek.slot.stage(0).arguments;
        QVERIFY2(seekArgs.startsWith(" -y -ss 00:00:00.5 -i \"" + m_wav + "\" "),
                 qPrintable(seekArgs));
        QVERIFY2(seekArgs.contains(" -t 00:00:00.75 \""), qPrintable(seekArgs));
        QCOMPARE(seekArgs.count(QStringLiteral(" -ss ")), 1);
        // Off: the cut stands after the output's other switches, as it always did.
        s.general.checkDecodingNeeded = false;
        Built cut;
        build(cut, s, {trimmed});
        QVERIFY2(cut.slot.stage(0).arguments.contains(" -ss 00:00:00.5 -t 00:00:00.75 "),
                 qPrintable(cut.slot.stage(0).arguments));
        QVERIFY(cut.slot.stage(0).arguments.startsWith(QStringLiteral(" -y -i ")));
        s.dontUseTrimming = true;
        Built whole;
        build(whole, s, {trimmed});
        QVERIFY(!whole.slot.stage(0).arguments.contains(QStringLiteral("-ss")));
        Built cue;
        build(cue, s, {CueTrackEntry(m_wav, 0, 2000, "01", "Intro")});
        QVERIFY(cue.slot.stage(0).arguments.contains(" -ss 00:00:00 -t 00:00:02 "));
        QCOMPARE(cue.slot.stage(0).displayName, QStringLiteral("01 - Artist - Album - Intro"));
        QCOMPARE(cue.run.expectedOutputs(),
                 QStringList{s.naming.outputFolder + "/01 - Intro - Album.wav"});
    }

    void copyAudio()
    {
        FileJobSettings s = Settings(m_dir.path(), RunMethod::CopyAudio, etLAME);
        FileListEntry flac = AudioFileEntry(m_flac);
        QCOMPARE(flac.TrackCodec, QStringLiteral("FLAC"));
        Built b;
        build(b, s, {flac});
        QCOMPARE(labels(b.slot), (QStringList{"Extracting", "Renaming"}));
        const QStringList args = argv(b.slot.stage(0));
        QCOMPARE(args.mid(0, 9), (QStringList{"-y", "-i", m_flac, "-vn", "-acodec", "copy", "-map",
                                              "0:0", "-f"}));
        QCOMPARE(b.slot.stage(0).duration, QStringLiteral("2"));
        QCOMPARE(b.run.expectedOutputs(), QStringList{s.naming.outputFolder + "/tone.flac"});
        QCOMPARE(b.run.totalDuration, qint64(2));
        QCOMPARE(b.run.compressionPairs.size(), 1);

        Built cue;
        build(cue, s, {CueTrackEntry(m_flac, 1000, 2000, "02", "Two")});
        QVERIFY(cue.slot.stage(0).arguments.contains(" -ss 00:00:01 -t 00:00:01 "));
        QVERIFY(cue.run.compressionPairs.isEmpty());
    }

    void entriesThatGetNoStages()
    {
        FileJobSettings s = Settings(m_dir.path(), RunMethod::EncodeAudio, etWAV);
        const QString missing = path(QStringLiteral("src/missing.flac"));
        Built gone;
        build(gone, s, {AudioFileEntry(missing)});
        QCOMPARE(gone.slot.CommandCount(), 0);
        QCOMPARE(gone.log.main, QStringList{missing + " doesn't exist, ignored."});
        QVERIFY(gone.run.expectedOutputs().isEmpty());

        FileJobSettings copy = Settings(m_dir.path(), RunMethod::CopyAudio, etWAV);
        FileListEntry odd = AudioFileEntry(m_wav);
        odd.TrackCodec = QStringLiteral("Speex");
        Built unknown;
        build(unknown, copy, {odd});
        QCOMPARE(unknown.slot.CommandCount(), 0);
        QCOMPARE(unknown.log.main.size(), 1);
        QVERIFY(unknown.run.expectedOutputs().isEmpty());

        // ffmpeg reads Monkey's Audio but cannot write it: refused with the
        // reason instead of a stage that fails and an output that never comes.
        FileListEntry ape = AudioFileEntry(m_wav);
        ape.TrackCodec = QStringLiteral("Monkey's Audio");
        Built refused;
        build(refused, copy, {ape});
        QCOMPARE(refused.slot.CommandCount(), 0);
        QCOMPARE(refused.log.main,
                 QStringList{m_wav + ": the audio stream \"Monkey's Audio\" cannot be copied: "
                                     "ffmpeg cannot write \".ape\" files; convert it with Encode "
                                     "Audio instead. Ignored."});
        QVERIFY(refused.run.expectedOutputs().isEmpty());
        QCOMPARE(refused.run.totalDuration, qint64(0));

        // A trim (or cue track) of no length would give an empty output.
        FileListEntry empty = AudioFileEntry(m_wav);
        empty.StartMs = 1500;
        empty.EndMs = 1500;
        Built noLength;
        build(noLength, s, {empty});
        QCOMPARE(noLength.slot.CommandCount(), 0);
        QCOMPARE(noLength.log.main,
                 QStringList{m_wav + ": the part to convert has no length (from 1500 ms to "
                                     "1500 ms), ignored."});

        FileJobSettings skip = Settings(m_dir.path(), RunMethod::EncodeAudio, etWAV);
        skip.naming.existingFileAction = SkipIt;
        const QString existing = skip.naming.outputFolder + QStringLiteral("/tone.wav");
        QDir().mkpath(skip.naming.outputFolder);
        QFile(existing).open(QIODevice::WriteOnly);
        Built skipped;
        build(skipped, skip, {AudioFileEntry(m_wav)});
        QCOMPARE(skipped.slot.CommandCount(), 0);
        QCOMPARE(skipped.log.main, QStringList{existing + " already exists, so it is skipped."});
        QVERIFY(skipped.run.expectedOutputs().isEmpty());
        QCOMPARE(skipped.run.totalDuration, qint64(0));
        QFile::remove(existing);
    }

    void noAudioStreamGetsOnlyTheRename()
    {
        FileJobSettings s = Settings(m_dir.path(), RunMethod::EncodeAudio, etWAV);
        FileListEntry silent = AudioFileEntry(m_wav);
        silent.TrackId = QStringLiteral("-1");
        Built b;
        build(b, s, {silent});
        QCOMPARE(labels(b.slot), QStringList{"Renaming"});
        QCOMPARE(b.run.expectedOutputs().size(), 1);
        QCOMPARE(b.run.totalDuration, qint64(0));
    }

    void existingOutputsTakeAnIndexAndTheListSaysTheMode()
    {
        FileJobSettings s = Settings(m_dir.path(), RunMethod::EncodeAudio, etWAV);
        s.naming.outputFolder = path(QStringLiteral("indexed"));
        s.naming.existingFileAction = OverwriteIt;
        QDir().mkpath(s.naming.outputFolder);
        QFile(s.naming.outputFolder + "/tone.wav").open(QIODevice::WriteOnly);
        Built over;
        build(over, s, {AudioFileEntry(m_wav)});
        QCOMPARE(over.run.expectedOutputs(), QStringList{s.naming.outputFolder + "/tone.wav"});
        QCOMPARE(RenameListLines(s.tempFolder + "/rename0.txt").value(0), QStringLiteral("3"));

        s.naming.existingFileAction = AddIndexToNewFiles;
        QFile(s.naming.outputFolder + "/tone_1.wav").open(QIODevice::WriteOnly);
        Built index;
        build(index, s, {AudioFileEntry(m_wav)});
        QCOMPARE(index.run.expectedOutputs(), QStringList{s.naming.outputFolder + "/tone_1_2.wav"});
        QCOMPARE(RenameListLines(s.tempFolder + "/rename0.txt").value(0), QStringLiteral("1"));
    }

    void outputFolders()
    {
        FileJobSettings s = Settings(m_dir.path(), RunMethod::EncodeAudio, etWAV);
        s.naming.outputFolder = path(QStringLiteral("tree"));
        s.naming.folderStructure = true;
        s.naming.structureMode = OnlyOneParentFolder;
        Built b;
        build(b, s, {AudioFileEntry(m_wav)});
        const QString folder = s.naming.outputFolder + QStringLiteral("/src_WAV");
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QFileInfo(argv(b.slot.stage(0)).last()).path(), folder);
        QCOMPARE(b.run.expectedOutputs(), QStringList{folder + "/tone.wav"});

        // A file where the folder should be: logged, and the job is still built.
        const QString blocker = path(QStringLiteral("blocker"));
        QFile(blocker).open(QIODevice::WriteOnly);
        s.naming.outputFolder = blocker;
        Built blocked;
        build(blocked, s, {AudioFileEntry(m_wav)});
        QCOMPARE(blocked.log.main.size(), 1);
        QVERIFY2(blocked.log.main.first().startsWith(QStringLiteral("Could not create folder: ") +
                                                     blocker + QStringLiteral("/src_WAV. Exception message: ")),
                 qPrintable(blocked.log.main.first()));
        QVERIFY(blocked.log.main.first().size() >
                QStringLiteral("Could not create folder: . Exception message: ").size() +
                    blocker.size() + 8);
        QCOMPARE(labels(blocked.slot), (QStringList{"Decoding", "Renaming"}));
    }

    void settingsFromTheGeneralSettings()
    {
        GeneralSettings g;
        g.tempFolder = path(QStringLiteral("tmpx/"));
        g.dontUseTrimming = true;
        g.replayGain = true;
        g.replayGainValue = 925;
        g.replayGainAutoLower = false;
        g.replayGainLosslessToLossless = false;
        EffectsSettings effects;
        effects.enabled = true;
        CodecSettings codec;
        codec.sampleRate = 1;
        codec.bitDepth = 2;
        codec.channels = 1;
        CustomOptions custom;
        custom.setText(CodecIndexForKind(etWAV), QStringLiteral("-rf64 auto"));
        const FileJobSettings s =
            FileJobSettings::from(g, QStringLiteral("/o"), false, etFLAC, RunMethod::EncodeAudio,
                                  codec, custom, effects, NamingTagWindow(), BuildTreeTools());
        QCOMPARE(s.tempFolder, path(QStringLiteral("tmpx")));
        QVERIFY(s.dontUseTrimming);
        QVERIFY(s.replayGain.enabled);
        QCOMPARE(s.replayGain.targetLevel, 925);
        QVERIFY(!s.replayGain.autoLower);
        QVERIFY(!s.replayGain.losslessToLossless);
        QVERIFY(s.effects.enabled);
        QCOMPARE(s.decode.codec, etFLAC);
        QCOMPARE(s.decode.sampleRate, QStringLiteral("48000"));
        QCOMPARE(s.decode.bitDepth, QStringLiteral("24"));
        QCOMPARE(s.decode.channels, QStringLiteral("Mono"));
        QCOMPARE(s.decode.wavCustomOptions, QStringLiteral("-rf64 auto"));
        QCOMPARE(s.naming.codec, etFLAC);
        QCOMPARE(s.naming.outputFolder, QStringLiteral("/o"));
    }

    void mergeParts()
    {
        FileJobSettings s = Settings(m_dir.path(), RunMethod::MergeAudio, etLAME);
        FileListEntry video = AudioFileEntry(m_video);
        video.TrackId = QStringLiteral("1");
        MergePartBuilder builder(s, {AudioFileEntry(m_wav), video, AudioFileEntry(m_flac)});
        TEncoder slot;
        RunData run;
        for (int i = 0; i < builder.entryCount(); ++i)
            builder.buildJob(i, 1, slot, run);
        QCOMPARE(labels(slot), (QStringList{"Decoding", "Decoding"}));
        QCOMPARE(slot.stage(1).displayName, QStringLiteral("tone.flac"));
        QVERIFY(!slot.stage(1).arguments.contains(QStringLiteral("-map 0:")));
        QCOMPARE(run.totalDuration, qint64(4));
        QCOMPARE(run.mergeTotalDuration, qint64(4));
        QVERIFY(run.expectedOutputs().isEmpty());
        QCOMPARE(builder.mergeList(),
                 (QStringList{MergeListLine(argv(slot.stage(0)).last()),
                              MergeListLine(argv(slot.stage(1)).last())}));

        s.effects.enabled = true;
        MergePartBuilder withEffects(s, {AudioFileEntry(m_wav)});
        TEncoder effectsSlot;
        RunData effectsRun;
        withEffects.buildJob(0, 1, effectsSlot, effectsRun);
        QCOMPARE(labels(effectsSlot), (QStringList{"Decoding", "Applying effects"}));
        QCOMPARE(withEffects.mergeList(), QStringList{MergeListLine(s.tempFolder + "/sox_0.wav")});
    }

    void mergeListLines()
    {
        QCOMPARE(MergeListLine(QStringLiteral("/t/{A}.wav")), QStringLiteral("file '/t/{A}.wav'"));
        QCOMPARE(MergeListLine(QStringLiteral("/t/it's.wav")),
                 QStringLiteral("file '/t/it'\\''s.wav'"));
    }
};

QTEST_GUILESS_MAIN(TestFileJobBuild)
#include "tst_filejobbuild.moc"
