// Real runs of every encoder that may read its source itself, once with
// "Check if input needs decoding to wav" on and once off: the command log
// shows which decode ran (none, flac or ffmpeg), and the two outputs of each
// source hold the same audio (decoded PCM) and the same tags and pictures.

#include "builders/FileJobBuilder.h"
#include "fixtures/BuilderFixtures.h"
#include "fixtures/CompanionMedia.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(TEncoderType)

using namespace BuilderFixtures;

namespace
{

TestMedia::ToolResult tool(const QString &program, const QStringList &args)
{
    return TestMedia::Run(program, args);
}

// The MD5 of the decoded audio as 32-bit samples (a 24-bit output keeps
// every bit).
QString audioMd5(const QString &path)
{
    const TestMedia::ToolResult r =
        tool(QStringLiteral("ffmpeg"),
             {"-v", "error", "-i", path, "-map", "0:a:0", "-c:a", "pcm_s32le", "-f", "md5", "-"});
    return r.exitCode == 0 ? r.output.trimmed() : QStringLiteral("error: ") + r.output;
}

// Every tag of the file and its streams, and the streams themselves (an
// embedded picture is a stream), one per line.
QStringList tagsAndStreams(const QString &path)
{
    const TestMedia::ToolResult r =
        tool(QStringLiteral("ffprobe"),
             {"-v", "error", "-show_entries",
              "stream=codec_type,codec_name:stream_tags:format_tags", "-of", "compact=p=0", path});
    return r.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Which decode of a source the command log holds: "ffmpeg", "flac" or "none".
QString decodeOf(const QStringList &commands, const QString &source)
{
    const QString quoted = QLatin1Char('"') + source + QLatin1Char('"');
    for (const QString &line : commands) {
        if (line.contains(QStringLiteral(" -d --no-preserve-modtime ") + quoted))
            return QStringLiteral("flac");
        if (line.contains(QStringLiteral("-i ") + quoted) &&
            line.contains(QLatin1String(" -f wav ")))
            return QStringLiteral("ffmpeg");
    }
    return QStringLiteral("none");
}

struct Source {
    QString path;
    bool flac = false;
    bool flacKeepsSomething = false; // comments or a picture flac would copy
    bool picture = false;
};

// Which decode the job of a source gets with the setting on (see PlanDecode).
QString expectedDecode(const Source &source, TEncoderType codec, bool flacTagSwitches)
{
    if (!source.flac)
        return QStringLiteral("none");
    if (codec == etOgg || codec == etOpus || codec == etLAME)
        return QStringLiteral("none");
    if (codec == etFLAC && !source.picture && (!source.flacKeepsSomething || flacTagSwitches))
        return QStringLiteral("none");
    return QStringLiteral("flac");
}

} // namespace

class TestDecodeSkipRuns : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QVector<Source> m_sources;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase();
    void sameOutputs_data();
    void sameOutputs();
};

void TestDecodeSkipRuns::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(LoadMediaInfo());
    QVERIFY(QDir().mkpath(path("src")));
    const QString w16 = path("src/w16.wav");
    const QString w24 = path("src/w24.wav");
    const QString w24plain = path("src/w24plain.wav");
    const QString f16 = path("src/f16.flac");
    const QString tagged = path("src/tagged.flac");
    const QString f24 = path("src/f24.flac");
    const QString cover = path("src/cover.png");
    const QStringList tone = {"synth", "1.3", "sine", "300-900", "sine", "500", "vol", "0.6"};
    const QStringList stereo = {"-n", "-r", "44100", "-c", "2", "-b"};
    QCOMPARE(tool("sox", stereo + QStringList{"16", w16} + tone).exitCode, 0);
    QCOMPARE(tool("sox", stereo + QStringList{"24", w24} + tone).exitCode, 0);
    QCOMPARE(tool("sox", stereo + QStringList{"24", "-t", "wavpcm", w24plain} + tone).exitCode, 0);
    QVERIFY(CompanionMedia::MakePicture(cover));
    QCOMPARE(tool("flac", {"-s", "-f", w16, "-o", f16}).exitCode, 0);
    QCOMPARE(tool("flac", {"-s", "-f", "--tag=TITLE=own title", "--tag=ARTIST=own artist",
                           "--picture=" + cover, w16, "-o", tagged})
                 .exitCode,
             0);
    // flac writes the extensible WAV's channel mask as a comment.
    QCOMPARE(tool("flac", {"-s", "-f", w24, "-o", f24}).exitCode, 0);
    m_sources = {
        {w16}, {w24}, {w24plain}, {f16, true}, {tagged, true, true, true}, {f24, true, true}};
}

