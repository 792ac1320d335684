// The CD job builder: names and display names from the track records, the
// existing-file policies, the dealing of the selected tracks to the worker
// slots, the stages per codec with the tag file's track total, the WAV
// codec copying the ripped WAV to its final path, and the GUID names the
// tracks are written under.

#include "builders/TagFile.h"
#include "cd/CdJobBuilder.h"
#include "cd/CdTracks.h"
#include "engine/RunJournal.h"
#include "engine/UnitEncoder.h"
#include "fixtures/BuilderFixtures.h"
#include "fixtures/CdImages.h"
#include "fixtures/TestMedia.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace BuilderFixtures;

namespace {

TTrackInfo track(int n, const QString &title, const QString &tempFolder)
{
    TTrackInfo t;
    t.Title = title;
    t.Artist = QStringLiteral("Artist");
    t.Album = QStringLiteral("Album");
    t.TrackNo = QString::number(n);
    t.AlbumArtist = QStringLiteral("Disc Artist");
    t.Date = QStringLiteral("1999");
    t.Genre = QStringLiteral("Rock");
    t.TrackNumber = n;
    t.DurationSeconds = 5;
    t.WavPath = RipStageFolder(tempFolder) + QLatin1Char('/') + QString::number(n) +
                QStringLiteral(".wav");
    t.Selected = true;
    return t;
}

QStringList labels(const TEncoder &slot)
{
    QStringList result;
    for (int i = 0; i < slot.CommandCount(); ++i)
        result << slot.stage(i).label + QLatin1Char(':') + slot.stage(i).fileIndex;
    return result;
}

} // namespace

class TestCdJobBuilder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tagBoxEdits_data();
    void tagBoxEdits();
    void names_data();
    void names();
    void existingFiles_data();
    void existingFiles();
    void dealsSelectedTracksAndWritesTheTrackTotal();
    void wavCodecMovesTheRippedWav();
    void twoRipsIntoOneFolderNeverShareAName();
    void replayGainMeasuresEveryTrack();
};

void TestCdJobBuilder::names_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("trackNo");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("displayName");
    QTest::newRow("plain") << "Song" << "3" << "03 - Artist - Album - Song.mp3"
                           << "03 - Artist - Album - Song";
    QTest::newRow("invalid characters") << "What? / Why:" << "3"
                                        << "03 - Artist - Album - What  Why.mp3"
                                        << "03 - Artist - Album - What? / Why:";
    QTest::newRow("only invalid characters") << "??" << "3" << "03 - Artist - Album - ??.mp3"
                                             << "03 - Artist - Album - ??";
    QTest::newRow("only slashes stay inside the folder")
        << "//" << "3" << "03 - Artist - Album - .mp3" << "03 - Artist - Album - //";
    QTest::newRow("line break") << "a\nb" << "3" << "03 - Artist - Album - a b.mp3"
                                << "03 - Artist - Album - a\nb";
    QTest::newRow("two digits") << "Song" << "12" << "12 - Artist - Album - Song.mp3"
                                << "12 - Artist - Album - Song";
    QTest::newRow("empty track number: the row's") << "Song" << "" << "05 - Artist - Album - Song.mp3"
                                                    << "05 - Artist - Album - Song";
    QTest::newRow("not a number: the row's") << "Song" << "x1" << "05 - Artist - Album - Song.mp3"
                                             << "05 - Artist - Album - Song";
}

void TestCdJobBuilder::names()
{
    QFETCH(QString, title);
    QFETCH(QString, trackNo);
    QFETCH(QString, fileName);
    QFETCH(QString, displayName);
    QTemporaryDir root;
    const FileJobSettings settings = Settings(root.path(), RunMethod::EncodeAudio, etLAME);
    TTrackInfo t = track(5, title, settings.tempFolder);
    t.TrackNo = trackNo;
    const CdJobBuilder builder(settings, {t}, nullptr);
    QCOMPARE(builder.finalPathOf(t), settings.naming.outputFolder + QLatin1Char('/') + fileName);
    QCOMPARE(CdJobBuilder::DisplayName(t), displayName);
}

void TestCdJobBuilder::existingFiles_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("finalName"); // empty: no job
    QTest::addColumn<QString>("logLine");
    QTest::newRow("add index") << int(AddIndexToNewFiles) << "03 - A - B - C_1.mp3" << "";
    QTest::newRow("skip") << int(SkipIt) << "" << " already exists, so it is skipped.";
    QTest::newRow("overwrite") << int(OverwriteIt) << "03 - A - B - C.mp3"
                               << " already exists, overwriting.";
}

