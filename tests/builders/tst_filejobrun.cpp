// Real conversions: the file builder's jobs run by the scheduler with the
// real decoder, effects tool and rename tool, and the results checked with
// ffprobe.

#include "app/GeneralSettings.h"
#include "builders/CopyStage.h"
#include "builders/FileJobBuilder.h"
#include "engine/RunScheduler.h"
#include "fixtures/BuilderFixtures.h"
#include "fixtures/LyingHeaders.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace BuilderFixtures;

using Run = SchedulerRun;

class TestFileJobRun : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Settings in a fresh pair of folders under name.
    FileJobSettings settings(const QString &name, RunMethod method, TEncoderType codec)
    {
        return Settings(path(name), method, codec);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(LoadMediaInfo());
        QDir().mkpath(path(QStringLiteral("src")));
    }

    void wavMp3AndFlacToWav()
    {
        const QString wav = path("src/one.wav");
        const QString mp3 = path("src/two \"quoted\".mp3");
        const QString flac = path("src/three's.flac");
        const QString broken = path("src/line\nbreak.wav");
        QVERIFY(TestMedia::MakeWav(wav, 2));
        QVERIFY(TestMedia::MakeWav(broken, 1));
        QVERIFY(TestMedia::MakeWithFfmpeg(mp3, 3, {"-c:a", "libmp3lame"}));
        QVERIFY(TestMedia::MakeWithFfmpeg(flac, 1));
        const FileJobSettings s = settings("toWav", RunMethod::EncodeAudio, etWAV);
        Run run;
        QVERIFY2(run.start(s, {AudioFileEntry(wav), AudioFileEntry(mp3), AudioFileEntry(flac),
                               AudioFileEntry(broken)}),
                 qPrintable(run.prompt.calls.join('\n')));
        QVERIFY(run.finish());
        QVERIFY2(run.allOutputsFound(), qPrintable(run.report()));
        const QString out = s.naming.outputFolder;
        QCOMPARE(TestMedia::ProbeCodec(out + "/one.wav"), QStringLiteral("pcm_s16le"));
        QCOMPARE(TestMedia::ProbeCodec(out + "/two \"quoted\".wav"), QStringLiteral("pcm_s16le"));
        QCOMPARE(TestMedia::ProbeCodec(out + "/three's.wav"), QStringLiteral("pcm_s16le"));
        QVERIFY(qAbs(TestMedia::ProbeDuration(out + "/one.wav") - 2.0) < 0.01);
        QVERIFY(qAbs(TestMedia::ProbeDuration(out + "/two \"quoted\".wav") - 3.0) < 0.1);
        QVERIFY(qAbs(TestMedia::ProbeDuration(out + "/three's.wav") - 1.0) < 0.01);
        QVERIFY(qAbs(TestMedia::ProbeDuration(out + "/line break.wav") - 1.0) < 0.01);
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 4);
        // The temporary folder is emptied at the end of the run.
        QCOMPARE(QDir(s.tempFolder).entryList(QDir::Files), QStringList());
    }

    void trimming()
    {
        const QString wav = path("src/long.wav");
        QVERIFY(TestMedia::MakeWav(wav, 3));
        FileListEntry trimmed = AudioFileEntry(wav);
        trimmed.StartMs = 500;
        trimmed.EndMs = 2000;
        FileListEntry track = CueTrackEntry(wav, 1000, 2500, "02", "Two");

        FileJobSettings cut = settings("trimmed", RunMethod::EncodeAudio, etWAV);
        Run first;
        QVERIFY(first.start(cut, {trimmed, track}));
        QVERIFY(first.finish());
        QVERIFY2(first.allOutputsFound(), qPrintable(first.report()));
        QVERIFY(qAbs(TestMedia::ProbeDuration(cut.naming.outputFolder + "/long.wav") - 1.5) < 0.01);
        QVERIFY(qAbs(TestMedia::ProbeDuration(cut.naming.outputFolder + "/02 - Two - Album.wav") -
                     1.5) < 0.01);

        FileJobSettings whole = settings("untrimmed", RunMethod::EncodeAudio, etWAV);
        whole.dontUseTrimming = true;
        Run second;
        QVERIFY(second.start(whole, {trimmed}));
        QVERIFY(second.finish());
        QVERIFY(qAbs(TestMedia::ProbeDuration(whole.naming.outputFolder + "/long.wav") - 3.0) < 0.01);
    }

    // A source whose container header claims another length than its audio
    // holds is converted and copied all the same: the length the output is
    // held to is measured from the source's packets, and the main log says
    // where the header disagreed.
    void lyingHeadersAreMeasured_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("output");
        QTest::addColumn<double>("seconds");

        const int encode = int(RunMethod::EncodeAudio), copy = int(RunMethod::CopyAudio);
        QTest::newRow("Opus claiming 12.73 s, to FLAC")
            << "long-end.opus" << encode << int(etFLAC) << "long-end.flac" << 11.35;
        QTest::newRow("Opus claiming 12.73 s, to MP3")
            << "long-end.opus" << encode << int(etLAME) << "long-end.mp3" << 11.35;
        QTest::newRow("Opus claiming 12.73 s, copied")
            << "long-end.opus" << copy << int(etLAME) << "long-end.opus" << 11.35;
        QTest::newRow("Ogg Vorbis recorded mid-stream, copied")
            << "mid-stream.ogg" << copy << int(etLAME) << "mid-stream.ogg" << 3.0;
        QTest::newRow("WMA claiming 1.9 s, copied")
            << "short.wma" << copy << int(etLAME) << "short.wma" << 3.0;
        QTest::newRow("WMA claiming 1.9 s, to WAV")
            << "short.wma" << encode << int(etWAV) << "short.wav" << 3.0;
    }

    void lyingHeadersAreMeasured()
    {
        QFETCH(QString, source);
        QFETCH(int, method);
        QFETCH(int, codec);
        QFETCH(QString, output);
        QFETCH(double, seconds);

        const QString folder = path(QStringLiteral("lying"));
        if (!QFileInfo::exists(folder + "/mid-stream.ogg")) {
            QDir().mkpath(folder);
            const QString opusWav = folder + "/opus.wav";
            const QString wav = folder + "/three.wav";
            QVERIFY(TestMedia::MakeWav(opusWav, 11.35, 48000));
            QVERIFY(TestMedia::MakeWav(wav, 3));
            QCOMPARE(QProcess::execute("opusenc", {"--quiet", opusWav, folder + "/good.opus"}), 0);
            QVERIFY(LyingHeaders::ShiftOggGranules(folder + "/good.opus",
                                                   folder + "/long-end.opus", 65760, true));
            QCOMPARE(QProcess::execute("oggenc", {"-Q", wav, "-o", folder + "/good.ogg"}), 0);
            QVERIFY(LyingHeaders::ShiftOggGranules(folder + "/good.ogg", folder + "/mid-stream.ogg",
                                                   qint64(97390) * 44100, false));
            QVERIFY(TestMedia::MakeWithFfmpeg(folder + "/good.wma", 3, {"-c:a", "wmav2"}));
            QVERIFY(LyingHeaders::SetAsfDuration(folder + "/good.wma", folder + "/short.wma", 1900));
        }
        const FileListEntry entry = AudioFileEntry(folder + "/" + source);
        // What libmediainfo reads in the header is not what the audio holds.
        QVERIFY2(qAbs(entry.OriginalLengthMs / 1000.0 - seconds) > 0.9,
                 qPrintable(QString::number(entry.OriginalLengthMs)));

        const FileJobSettings s = settings(QStringLiteral("lying-") + QTest::currentDataTag(),
                                           RunMethod(method), TEncoderType(codec));
        Run run;
        QVERIFY(run.start(s, {entry}));
        QVERIFY(run.finish());
        QVERIFY2(run.allOutputsFound(), qPrintable(run.report()));
        const QString made = s.naming.outputFolder + "/" + output;
        QVERIFY2(qAbs(TestMedia::ProbeDuration(made) - seconds) < 0.1 ||
                     RunMethod(method) == RunMethod::CopyAudio,
                 qPrintable(QString::number(TestMedia::ProbeDuration(made))));
        QCOMPARE(run.log.main.filter(QStringLiteral("its header gives a length of ")).size(), 1);
        QVERIFY2(!run.log.main.filter(entry.SourceFile + QStringLiteral(": its header gives")).isEmpty(),
                 qPrintable(run.report()));
    }

    // A cue track of a FLAC album is held to the samples of its cut: a good
    // encoder's FLAC is verified, and one whose FLAC holds one changed sample
    // (the same count) fails.
    void cueTrackOfFlacAlbumIsComparedBySamples_data()
    {
        QTest::addColumn<bool>("alter");
        QTest::newRow("the real flac") << false;
        QTest::newRow("a flac that changes one sample") << true;
    }

    void cueTrackOfFlacAlbumIsComparedBySamples()
    {
        QFETCH(bool, alter);
        const QString wav = path("src/album-samples.wav");
        const QString flac = path("src/album-samples.flac");
        if (!QFileInfo::exists(flac)) {
            QVERIFY(TestMedia::MakeWav(wav, 4));
            QCOMPARE(QProcess::execute("flac", {"-s", "-f", "-o", flac, wav}), 0);
        }
        FileJobSettings s = settings(alter ? "cue-altered" : "cue-real", RunMethod::EncodeAudio, etFLAC);
        if (alter) {
            // Encodes a copy of the WAV it is given with one byte of audio changed.
            const QString fakes = path("fake-flac");
            QDir().mkpath(fakes);
            QFile script(fakes + "/flac");
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n"
                         "n=0\n"
                         "for a in \"$@\"; do\n"
                         "  case \"$a\" in *.wav) if [ -f \"$a\" ]; then\n"
                         "    cp \"$a\" \"$a.changed\"\n"
                         "    printf '\\001' | dd of=\"$a.changed\" bs=1 seek=4000 conv=notrunc 2>/dev/null\n"
                         "    a=\"$a.changed\"; fi;;\n"
                         "  esac\n"
                         "  set -- \"$@\" \"$a\"; n=$((n+1))\n"
                         "done\n"
                         "shift $((n))\n"
                         "exec /usr/bin/flac \"$@\"\n");
            script.close();
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
            s.tools = ToolTable::resolve(TestMedia::ProgramDir(),
                                         fakes + ":" + qEnvironmentVariable("PATH"));
        }
        FileListEntry track = CueTrackEntry(flac, 1000, 2500, "02", "Two");
        track.TrackCodec = QStringLiteral("FLAC");
        Run run;
        QVERIFY(run.start(s, {track}));
        QVERIFY(run.finish());
        const QString out = s.naming.outputFolder + "/02 - Two - Album.flac";
        if (!alter) {
            QVERIFY2(run.allOutputsFound(), qPrintable(run.report()));
            QVERIFY(qAbs(TestMedia::ProbeDuration(out) - 1.5) < 0.01);
            return;
        }
        QVERIFY(!run.allOutputsFound());
        QVERIFY2(!run.log.main.filter(QStringLiteral("its samples differ from the source's")).isEmpty(),
                 qPrintable(run.report()));
    }

    void copyAudioKeepsThePackets()
    {
        const QString mp4 = path("src/clip.mp4");
        const QString mp3 = path("src/song.mp3");
        QVERIFY(MakeVideoWithTwoAudioStreams(mp4));
        QVERIFY(TestMedia::MakeWithFfmpeg(mp3, 2, {"-c:a", "libmp3lame", "-b:a", "96k"}));
        FileListEntry video = AudioFileEntry(mp4);
        video.TrackId = QStringLiteral("1");
        video.TrackDescriptions = QStringList{"1, AAC", "2, AAC"};
        QCOMPARE(video.TrackCodec, QStringLiteral("AAC"));
        const FileListEntry audio = AudioFileEntry(mp3);
        QCOMPARE(audio.TrackCodec, QStringLiteral("MPEG Audio Layer 3"));

        const FileJobSettings s = settings("copy", RunMethod::CopyAudio, etLAME);
        Run run;
        QVERIFY(run.start(s, {video, audio}));
        QVERIFY(run.finish());
        QVERIFY2(run.allOutputsFound(), qPrintable(run.report()));
        const QString m4a = s.naming.outputFolder + "/clip.m4a";
        const QString copied = s.naming.outputFolder + "/song.mp3";
        QCOMPARE(TestMedia::ProbeCodec(m4a), QStringLiteral("aac"));
        const QString sourceHash = AudioPacketHash(mp4, QStringLiteral("0:a:0"));
        QVERIFY(!sourceHash.isEmpty());
        QCOMPARE(AudioPacketHash(m4a), sourceHash);
        QVERIFY(AudioPacketHash(mp4, QStringLiteral("0:a:1")) != sourceHash);
        QCOMPARE(AudioPacketHash(copied), AudioPacketHash(mp3));
    }

    // A copied cut of a FLAC or WavPack stream would keep the whole file's
    // length and checksum in its header; the outputs must decode cleanly
    // with the codec's own tool and hold exactly the cut's length.
    void copyAudioCutsDecode()
    {
        const QString wav = path("src/album-copy.wav");
        const QString flac = path("src/album-copy.flac");
        const QString wv = path("src/album-copy.wv");
        QVERIFY(TestMedia::MakeWav(wav, 6));
        QVERIFY(TestMedia::MakeWithFfmpeg(flac, 6));
        QCOMPARE(QProcess::execute("wavpack", {"-q", "-y", wav, "-o", wv}), 0);
        const FileJobSettings s = settings("copycut", RunMethod::CopyAudio, etLAME);
        Run run;
        FileListEntry flacTrack = CueTrackEntry(flac, 2000, 5000, "02", "Flac");
        flacTrack.TrackCodec = QStringLiteral("FLAC");
        FileListEntry wvTrack = CueTrackEntry(wv, 1000, 3500, "03", "Pack");
        wvTrack.TrackCodec = QStringLiteral("WavPack");
        QVERIFY(run.start(s, {flacTrack, wvTrack}));
        QVERIFY(run.finish());
        QVERIFY2(run.allOutputsFound(), qPrintable(run.report()));
        const QString flacOut = s.naming.outputFolder + "/02 - Flac - Album.flac";
        const QString wvOut = s.naming.outputFolder + "/03 - Pack - Album.wv";
        QVERIFY2(QFile::exists(flacOut), qPrintable(QDir(s.naming.outputFolder).entryList().join(", ")));
        QCOMPARE(QProcess::execute("flac", {"-s", "-t", flacOut}), 0);
        QCOMPARE(QProcess::execute("wvunpack", {"-q", "-v", wvOut}), 0);
        QVERIFY(qAbs(TestMedia::ProbeDuration(flacOut) - 3.0) < 0.01);
        QVERIFY(qAbs(TestMedia::ProbeDuration(wvOut) - 2.5) < 0.01);
        QCOMPARE(TestMedia::ProbeCodec(flacOut), QStringLiteral("flac"));
        QCOMPARE(TestMedia::ProbeCodec(wvOut), QStringLiteral("wavpack"));
    }

    // Extensions that name no container ffmpeg picks by itself still copy.
    void copyToEveryAacExtension()
    {
        const QString m4a = path("src/ring.m4a");
        QVERIFY(TestMedia::MakeWithFfmpeg(m4a, 1, {"-c:a", "aac"}));
        const QString hash = AudioPacketHash(m4a);
        QVERIFY(!hash.isEmpty());
        const FileListEntry entry = AudioFileEntry(m4a);
        QVector<EncoderStage> stages;
        QStringList outputs;
        for (int aac = 0; aac < 5; ++aac) {
            CopyRequest copy;
            copy.source = m4a;
            copy.extension = GetCopyExtension(entry.TrackCodec,
                                              GeneralSettingsLists::AacExtensions().at(aac));
            copy.output = path("src/ring-copy") + copy.extension;
            outputs.append(copy.output);
            stages.append(CopyStage(copy, JobValues{m4a, "0", "ring.m4a", "1"},
                                    BuildTreeTools().path(ToolRole::DecoderTool)));
        }
        QCOMPARE(outputs.last(), path("src/ring-copy.m4r"));
        const SlotRunResult run = RunStages(stages);
        QVERIFY(run.finished);
        QVERIFY2(run.mainLog.isEmpty(), qPrintable((run.mainLog + run.output).join('\n')));
        for (const QString &output : outputs) {
            QCOMPARE(TestMedia::ProbeCodec(output), QStringLiteral("aac"));
            if (!output.endsWith(QLatin1String(".aac"))) // ADTS frames carry their own headers
                QCOMPARE(AudioPacketHash(output), hash);
        }
    }

    void theChosenStreamIsConverted()
    {
        const QString first = path("src/first.mp4");
        const QString second = path("src/second.mp4");
        QVERIFY(MakeVideoWithTwoAudioStreams(first));
        QVERIFY(QFile::copy(first, second));
        auto entry = [](const QString &file, const QString &id) {
            FileListEntry e = AudioFileEntry(file);
            e.TrackId = id;
            e.TrackDescriptions = QStringList{"1, AAC", "2, AAC"};
            return e;
        };
        const FileJobSettings s = settings("streams", RunMethod::EncodeAudio, etWAV);
        Run run;
        QVERIFY(run.start(s, {entry(first, "1"), entry(second, "2")}));
        QVERIFY(run.finish());
        QVERIFY2(run.allOutputsFound(), qPrintable(run.report()));
        QCOMPARE(ProbeChannels(s.naming.outputFolder + "/first.wav"), 1);
        QVERIFY(qAbs(TestMedia::ProbeDuration(s.naming.outputFolder + "/first.wav") - 1.0) < 0.1);
        QCOMPARE(ProbeChannels(s.naming.outputFolder + "/second.wav"), 2);
        QVERIFY(qAbs(TestMedia::ProbeDuration(s.naming.outputFolder + "/second.wav") - 2.0) < 0.1);
    }

    void wavOutputWithEffects()
    {
        const QString wav = path("src/fx.wav");
        QVERIFY(TestMedia::MakeWav(wav, 2));
        FileJobSettings s = settings("effects", RunMethod::EncodeAudio, etWAV);
        s.effects.enabled = true;
        s.effects.volume = true;
        s.effects.volumeText = QStringLiteral("50");
        s.effects.speedText = QStringLiteral("200");
        Run run;
        QVERIFY(run.start(s, {AudioFileEntry(wav)}));
        QVERIFY(run.finish());
        QVERIFY2(run.allOutputsFound(), qPrintable(run.report()));
        const QString out = s.naming.outputFolder + "/fx.wav";
        QVERIFY(qAbs(TestMedia::ProbeDuration(out) - 1.0) < 0.02);
        QCOMPARE(QDir(s.naming.outputFolder).entryList(QDir::Files), QStringList{"fx.wav"});
    }

    void flacWithEffects()
    {
        const QString wav = path("src/fast.wav");
        QVERIFY(TestMedia::MakeWav(wav, 2));
        FileJobSettings s = settings("flacfx", RunMethod::EncodeAudio, etFLAC);
        s.effects.enabled = true;
        s.effects.speedText = QStringLiteral("200");
        Run run;
        QVERIFY(run.start(s, {AudioFileEntry(wav)}));
        QVERIFY(run.finish());
        QVERIFY2(run.allOutputsFound(), qPrintable(run.report()));
        const QString out = s.naming.outputFolder + "/fast.flac";
        QCOMPARE(TestMedia::ProbeCodec(out), QStringLiteral("flac"));
        QVERIFY(qAbs(TestMedia::ProbeDuration(out) - 1.0) < 0.02);
    }

    void mp3WithTagsAndReplayGain()
    {
        const QString wav = path("src/gain.wav");
        QVERIFY(TestMedia::MakeWav(wav, 2));
        FileJobSettings s = settings("gain", RunMethod::EncodeAudio, etLAME);
        s.replayGain.enabled = true;
        s.general.copyTags = true;
        FileListEntry entry = AudioFileEntry(wav);
        entry.Tags.Title = QStringLiteral("Tïtle \"quoted\"");
        entry.Tags.Artist = QStringLiteral("Ärtist");
        Run run;
        QVERIFY(run.start(s, {entry}));
        QVERIFY(run.finish());
        QVERIFY2(run.allOutputsFound(), qPrintable(run.report()));
        const QString out = s.naming.outputFolder + "/gain.mp3";
        QCOMPARE(TestMedia::ProbeCodec(out), QStringLiteral("mp3"));
        const QByteArray bytes = fileBytes(out);
        QVERIFY(bytes.contains("APETAGEX"));
        QVERIFY(bytes.contains("REPLAYGAIN_TRACK_GAIN"));
        QCOMPARE(TestMedia::ProbeTag(out, QStringLiteral("title")), entry.Tags.Title);
        QCOMPARE(TestMedia::ProbeTag(out, QStringLiteral("artist")), entry.Tags.Artist);
    }

    void skippedOutputsGiveNoCommands()
    {
        const QString wav = path("src/skip.wav");
        QVERIFY(TestMedia::MakeWav(wav, 1));
        FileJobSettings s = settings("skip", RunMethod::EncodeAudio, etWAV);
        s.naming.existingFileAction = SkipIt;
        QDir().mkpath(s.naming.outputFolder);
        const QString existing = s.naming.outputFolder + "/skip.wav";
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep");
        }
        Run run;
        QVERIFY(!run.start(s, {AudioFileEntry(wav)}));
        QCOMPARE(run.prompt.calls,
                 QStringList{"message|Error|No commands created. This may be due to invalid source "
                             "files or maybe output file already exists and you selected to skip if "
                             "it exists."});
        QVERIFY(run.log.main.contains(existing + " already exists, so it is skipped."));
        QCOMPARE(fileBytes(existing), QByteArray("keep"));
    }

private:
    static QByteArray fileBytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

QTEST_GUILESS_MAIN(TestFileJobRun)
#include "tst_filejobrun.moc"
