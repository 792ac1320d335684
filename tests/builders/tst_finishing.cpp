// The finishing stages: ReplayGain per codec with its offset and lossless
// rules, run by the real gain tools, and the rename stage's values.

#include "builders/FinishingStages.h"
#include "common/CommandLine.h"
#include "fixtures/BuilderFixtures.h"
#include "fixtures/TestMedia.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace BuilderFixtures;

Q_DECLARE_METATYPE(ReplayGainSettings)

namespace {

const JobValues Job{QStringLiteral("/s/a.flac"), QStringLiteral("5"), QStringLiteral("a.flac"),
                    QStringLiteral("42")};

ReplayGainSettings gainOn(int level = 890, bool autoLower = true, bool l2l = false)
{
    ReplayGainSettings s;
    s.enabled = true;
    s.targetLevel = level;
    s.autoLower = autoLower;
    s.losslessToLossless = l2l;
    return s;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFinishing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offsets_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("offset");
        QTest::newRow("default 89 dB") << 890 << "0";
        QTest::newRow("92.5 dB") << 925 << "3.5";
        QTest::newRow("lowest") << 750 << "-14";
        QTest::newRow("highest") << 1000 << "11";
        QTest::newRow("a tenth") << 889 << "-0.1";
    }
    void offsets()
    {
        QFETCH(int, level);
        QFETCH(QString, offset);
        QCOMPARE(ReplayGainOffset(level), offset);
    }

