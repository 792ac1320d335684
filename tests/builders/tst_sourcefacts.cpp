// The source facts an entry keeps from adding (SourceFacts) against the media
// library's single questions, and the jobs built from them against the jobs
// built when every fact is read from the file again: the same commands and
// log lines for a table of sources (bit depths, channel counts, lossless,
// ALAC, a video with two audio streams) and methods.

#include "builders/FileJobBuilder.h"
#include "builders/ScratchFile.h"
#include "engine/UnitEncoder.h"
#include "fixtures/BuilderFixtures.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"
#include "intake/FileListSource.h"
#include "intake/FileListStreams.h"
#include "intake/MediaInfoLibrary.h"
#include "intake/MediaQueries.h"
#include "intake/SourceFacts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace BuilderFixtures;

namespace {

// What a build leaves that the facts may change, GUIDs made equal.
QStringList built(const QStringList &commands, const RecordingLog &log)
{
    // A GUID has 32 hex digits and 4 hyphens, hence 36 characters between the braces. Two builds
    // of the same job carry different GUIDs, so without this step their lines would never compare
    // equal.
    static const QRegularExpression guid(QStringLiteral("\\{[0-9A-F-]{36}\\}"));
    QStringList out = commands + log.main;
    for (QString &line : out)
        line.replace(guid, QStringLiteral("{GUID}"));
    return out;
}

// All entries are built into one slot by one builder, so the result holds the stages of the whole
// list in order. Labels are kept next to the arguments, so a stage that changes its label also
// counts as a difference.
QStringList buildFiles(const FileJobSettings &settings, const QVector<FileListEntry> &entries)
{
    RecordingLog log;
    FileJobBuilder builder(settings, entries, &log);
    TEncoder slot;
    RunData run;
    for (int i = 0; i < entries.size(); ++i)
        builder.buildJob(i, 1, slot, run);
    QStringList commands;
    for (int i = 0; i < slot.CommandCount(); ++i)
        commands << slot.stage(i).label + QStringLiteral(": ") + slot.stage(i).arguments;
    // This value is in the job record and not in a stage, so it gets a line of its own; otherwise
    // a difference in it would pass unseen.
    for (const JobRecord &job : run.jobs)
        commands << QStringLiteral("exact samples of: ") + job.exactSamplesOf;
    return built(commands, log);
}

// Works like buildFiles but treats the entries as the pieces of one merged file. The builder's
// merge list is added to the compared lines, since it is kept outside the stages.
QStringList buildMerge(const FileJobSettings &settings, const QVector<FileListEntry> &entries)
{
    RecordingLog log;
    MergePartBuilder builder(settings, entries, &log);
    TEncoder slot;
    RunData run;
    for (int i = 0; i < entries.size(); ++i)
        builder.buildJob(i, 1, slot, run);
    QStringList commands;
    for (int i = 0; i < slot.CommandCount(); ++i)
        commands << slot.stage(i).arguments;
    return built(commands + builder.mergeList(), log);
}

// The list is taken by value, so the caller's entries keep their facts. A blank SourceFacts makes
// the builders read the source again.
QVector<FileListEntry> withoutFacts(QVector<FileListEntry> entries)
{
    for (FileListEntry &entry : entries)
        entry.Facts = SourceFacts();
    return entries;
}

} // namespace

