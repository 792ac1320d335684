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
        QCOMPARE(TestMedia::Run("metaflac", {"--set-tag=TITLE=The \"Best\" Of \"x\"",
                                             "--set-tag=ARTIST=Ann", "--set-tag=ARTIST=Bob \"B\"",
                                             "--set-tag=TRACKNUMBER=5", m_flac})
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
        QVERIFY2(run.start(s, {read(m_flac), read(m_m4a)}), qPrintable(run.prompt.calls.join('\n')));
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
                QCOMPARE(TestMedia::ProbeTag(out, "title"), QStringLiteral("The \"Best\" Of \"x\""));
                QCOMPARE(TestMedia::ProbeTag(out, "artist"), QStringLiteral("Ann; Bob \"B\""));
                QVERIFY(TestMedia::ProbeTag(out, "track").startsWith(QLatin1String("05")) ||
                        TestMedia::ProbeTag(out, "track").startsWith(QLatin1String("5")));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestTagValues)
#include "tst_tagvalues.moc"