    void commands_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<ReplayGainSettings>("settings");
        QTest::addColumn<bool>("losslessSource");
        QTest::addColumn<bool>("losslessTags");
        QTest::addColumn<int>("kind"); // -1: no stage
        QTest::addColumn<QString>("arguments");
        const QString out = QStringLiteral("\"/o/{G}.x\"");
        for (int codec : {etFDKAAC, etFFMpegAAC, etFHGAAC, etNeroAAC, etQAAC}) {
            QTest::addRow("AAC %d at 92.5 dB", codec)
                << codec << gainOn(925) << false << false << int(etAACGain)
                << " -r -t -p -k  /d 3.5 " + out;
        }
        QTest::newRow("AAC without auto lower") << int(etQAAC) << gainOn(890, false) << false
                                                << false << int(etAACGain)
                                                << " -r -t -p /c  /d 0 " + out;
        QTest::newRow("LAME at 92.5 dB") << int(etLAME) << gainOn(925) << false << false
                                         << int(etMP3Gain) << " -r -t -p -k  -d 3.5 " + out;
        QTest::newRow("LAME without auto lower") << int(etLAME) << gainOn(880, false) << false
                                                 << false << int(etMP3Gain)
                                                 << " -r -t -p /c  -d -1 " + out;
        QTest::newRow("Ogg") << int(etOgg) << gainOn() << false << false << int(etVorbisGain)
                             << " -s  -a " + out;
        QTest::newRow("FLAC from lossy") << int(etFLAC) << gainOn(890, true, true) << false
                                         << false << int(etMetaFlac) << " --add-replay-gain " + out;
        QTest::newRow("FLAC from lossless, copying") << int(etFLAC) << gainOn(890, true, true)
                                                     << true << true << -1 << "";
        QTest::newRow("FLAC from lossless, not copying") << int(etFLAC) << gainOn() << true << true
                                                         << int(etMetaFlac)
                                                         << " --add-replay-gain " + out;
        QTest::newRow("FLACCL always") << int(etFLACCL) << gainOn(890, true, true) << true << true
                                       << int(etMetaFlac) << " --add-replay-gain " + out;
        QTest::newRow("MPC") << int(etMPC) << gainOn() << false << false << int(etMPCGain)
                             << " " + out;
        QTest::newRow("WavPack, Debian spelling") << int(etWavPack) << gainOn() << false << false
                                                  << int(etWVGain) << " -a " + out;
        QTest::newRow("WavPack, lossless tags") << int(etWavPack) << gainOn() << false << true
                                                << -1 << "";
        QTest::newRow("WavPack, copying from lossless") << int(etWavPack) << gainOn(890, true, true)
                                                        << false << false << -1 << "";
        for (int codec : {etFFMpegAC3, etOpus, etWMA, etFFmpegALAC, etAPE, etTAK, etTTA, etAIFF,
                          etWAV, etDCA})
            QTest::addRow("no gain for %d", codec) << codec << gainOn() << false << false << -1 << "";
    }
    void commands()
    {
        QFETCH(int, codec);
        QFETCH(ReplayGainSettings, settings);
        QFETCH(bool, losslessSource);
        QFETCH(bool, losslessTags);
        QFETCH(int, kind);
        QFETCH(QString, arguments);
        GainSource source;
        source.losslessSource = losslessSource;
        source.losslessTags = losslessTags;
        const auto stage = ReplayGainStage(TEncoderType(codec), settings, source,
                                           QStringLiteral("/o/{G}.x"), Job, BuildTreeTools());
        QCOMPARE(stage.has_value(), kind >= 0);
        if (!stage)
            return;
        QCOMPARE(int(stage->kind), kind);
        QCOMPARE(stage->arguments, arguments);
        QCOMPARE(stage->label, QStringLiteral("ReplayGain"));
        QCOMPARE(stage->duration, QStringLiteral("1"));
        QCOMPARE(stage->source, Job.source);
        QCOMPARE(stage->fileIndex, Job.fileIndex);
        QCOMPARE(stage->displayName, Job.displayName);
        QVERIFY2(!stage->executable.isEmpty(), "the gain tool is found");

        settings.enabled = false;
        QVERIFY(!ReplayGainStage(TEncoderType(codec), settings, source, QStringLiteral("/o/x"), Job,
                                 BuildTreeTools()));
    }

    // The Debian gain tools accept the stage as built and leave their values
    // in the file.
    void realGainTools_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("make");  // ffmpeg output options, or a tool run
        QTest::addColumn<QByteArray>("marker"); // bytes the tool leaves in the file
        QTest::newRow("mp3gain") << int(etLAME) << "a b.mp3" << QStringList{"-c:a", "libmp3lame"}
                                 << QByteArray("REPLAYGAIN_TRACK_GAIN");
        QTest::newRow("vorbisgain") << int(etOgg) << "a b.ogg" << QStringList{"-c:a", "libvorbis"}
                                    << QByteArray("REPLAYGAIN_TRACK_GAIN");
        QTest::newRow("metaflac") << int(etFLAC) << "a b.flac" << QStringList{"-c:a", "flac"}
                                  << QByteArray("REPLAYGAIN_TRACK_GAIN");
        QTest::newRow("wvgain") << int(etWavPack) << "a b.wv" << QStringList{"-c:a", "wavpack"}
                                << QByteArray("REPLAYGAIN_TRACK_GAIN");
        QTest::newRow("mpcgain") << int(etMPC) << "a b.mpc" << QStringList{"mpcenc"}
                                 << QByteArray("RG");
    }
    void realGainTools()
    {
        QFETCH(int, codec);
        QFETCH(QString, name);
        QFETCH(QStringList, make);
        QFETCH(QByteArray, marker);
        QTemporaryDir dir;
        const QString file = dir.filePath(name);
        if (make.first() == QLatin1String("mpcenc")) {
            const QString wav = dir.filePath(QStringLiteral("in.wav"));
            QVERIFY(TestMedia::MakeWav(wav, 2));
            QCOMPARE(TestMedia::Run(QStringLiteral("mpcenc"), {wav, file}).exitCode, 0);
        } else {
            QVERIFY(TestMedia::MakeWithFfmpeg(file, 2, make));
        }
        const QByteArray before = fileBytes(file);
        const auto stage = ReplayGainStage(TEncoderType(codec), gainOn(925), GainSource(), file, Job,
                                           BuildTreeTools());
        QVERIFY(stage);
        const SlotRunResult run = RunStages({*stage});
        QVERIFY(run.finished);
        QVERIFY2(run.mainLog.isEmpty(), qPrintable((run.mainLog + run.output).join('\n')));
        const QByteArray after = fileBytes(file);
        QVERIFY(after != before);
        QVERIFY2(after.toUpper().contains(marker), qPrintable(run.output.join('\n')));
    }

    void renameStage()
    {
        const QString list = RenameListPath(QStringLiteral("/tmp/sm"), QStringLiteral("12"));
        QCOMPARE(list, QStringLiteral("/tmp/sm/rename12.txt"));
        const EncoderStage stage = RenameStage(list, Job, QStringLiteral("/p/namesetter"));
        QCOMPARE(stage.arguments, QStringLiteral("\" \" \"/tmp/sm/rename12.txt\""));
        QCOMPARE(SplitArguments(stage.arguments), QStringList{list});
        QCOMPARE(stage.kind, etRenameTool);
        QCOMPARE(stage.label, QStringLiteral("Renaming"));
        QCOMPARE(stage.duration, QStringLiteral("42"));
        QCOMPARE(stage.executable, QStringLiteral("/p/namesetter"));
        QCOMPARE(stage.tempFiles, QString());
    }
};

QTEST_GUILESS_MAIN(TestFinishing)
#include "tst_finishing.moc"