void TestCdJobBuilder::existingFiles()
{
    QFETCH(int, action);
    QFETCH(QString, finalName);
    QFETCH(QString, logLine);
    QTemporaryDir root;
    FileJobSettings settings = Settings(root.path(), RunMethod::EncodeAudio, etLAME);
    settings.naming.existingFileAction = action;
    TTrackInfo t = track(3, QStringLiteral("C"), settings.tempFolder);
    t.Artist = QStringLiteral("A");
    t.Album = QStringLiteral("B");
    QDir().mkpath(settings.naming.outputFolder);
    const QString existing = settings.naming.outputFolder + QStringLiteral("/03 - A - B - C.mp3");
    QFile(existing).open(QIODevice::WriteOnly);
    RecordingLog log;
    CdJobBuilder builder(settings, {t}, &log);
    TEncoder slot;
    RunData run;
    builder.buildJob(0, 1, slot, run);
    QCOMPARE(run.totalDuration, qint64(5));
    if (finalName.isEmpty()) {
        QCOMPARE(slot.CommandCount(), 0);
        QVERIFY(run.jobs.isEmpty());
    } else {
        QCOMPARE(run.expectedOutputs(),
                 QStringList{settings.naming.outputFolder + QLatin1Char('/') + finalName});
        QCOMPARE(run.compressionPairs.size(), 1);
        QCOMPARE(run.compressionPairs.first().SourcePath, t.WavPath);
    }
    if (!logLine.isEmpty())
        QVERIFY2(log.main.contains(existing + logLine), qPrintable(log.main.join('\n')));
}

void TestCdJobBuilder::dealsSelectedTracksAndWritesTheTrackTotal()
{
    QTemporaryDir root;
    FileJobSettings settings = Settings(root.path(), RunMethod::EncodeAudio, etFLAC);
    settings.general.copyTags = true;
    QVector<TTrackInfo> tracks;
    for (int n = 1; n <= 4; ++n)
        tracks << track(n, QStringLiteral("T%1").arg(n), settings.tempFolder);
    tracks[1].Selected = false;
    CdJobBuilder builder(settings, tracks, nullptr);
    QCOMPARE(builder.entryCount(), 3);
    // Round robin over two slots, as the scheduler deals: rows 0 and 3 to
    // slot 1, row 2 to slot 2.
    TEncoder one;
    TEncoder two;
    RunData run;
    builder.buildJob(0, 1, one, run);
    builder.buildJob(1, 2, two, run);
    builder.buildJob(2, 1, one, run);
    const QStringList oneLabels = labels(one);
    QVERIFY2(oneLabels.first().startsWith(QLatin1String("Encoding:0")), qPrintable(oneLabels.join(' ')));
    QVERIFY(!oneLabels.join(' ').contains(QLatin1String("Decoding")));
    QVERIFY(labels(two).first().startsWith(QLatin1String("Encoding:2")));
    QVERIFY(oneLabels.contains(QStringLiteral("Renaming:3")));
    QCOMPARE(one.stage(0).source, tracks.at(0).WavPath);
    QCOMPARE(one.stage(0).displayName, QStringLiteral("01 - Artist - Album - T1"));
    QCOMPARE(run.jobs.size(), 3);
    QCOMPARE(run.totalDuration, qint64(15));
    // FLAC's tags go by the tag tool (its default): the tag file holds the
    // record's values and the row count as track total.
    const QString tagFile = TagFilePath(settings.tempFolder, 3);
    QVERIFY(QFile::exists(tagFile));
    const TagFile tags(tagFile);
    QCOMPARE(tags.value(TagField::TrackTotal), QStringLiteral("4"));
    QCOMPARE(tags.value(TagField::TrackNo), QStringLiteral("4"));
    QCOMPARE(tags.value(TagField::Title), QStringLiteral("T4"));
    QCOMPARE(tags.value(TagField::AlbumArtist), QStringLiteral("Disc Artist"));
    QVERIFY(oneLabels.contains(QStringLiteral("Writing Tags:3")));
}

void TestCdJobBuilder::wavCodecMovesTheRippedWav()
{
    QTemporaryDir root;
    FileJobSettings settings = Settings(root.path(), RunMethod::EncodeAudio, etWAV);
    settings.general.copyTags = true;
    TTrackInfo t = track(2, QStringLiteral("Song"), settings.tempFolder);
    QDir().mkpath(QFileInfo(t.WavPath).path());
    QVERIFY(TestMedia::MakeWav(t.WavPath, 0.5));
    const QByteArray pcm = CdImages::WavPcm(t.WavPath);
    CdJobBuilder builder(settings, {t}, nullptr);
    TEncoder slot;
    RunData run;
    builder.buildJob(0, 1, slot, run);
    // The ripped WAV is copied to a GUID-named file in the output folder,
    // which the rename moves.
    QCOMPARE(labels(slot), (QStringList{QStringLiteral("Extracting:0"), QStringLiteral("Renaming:0")}));
    const QString intermediate = run.jobs.first().intermediatePath;
    QCOMPARE(QFileInfo(intermediate).path(), settings.naming.outputFolder);
    QVERIFY(IsIntermediateOutputName(QFileInfo(intermediate).fileName()));
    QVector<EncoderStage> stages;
    for (int i = 0; i < slot.CommandCount(); ++i)
        stages << slot.stage(i);
    QVERIFY(RunStages(stages).finished);
    const QString final = settings.naming.outputFolder + QStringLiteral("/02 - Artist - Album - Song.wav");
    QCOMPARE(run.expectedOutputs(), QStringList{final});
    QVERIFY(QFile::exists(final));
    QCOMPARE(CdImages::WavPcm(final), pcm);
}

