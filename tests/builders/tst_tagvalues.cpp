// Tag values read from a source arrive in the outputs as they were: double
// quotes kept (they are quoted on every command line and in the tag file),
// the values of a two-artist field joined with "; ", and no track or disc
// number made up for a source that has none. Real sources, real encoders and
// tag tool; the outputs read back with ffprobe.

#include "builders/FileJobBuilder.h"
#include "fixtures/BuilderFixtures.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"
#include "intake/FileListSource.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace BuilderFixtures;

class TestTagValues : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_flac; // TITLE with quotes, two ARTIST fields, TRACKNUMBER 5
    QString m_m4a;  // a title, no track or disc number

    FileListEntry read(const QString &path)
    {
        AddSourceSettings settings;
        settings.tempFolder = m_dir.filePath("addtemp");
        settings.probeTool = QStandardPaths::findExecutable("ffprobe");
        RecordingLog log;
        const CompletedSource done = AddSource(path, settings, &log);
        return done.items.isEmpty() ? FileListEntry() : done.items.first().Entry;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(LoadMediaInfo());
        QDir().mkpath(m_dir.filePath("addtemp"));
        m_flac = m_dir.filePath("quoted.flac");
        QVERIFY(TestMedia::MakeWithFfmpeg(m_flac, 1));
        QCOMPARE(TestMedia::Run("metaflac",
                                {"--set-tag=TITLE=The \"Best\" Of \"x\"", "--set-tag=ARTIST=Ann",
                                 "--set-tag=ARTIST=Bob \"B\"", "--set-tag=TRACKNUMBER=5", m_flac})
                     .exitCode,
                 0);
        m_m4a = m_dir.filePath("plain.m4a");
        QVERIFY(TestMedia::MakeWithFfmpeg(m_m4a, 1, {"-c:a", "aac", "-metadata", "title=Plain"}));
    }

    void sourceRecords()
    {
        const FileListEntry flac = read(m_flac);
        QCOMPARE(flac.Tags.Title, QStringLiteral("The \"Best\" Of \"x\""));
        QCOMPARE(flac.Tags.Artist, QStringLiteral("Ann; Bob \"B\""));
        QCOMPARE(flac.Tags.SafeTitle, QStringLiteral("The Best Of x"));
        const FileListEntry m4a = read(m_m4a);
        QCOMPARE(m4a.Tags.Title, QStringLiteral("Plain"));
        QCOMPARE(m4a.Tags.TrackNumber, QString());
        QCOMPARE(m4a.Tags.DiscNumber, QString());
    }

    // A FLAC whose cover sits in PICTURE blocks with no VORBIS_COMMENT block:
    // the cover is embedded in MP3 and Opus outputs.
    void coverWithoutCommentBlock_data()
    {
        QTest::addColumn<int>("codec");
        QTest::newRow("mp3") << int(etLAME);
        QTest::newRow("opus") << int(etOpus);
    }

    void coverWithoutCommentBlock()
    {
        QFETCH(int, codec);
        const QString png = m_dir.filePath("cover.png");
        if (!QFile::exists(png)) {
            QCOMPARE(TestMedia::Run("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                               "color=c=red:s=16x16", "-frames:v", "1", png})
                         .exitCode,
                     0);
        }
        const QString wav = m_dir.filePath("plain.wav");
        QVERIFY(TestMedia::MakeWav(wav, 1));
        const QString flac = m_dir.filePath("coveronly.flac");
        QCOMPARE(TestMedia::Run("flac", {"-s", "-f", "--picture=" + png, wav, "-o", flac}).exitCode,
                 0);
        QCOMPARE(
            TestMedia::Run("metaflac", {"--remove", "--block-type=VORBIS_COMMENT", flac}).exitCode,
            0);
        QVERIFY(!TestMedia::Run("metaflac", {"--list", flac}).output.contains("VORBIS_COMMENT"));

        const FileListEntry entry = read(flac);
        QCOMPARE(entry.Tags.ImageType, QStringLiteral("png"));
        const TEncoderType kind = TEncoderType(codec);
        FileJobSettings s = Settings(m_dir.filePath(QStringLiteral("cover%1").arg(codec)),
                                     RunMethod::EncodeAudio, kind);
        s.general.copyTags = true;
        s.general.artwork = true;
        s.general.artworkMode = 1; // embed
        SchedulerRun run;
        QVERIFY2(run.start(s, {entry}), qPrintable(run.prompt.calls.join('\n')));
        QVERIFY(run.finish());
        QVERIFY2(run.allOutputsFound(), qPrintable(run.report()));
        const QStringList outputs = QDir(s.naming.outputFolder).entryList(QDir::Files);
        QCOMPARE(outputs.size(), 1);
        const QString out = s.naming.outputFolder + "/" + outputs.first();
        // The embedded picture, extracted again, is the source's PNG.
        const QString back = m_dir.filePath(QStringLiteral("back%1.png").arg(codec));
        QCOMPARE(TestMedia::Run(
                     "ffmpeg", {"-y", "-loglevel", "error", "-i", out, "-an", "-c:v", "copy", back})
                     .exitCode,
                 0);
        QFile a(png), b(back);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
    }

    void outputs_data()
    {
        QTest::addColumn<int>("codec");
        QTest::newRow("lame switches") << int(etLAME);
        QTest::newRow("flac switches") << int(etFLAC);
        QTest::newRow("opus switches") << int(etOpus);
        QTest::newRow("ogg switches") << int(etOgg);
        QTest::newRow("aac through the tag tool") << int(etFFMpegAAC);
        QTest::newRow("wavpack through the tag tool") << int(etWavPack);
    }

    void outputs()
    {
        QFETCH(int, codec);
        const TEncoderType kind = TEncoderType(codec);
        const QString root = m_dir.filePath(QStringLiteral("run%1").arg(codec));
        FileJobSettings s = Settings(root, RunMethod::EncodeAudio, kind);
        s.general.copyTags = true;
        SchedulerRun run;
        QVERIFY2(run.start(s, {read(m_flac), read(m_m4a)}),
                 qPrintable(run.prompt.calls.join('\n')));
        QVERIFY(run.finish());
        QVERIFY2(run.allOutputsFound(), qPrintable(run.report()));
        const QStringList outputs = QDir(s.naming.outputFolder).entryList(QDir::Files);
        QCOMPARE(outputs.size(), 2);
        for (const QString &name : outputs) {
            const QString out = s.naming.outputFolder + "/" + name;
            if (name.startsWith("plain")) {
                QCOMPARE(TestMedia::ProbeTag(out, "title"), QStringLiteral("Plain"));
                QCOMPARE(TestMedia::ProbeTag(out, "track"), QString());
                QCOMPARE(TestMedia::ProbeTag(out, "disc"), QString());
            } else {
                QCOMPARE(TestMedia::ProbeTag(out, "title"),
                         QStringLiteral("The \"Best\" Of \"x\""));
                QCOMPARE(TestMedia::ProbeTag(out, "artist"), QStringLiteral("Ann; Bob \"B\""));
                QVERIFY(TestMedia::ProbeTag(out, "track").startsWith(QLatin1String("05")) ||
                        TestMedia::ProbeTag(out, "track").startsWith(QLatin1String("5")));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestTagValues)
#include "tst_tagvalues.moc"