void TestDecodeSkipRuns::sameOutputs_data()
{
    QTest::addColumn<TEncoderType>("codec");
    QTest::addColumn<QString>("changes"); // "tags": tags copied; "switches": flac tags by switches
    QTest::addColumn<QString>("extension");
    QTest::newRow("lame") << etLAME << ""
                          << ".mp3";
    QTest::newRow("lame, tags copied") << etLAME << "tags"
                                       << ".mp3";
    QTest::newRow("flac") << etFLAC << ""
                          << ".flac";
    QTest::newRow("flac, tags copied by switches") << etFLAC << "tags,switches"
                                                   << ".flac";
    QTest::newRow("oggenc") << etOgg << ""
                            << ".ogg";
    QTest::newRow("oggenc, tags copied") << etOgg << "tags"
                                         << ".ogg";
    QTest::newRow("opusenc") << etOpus << ""
                             << ".opus";
    QTest::newRow("opusenc, tags copied") << etOpus << "tags"
                                          << ".opus";
    QTest::newRow("mpcenc") << etMPC << ""
                            << ".mpc";
    QTest::newRow("wavpack") << etWavPack << ""
                             << ".wv";
    QTest::newRow("ffmpeg AAC") << etFFMpegAAC << ""
                                << ".m4a";
    QTest::newRow("FDK AAC stand-in") << etFDKAAC << ""
                                      << ".m4a";
    QTest::newRow("AIFF") << etAIFF << ""
                          << ".aiff";
}

void TestDecodeSkipRuns::sameOutputs()
{
    QFETCH(TEncoderType, codec);
    QFETCH(QString, changes);
    QFETCH(QString, extension);
    const bool flacSwitches = changes.contains(QLatin1String("switches"));
    QVector<Source> sources;
    for (const Source &source : std::as_const(m_sources)) {
        // mpcenc reads no 24-bit WAV that ffmpeg or flac writes (extensible):
        // 24-bit sources fail on the decoding side.
        if (codec == etMPC && source.path.contains(QLatin1String("24")))
            continue;
        sources.append(source);
    }
    QVector<FileListEntry> entries;
    const QDateTime longAgo(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    for (const Source &source : std::as_const(sources)) {
        entries.append(AudioFileEntry(source.path));
        // An encoder reading the source itself must not hand its date on.
        QFile file(source.path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }

    QString outputs[2];
    QStringList commands[2];
    for (const bool on : {true, false}) {
        const QString root = path(QString::fromLatin1(QTest::currentDataTag()) +
                                  (on ? QStringLiteral(" on") : QStringLiteral(" off")));
        FileJobSettings s = Settings(root, RunMethod::EncodeAudio, codec);
        s.general.copyTags = changes.contains(QLatin1String("tags"));
        s.codecSettings.flacUseTagTool = !flacSwitches;
        s.general.checkDecodingNeeded = on;
        SchedulerRun run;
        QVERIFY2(run.start(s, entries), qPrintable(run.prompt.calls.join('\n')));
        QVERIFY(run.finish());
        QVERIFY2(run.allOutputsFound(), qPrintable(run.report()));
        outputs[on ? 0 : 1] = s.naming.outputFolder;
        commands[on ? 0 : 1] = run.log.command;
        // Nothing is left in the temporary folder, and no source was deleted.
        QCOMPARE(QDir(s.tempFolder).entryList(QDir::Files), QStringList());
        for (const Source &source : std::as_const(sources))
            QVERIFY(QFileInfo::exists(source.path));
    }

    for (const Source &source : std::as_const(sources)) {
        const QString name = QFileInfo(source.path).completeBaseName() + extension;
        const QString skipped = outputs[0] + QLatin1Char('/') + name;
        const QString decoded = outputs[1] + QLatin1Char('/') + name;
        QCOMPARE(decodeOf(commands[0], source.path), expectedDecode(source, codec, flacSwitches));
        QCOMPARE(decodeOf(commands[1], source.path), QStringLiteral("ffmpeg"));

        QVERIFY2(QFileInfo(skipped).lastModified() > longAgo.addYears(10), qPrintable(skipped));
        QCOMPARE(audioMd5(skipped), audioMd5(decoded));
        QStringList tags = tagsAndStreams(skipped);
        // opusenc names its switches in a tag of its own, the one that stops it
        // copying a FLAC's comments among them.
        tags.replaceInStrings(QStringLiteral(" --discard-comments"), QString());
        QCOMPARE(tags, tagsAndStreams(decoded));
    }
}

QTEST_GUILESS_MAIN(TestDecodeSkipRuns)
#include "tst_decodeskipruns.moc"