// The encoder writes a GUID-named file in the output folder, never the
// track-number name ("1.mp3") a user's file may have; two rips of the same
// track into one folder at once use two names, each in its run's journal.
void TestCdJobBuilder::twoRipsIntoOneFolderNeverShareAName()
{
    QTemporaryDir root;
    const FileJobSettings settings = Settings(root.path(), RunMethod::EncodeAudio, etLAME);
    const TTrackInfo t = track(1, QStringLiteral("Song"), settings.tempFolder);
    QStringList written;
    for (int rip = 0; rip < 2; ++rip) {
        CdJobBuilder builder(settings, {t}, nullptr);
        TEncoder slot;
        RunData run;
        builder.buildJob(0, 1, slot, run);
        QCOMPARE(run.jobs.size(), 1);
        const QString intermediate = run.jobs.first().intermediatePath;
        QCOMPARE(QFileInfo(intermediate).path(), settings.naming.outputFolder);
        QVERIFY2(IsIntermediateOutputName(QFileInfo(intermediate).fileName()),
                 qPrintable(intermediate));
        QVERIFY(intermediate.endsWith(QStringLiteral(".mp3")));
        QCOMPARE(ToolArguments(slot.stage(0)).last(), intermediate);
        QCOMPARE(RunJournalPaths(run), QStringList{intermediate});
        QCOMPARE(labels(slot).last(), QStringLiteral("Renaming:0"));
        written << intermediate;
    }
    QVERIFY(written.at(0) != written.at(1));
}

void TestCdJobBuilder::replayGainMeasuresEveryTrack()
{
    // A ripped track has no gain values to copy, whatever the lossless rule.
    QTemporaryDir root;
    FileJobSettings settings = Settings(root.path(), RunMethod::EncodeAudio, etFLAC);
    settings.replayGain.enabled = true;
    settings.replayGain.losslessToLossless = true;
    CdJobBuilder builder(settings, {track(1, QStringLiteral("Song"), settings.tempFolder)}, nullptr);
    TEncoder slot;
    RunData run;
    builder.buildJob(0, 1, slot, run);
    QVERIFY2(labels(slot).contains(QStringLiteral("ReplayGain:0")), qPrintable(labels(slot).join(' ')));
    QCOMPARE(labels(slot).last(), QStringLiteral("Renaming:0"));
}

// The CD tab's tag boxes: title and track number edit the focused row,
// the rest every highlighted row; rows outside the list are skipped.
void TestCdJobBuilder::tagBoxEdits_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("focused");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QVector<int>>("changed");
    const QList<int> selected{0, 2, 7};
    QTest::newRow("title: focused row") << int(TrackTagField::Title) << 1 << selected
                                        << QVector<int>{1};
    QTest::newRow("track number: focused row") << int(TrackTagField::TrackNo) << 2 << selected
                                               << QVector<int>{2};
    QTest::newRow("no focused row") << int(TrackTagField::Title) << -1 << selected
                                    << QVector<int>{};
    QTest::newRow("album: highlighted rows") << int(TrackTagField::Album) << 1 << selected
                                             << QVector<int>{0, 2};
    QTest::newRow("comment: highlighted rows") << int(TrackTagField::Comment) << 1 << selected
                                               << QVector<int>{0, 2};
}

void TestCdJobBuilder::tagBoxEdits()
{
    QFETCH(int, field);
    QFETCH(int, focused);
    QFETCH(QList<int>, selected);
    QFETCH(QVector<int>, changed);
    QVector<TTrackInfo> tracks(3);
    const auto f = TrackTagField(field);
    QCOMPARE(ApplyTrackTagEdit(tracks, f, QStringLiteral("New"), focused, selected), changed);
    for (int row = 0; row < tracks.size(); ++row)
        QCOMPARE(TrackTagText(tracks[row], f) == QStringLiteral("New"), changed.contains(row));
}

QTEST_GUILESS_MAIN(TestCdJobBuilder)
#include "tst_cdjobbuilder.moc"