// initTestCase() makes the sources and adds them once, as QTest runs it before the other slots.
// The tests share m_entries and work on copies when they need to change an entry, so they do not
// depend on each other's order.
class TestSourceFacts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Entries follow the order of the sources, with stereo16.wav first. The video comes last and
    // has a second entry, which makes ten entries for nine sources.
    QStringList m_sources;
    QVector<FileListEntry> m_entries; // as adding made them

    QString path(const QString &name) const { return m_dir.filePath(QStringLiteral("src/") + name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(LoadMediaInfo());
        QDir().mkpath(m_dir.filePath(QStringLiteral("src")));
        const QString video = path(QStringLiteral("movie.mkv"));
        // Each name comes with the extra ffmpeg options that give it its trait. The two m4a files
        // share an extension and differ in codec, so the extension alone cannot tell whether they
        // are lossless.
        const QVector<QPair<QString, QStringList>> made = {
            {QStringLiteral("stereo16.wav"), {}},
            {QStringLiteral("deep24.wav"), {QStringLiteral("-c:a"), QStringLiteral("pcm_s24le")}},
            {QStringLiteral("wide32.wav"), {QStringLiteral("-c:a"), QStringLiteral("pcm_s32le")}},
            {QStringLiteral("six.wav"), {QStringLiteral("-ac"), QStringLiteral("6")}},
            {QStringLiteral("rate48.flac"),
             {QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-sample_fmt"),
              QStringLiteral("s32")}},
            {QStringLiteral("lossless.m4a"), {QStringLiteral("-c:a"), QStringLiteral("alac")}},
            {QStringLiteral("lossy.m4a"), {QStringLiteral("-c:a"), QStringLiteral("aac")}},
            {QStringLiteral("mono.mp3"), {QStringLiteral("-ac"), QStringLiteral("1")}},
        };
        // A failed check returns from initTestCase(), and QTest then skips the remaining tests, so
        // none of them runs on a partial table.
        for (const auto &source : made) {
            m_sources << path(source.first);
            QVERIFY2(TestMedia::MakeWithFfmpeg(m_sources.last(), 1, source.second),
                     qPrintable(source.first));
        }
        // A video whose second audio stream has six channels.
        const TestMedia::ToolResult r = TestMedia::Run(
            QStringLiteral("ffmpeg"),
            {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=10",
             "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-f", "lavfi", "-i",
             "sine=frequency=880:sample_rate=48000:duration=1", "-map", "0:v", "-map", "1:a",
             "-map", "2:a", "-c:v", "mpeg4", "-c:a", "flac", "-ac:a:0", "2", "-ac:a:1", "6",
             video});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        // The video has to be the last source, because the extra entry below is copied from
        // m_entries.last().
        m_sources << video;

        AddSourceSettings add;
        add.tempFolder = m_dir.filePath(QStringLiteral("probe"));
        add.probeTool = QStringLiteral("ffprobe");
        RecordingLog log;
        for (const QString &source : std::as_const(m_sources)) {
            const CompletedSource done = AddSource(source, add, &log);
            // One source must give exactly one entry. If it is left out, the message carries the
            // reason next to the path.
            QVERIFY2(done.items.size() == 1, qPrintable(source + done.leftOutReason));
            m_entries << done.items.first().Entry;
        }
        // The video once more with its six-channel stream chosen.
        FileListEntry second = m_entries.last();
        // Tracks are counted from 0, so 1 is the second audio stream. The choice is made on a
        // copy, which keeps the entry with the original choice in the table as well.
        QVERIFY(ChooseAudioTrack(second, 1));
        m_entries << second;
    }

    // Each kept fact is what the single question asks of the file.
    void factsAnswerAsTheLibrary()
    {
        for (const FileListEntry &entry : std::as_const(m_entries)) {
            const QString &source = entry.SourceFile;
            const SourceFacts &facts = entry.Facts;
            QVERIFY2(facts.known, qPrintable(source));
            QCOMPARE(facts.audioOnly, IsAudioOnlySource(source));
            QCOMPARE(facts.lossless, IsLosslessSource(source));
            QCOMPARE(facts.alac, IsAlacSource(source));
            // The library's question answers with a PCM switch and not with a depth, so the kept
            // depth is turned into the same switch before comparing.
            QCOMPARE(SourcePcmSwitch(facts.firstBitDepth), GetSourcePcmCodec(source));
            // The answer depends on the stream the entry has chosen, which is why the video is in
            // the table twice.
            QCOMPARE(ChosenStreamChannels(entry, facts),
                     AudioChannelCount(source, entry.audioStreamNumber()));
            // These three facts are compared with a fresh reading of the file, made by blanking
            // the facts of a one-entry copy.
            const SourceFacts read = CurrentSourceFacts(withoutFacts({entry}).first());
            QCOMPARE(read.firstSampleRate, facts.firstSampleRate);
            QCOMPARE(read.firstChannels, facts.firstChannels);
            QCOMPARE(read.streamChannels, facts.streamChannels);
        }
        // The table holds what the builders tell apart.
        auto factsOf = [&](const QString &name) {
            // The first entry with the name wins, which is enough for the video too. A name that
            // is not in the table gives blank facts, so names must be spelled as in
            // initTestCase().
            for (const FileListEntry &entry : std::as_const(m_entries)) {
                if (entry.SourceFile == path(name))
                    return entry.Facts;
            }
            return SourceFacts();
        };
        QCOMPARE(factsOf(QStringLiteral("deep24.wav")).firstBitDepth, 24);
        QCOMPARE(factsOf(QStringLiteral("six.wav")).streamChannels, QList<int>{6});
        QCOMPARE(factsOf(QStringLiteral("rate48.flac")).firstSampleRate, 48000);
        QVERIFY(factsOf(QStringLiteral("lossless.m4a")).alac);
        QVERIFY(!factsOf(QStringLiteral("lossy.m4a")).lossless);
        // The parentheses keep the macro from splitting its arguments at the comma inside the
        // braces; the list with the single 6 above needs none.
        QCOMPARE(factsOf(QStringLiteral("movie.mkv")).streamChannels, (QList<int>{2, 6}));
        QVERIFY(!factsOf(QStringLiteral("movie.mkv")).audioOnly);
    }

    // A source gone since adding answers as the single questions answer for
    // a missing file: a kept fact never outlives its file.
    void goneSourceIsReadAgain()
    {
        // The copy still holds the facts of stereo16.wav while its path now names a file that does
        // not exist, so kept facts and path disagree on purpose.
        FileListEntry entry = m_entries.first();
        entry.SourceFile = m_dir.filePath(QStringLiteral("gone.flac"));
        const SourceFacts facts = CurrentSourceFacts(entry);
        QVERIFY(!facts.audioOnly);
        QVERIFY(facts.lossless); // by its extension, as IsLosslessSource says
        QCOMPARE(SourcePcmSwitch(facts.firstBitDepth), GetSourcePcmCodec(entry.SourceFile));
    }

    // The rows pick settings under which the builders consult different facts: channels for mp3,
    // bit depth for wav. The codec of the copy row is there to fill the settings.
    void jobsEqualWithAndWithoutFacts_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("codec");
        QTest::addColumn<bool>("replayGain");
        QTest::newRow("mp3 (stereo at most)") << int(RunMethod::EncodeAudio) << int(etLAME) << false;
        QTest::newRow("wav (source depth)") << int(RunMethod::EncodeAudio) << int(etWAV) << false;
        QTest::newRow("flac with ReplayGain") << int(RunMethod::EncodeAudio) << int(etFLAC) << true;
        QTest::newRow("copy audio") << int(RunMethod::CopyAudio) << int(etLAME) << false;
    }

    void jobsEqualWithAndWithoutFacts()
    {
        QFETCH(int, method);
        QFETCH(int, codec);
        QFETCH(bool, replayGain);
        QTemporaryDir root;
        // Both builds share these settings and this root folder. The paths appear in the commands,
        // so a second root would make the lists differ for no reason.
        FileJobSettings s = Settings(root.path(), RunMethod(method), TEncoderType(codec));
        s.replayGain.enabled = replayGain;
        const QStringList kept = buildFiles(s, m_entries);
        // More lines than entries shows that the builds produced something; two empty lists would
        // compare equal as well.
        QVERIFY(kept.size() > m_entries.size());
        QCOMPARE(kept, buildFiles(s, withoutFacts(m_entries)));
    }

    // Merge pieces take the first piece's format: the conversions named in
    // the log and the decode switches are the same from kept facts.
    void mergePartsEqualWithAndWithoutFacts()
    {
        QTemporaryDir root;
        for (TEncoderType codec : {etLAME, etWAV}) {
            const FileJobSettings s = Settings(root.path(), RunMethod::MergeAudio, codec);
            const QStringList kept = buildMerge(s, m_entries);
            // The sources differ in sample rate and channel count, so conversions must be named in
            // the log. Without this check the comparison below could pass without a single
            // conversion having been planned.
            QVERIFY(kept.join(QLatin1Char('\n')).contains(QStringLiteral("to match the first file")));
            QCOMPARE(kept, buildMerge(s, withoutFacts(m_entries)));
        }
    }

    // A scratch file replaces what was there and leaves nothing beside it;
    // where it cannot be written the reason is given.
    void scratchFileIsWholeOrAbsent()
    {
        // The test has a folder of its own, so the listings below show nothing but what
        // WriteScratchFile left there.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rename3.txt"));
        QVERIFY(WriteScratchFile(file, QByteArray(100000, 'a')));
        // The second content is much shorter than the first: 5 bytes after 100000. Writing over
        // the old file without cutting it would leave 99995 letters behind the new text.
        QVERIFY(WriteScratchFile(file, "short"));
        QFile read(file);
        QVERIFY(read.open(QIODevice::ReadOnly));
        QCOMPARE(read.readAll(), QByteArray("short"));
        // A helper file used while writing and not removed would appear in this listing.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"rename3.txt"});

        QString error;
        // The parent folder does not exist and is not created for the caller; the write fails and
        // gives a reason.
        QVERIFY(!WriteScratchFile(dir.filePath(QStringLiteral("missing/x.txt")), "x", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("taken"))));
        // A folder already has the target name. The write must fail and leave the folder in place.
        QVERIFY(!WriteScratchFile(dir.filePath(QStringLiteral("taken")), "x", &error));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken"))).isDir());
        // The listing takes in files and not folders, so "taken" is not in it. One name means that
        // neither failed write left a partial file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"rename3.txt"});
    }
};

QTEST_GUILESS_MAIN(TestSourceFacts)
#include "tst_sourcefacts.moc"
