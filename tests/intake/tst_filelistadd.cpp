// Adding sources to the list with the real library, ffprobe and files made
// here: the values of a file entry, a video with two audio streams, every
// refusal and its log line, bad input of all kinds, cue sheets, and the
// common frame of an add operation (order, progress, abort, the count line).

#include "fixtures/IntakeMedia.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"
#include "intake/FileListAdder.h"
#include "intake/FileListModel.h"
#include "intake/FileListSource.h"
#include "intake/FileListStreams.h"
#include "intake/LeftOutSummary.h"
#include "intake/MediaInfoLibrary.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

class TestFileListAdd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void leftOutSummary();
    void fileEntry();
    void twoAudioStreamsSecondChosenAndKept();
    void durationsTheLibraryMisreads_data();
    void durationsTheLibraryMisreads();
    void audioOnlyWithTwoStreams();
    void refusals_data();
    void refusals();
    void badInput_data();
    void badInput();
    void nonUtf8NameInAFolder();
    void twelveTrackCueSheet();
    void frameKeepsOrderAndWritesCountLine();
    void workerThreadsReadAsTheListThreadDoes();
    void abortStopsTheLoop();
    void probeToolMissingEndsTheOperation();
    void commandLineNamesWhatItLeavesOut();
    void unreadableFileIsNamed();
    void lastDirPerOperation();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString write(const QString &name, const QByteArray &bytes) const;
    QString truncatedCopy(const QString &source, const QString &name, int bytes) const;
    QString makeCue(const QString &name, const QString &audioName, int tracks) const;

    QTemporaryDir m_dir;
    AddSourceSettings m_settings;
    QString m_mp3, m_flac, m_twoStreams, m_silentVideo, m_wav;
};

// The progress window as the adder drives it.
class RecordingProgress : public AddProgress
{
public:
    QStringList calls;
    std::function<void(int)> onFile;
    void begin() override { calls.append(QStringLiteral("begin")); }
    void showCurrentFile(const QString &name) override
    {
        calls.append(name);
        if (onFile)
            onFile(int(calls.size()) - 1);
    }
    void end() override { calls.append(QStringLiteral("end")); }
};

static QStringList captions(const FileListModel &model)
{
    QStringList out;
    for (const FileListItem &item : model.items())
        out.append(item.Caption);
    return out;
}

QString TestFileListAdd::write(const QString &name, const QByteArray &bytes) const
{
    QFile f(path(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(bytes);
    return f.fileName();
}

QString TestFileListAdd::truncatedCopy(const QString &source, const QString &name, int bytes) const
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    return write(name, in.read(bytes));
}

QString TestFileListAdd::makeCue(const QString &name, const QString &audioName, int tracks) const
{
    QByteArray text = "REM GENRE Test\r\nREM DATE 2001\r\nPERFORMER \"Band\"\r\n"
                      "TITLE \"Album\"\r\nFILE \"" +
                      audioName.toUtf8() + "\" WAVE\r\n";
    for (int t = 1; t <= tracks; ++t) {
        text += QStringLiteral("  TRACK %1 AUDIO\r\n    TITLE \"Track %1\"\r\n"
                               "    INDEX 01 00:%2:00\r\n")
                    .arg(t, 2, 10, QLatin1Char('0'))
                    .arg(t - 1, 2, 10, QLatin1Char('0'))
                    .toUtf8();
    }
    return write(name, text);
}

void TestFileListAdd::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCOMPARE(LoadMediaInfoLibrary(), QString());
    m_settings.probeTool = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    QVERIFY(!m_settings.probeTool.isEmpty());
    m_settings.pictureTool = TestMedia::ProgramDir() + QStringLiteral("/picturepull");
    m_settings.tempFolder = path(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(m_settings.tempFolder));

    m_mp3 = path(QStringLiteral("song.mp3"));
    QVERIFY(TestMedia::MakeWithFfmpeg(m_mp3, 1.0,
                                      {"-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "3",
                                       "-metadata", "title=Song One", "-metadata", "artist=Artist",
                                       "-metadata", "album=Album", "-metadata", "genre=Rock",
                                       "-metadata", "track=3/12"}));
    m_flac = path(QStringLiteral("tune.flac"));
    QVERIFY(
        TestMedia::MakeWithFfmpeg(m_flac, 1.0, {"-sample_fmt", "s16", "-metadata", "TITLE=Tune"}));
    m_twoStreams = path(QStringLiteral("two.mkv"));
    QVERIFY(IntakeMedia::MakeVideo(m_twoStreams, 2));
    m_silentVideo = path(QStringLiteral("silent.mkv"));
    QVERIFY(IntakeMedia::MakeVideo(m_silentVideo, 0));
    m_wav = path(QStringLiteral("disc.wav"));
    QVERIFY(TestMedia::MakeWav(m_wav, 13.0, 8000, 1));
}

void TestFileListAdd::fileEntry()
{
    RecordingLog log;
    const CompletedSource done = AddSource(m_mp3, m_settings, &log);
    QVERIFY2(log.main.isEmpty(), qPrintable(log.main.join('\n')));
    QCOMPARE(done.items.size(), 1);
    const FileListItem &item = done.items.at(0);
    const FileListEntry &v = item.Entry;
    QCOMPARE(item.Kind, EntryKind::AudioOnly);
    QCOMPARE(item.Caption, QStringLiteral("song.mp3"));
    QCOMPARE(item.BitRate, QStringLiteral("128 kb/s"));
    QCOMPARE(item.SamplingRate, QStringLiteral("44.1 kHz"));
    QCOMPARE(item.Channels, QStringLiteral("2 channels"));
    QCOMPARE(item.BitDepth, QStringLiteral("-")); // MP3 has no bit depth
    QCOMPARE(v.TrackId, QStringLiteral("0"));
    QCOMPARE(v.CodecList, QStringList({"MPEG Audio Layer 3"}));
    QCOMPARE(v.TrackCodec, QStringLiteral("MPEG Audio Layer 3"));
    QCOMPARE(v.SourceFile, m_mp3);
    QCOMPARE(v.StartMs, qint64(0));
    QVERIFY2(v.EndMs >= 1000 && v.EndMs < 1200, qPrintable(QString::number(v.EndMs)));
    QCOMPARE(v.LengthMs, v.EndMs);
    QCOMPARE(v.OriginalLengthMs, v.EndMs);
    const QRegularExpression description(QStringLiteral(
        "^0, MPEG Audio Layer 3, 128 kb/s, 2 channels, 44\\.1 kHz, unk, 00:00:01, unk bit, "
        "\\d+(\\.\\d+)? KiB$"));
    QCOMPARE(v.TrackDescriptions.size(), 1);
    QVERIFY2(description.match(v.TrackDescriptions.at(0)).hasMatch(),
             qPrintable(v.TrackDescriptions.at(0)));
    QCOMPARE(v.Tags.Title, QStringLiteral("Song One"));
    QCOMPARE(v.Tags.TrackNumber, QStringLiteral("03"));
    QCOMPARE(v.Tags.TotalTracks, QStringLiteral("12"));
    QCOMPARE(v.Tags.SourceKind, QStringLiteral("audio"));
    const QStringList columns = item.ColumnTexts();
    QCOMPARE(columns.at(1), QStringLiteral("00:00:00.000"));
    QCOMPARE(columns.mid(7), QStringList({"Song One", "Album", "Artist", "Rock"}));

    const CompletedSource flac = AddSource(m_flac, m_settings, &log);
    QCOMPARE(flac.items.size(), 1);
    QCOMPARE(flac.items.at(0).BitDepth, QStringLiteral("16 bit"));
    QCOMPARE(flac.items.at(0).Entry.CodecList, QStringList({"FLAC"}));
    QVERIFY(flac.items.at(0).Entry.Tags.Lossless);
}

// libmediainfo gives the first block's length for short WavPack files; the
// probe tool's count is taken for them, the library's for every other file.
void TestFileListAdd::durationsTheLibraryMisreads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("maker"); // wavpack, or ffmpeg's encoder
    QTest::addColumn<bool>("withProbeTool");
    QTest::addColumn<qint64>("expectedMs");
    QTest::newRow("written by wavpack") << "wavpack.wv"
                                        << "wavpack" << true << qint64(8000);
    QTest::newRow("written by ffmpeg") << "ffmpeg.wv"
                                       << "wavpack-ffmpeg" << true << qint64(8000);
    QTest::newRow("flac, the library's own") << "x.flac"
                                             << "flac" << true << qint64(8000);
    // Without the tool the library's (wrong) length stays: nothing better is known.
    QTest::newRow("no probe tool") << "alone.wv"
                                   << "wavpack" << false << qint64(500);
}

void TestFileListAdd::durationsTheLibraryMisreads()
{
    QFETCH(QString, name);
    QFETCH(QString, maker);
    QFETCH(bool, withProbeTool);
    QFETCH(qint64, expectedMs);

    const QString wav = path(name + QStringLiteral(".wav"));
    const QString target = path(name);
    QVERIFY(TestMedia::MakeWav(wav, 8));
    if (maker == QLatin1String("wavpack")) {
        QCOMPARE(TestMedia::Run("wavpack", {"-q", "-y", wav, "-o", target}).exitCode, 0);
    } else {
        const QString codec = maker == QLatin1String("flac") ? "flac" : "wavpack";
        QCOMPARE(
            TestMedia::Run("ffmpeg", {"-y", "-loglevel", "error", "-i", wav, "-c:a", codec, target})
                .exitCode,
            0);
    }
    AddSourceSettings settings = m_settings;
    if (!withProbeTool)
        settings.probeTool.clear();
    RecordingLog log;
    const PreparedSource prepared = PrepareSource(target, settings);
    QVERIFY2(qAbs(prepared.durationMs - expectedMs) <= 1,
             qPrintable(QString::number(prepared.durationMs)));
    if (!withProbeTool)
        return;
    const CompletedSource done = AddSource(target, settings, &log);
    QCOMPARE(done.items.size(), 1);
    QCOMPARE(done.items.at(0).Entry.LengthMs, expectedMs);
    QCOMPARE(done.items.at(0).Entry.EndMs, expectedMs);

    // The same through the list, where files are read on worker threads.
    FileListModel model;
    FileListAdder adder(model, &log, nullptr);
    adder.setSettings(settings);
    adder.setThreads(2);
    adder.addFiles({target, target});
    QCOMPARE(model.count(), 2);
    QCOMPARE(model.item(1).Entry.LengthMs, expectedMs);
}

void TestFileListAdd::twoAudioStreamsSecondChosenAndKept()
{
    FileListModel model;
    RecordingLog log;
    FileListAdder adder(model, &log, nullptr);
    adder.setSettings(m_settings);
    adder.addFiles({m_mp3, m_twoStreams});
    QCOMPARE(captions(model), QStringList({"song.mp3", "two.mkv"}));

    const FileListItem &video = model.item(1);
    QCOMPARE(video.Kind, EntryKind::Video);
    // ffprobe numbers the video stream 0, so the audio streams are 1 and 2.
    const QStringList items = AudioTrackItems(video.Entry);
    QCOMPARE(items.size(), 2);
    QVERIFY2(items.at(0).startsWith(QLatin1String("1, AAC, ")), qPrintable(items.at(0)));
    QVERIFY2(items.at(1).startsWith(QLatin1String("2, AAC, ")), qPrintable(items.at(1)));
    QCOMPARE(video.Entry.TrackId, QStringLiteral("1"));
    QCOMPARE(video.Entry.CodecList, QStringList({"AAC", "AAC"}));

    QVERIFY(ChooseAudioTrack(model.values(1), 1));
    QCOMPARE(model.item(1).Entry.TrackId, QStringLiteral("2"));
    QCOMPARE(ChosenAudioTrackItem(model.item(0).Entry), 0);
    QCOMPARE(ChosenAudioTrackItem(model.item(1).Entry), 1);
    // A sort and a move later the choice is still that entry's.
    QVERIFY(model.sortByColumn(0)); // descending: two.mkv first
    QCOMPARE(model.item(0).Caption, QStringLiteral("two.mkv"));
    model.moveDown({0});
    QCOMPARE(model.item(1).Entry.TrackId, QStringLiteral("2"));
    QCOMPARE(model.item(1).Entry.SourceFile, m_twoStreams);
}

void TestFileListAdd::audioOnlyWithTwoStreams()
{
    // Both streams are listed; an audio-only source is decoded without a
    // stream map, so every id reads "0".
    const QString mka = path(QStringLiteral("dual.mka"));
    QVERIFY(TestMedia::Run(QStringLiteral("ffmpeg"),
                           {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "sine=duration=1",
                            "-f", "lavfi", "-i", "sine=duration=1:frequency=880", "-map", "0",
                            "-map", "1", "-c:a", "flac", mka})
                .exitCode == 0);
    const CompletedSource done = AddSource(mka, m_settings, nullptr);
    QCOMPARE(done.items.size(), 1);
    QCOMPARE(done.items.at(0).Kind, EntryKind::AudioOnly);
    QCOMPARE(AudioTrackItems(done.items.at(0).Entry).size(), 2);
    QCOMPARE(done.items.at(0).Entry.CodecList, QStringList({"FLAC", "FLAC"}));
}

void TestFileListAdd::refusals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("settingsChange");
    QTest::addColumn<QStringList>("logLines"); // "%1" stands for the file's full path
    QTest::addColumn<int>("rows");
    // What the adder reports for a source that gives no row ("%1" and "%2"
    // as in the log lines).
    QTest::addColumn<QString>("leftOut");

    QTest::newRow("excluded type")
        << "song.mp3"
        << "exclude mp3;wma" << QStringList() << 0
        << QStringLiteral("its type is filtered out (setting \"Filter out "
                          "audio types\")");
    QTest::newRow("empty exclusion passes") << "song.mp3"
                                            << "exclude " << QStringList() << 1 << QString();
    QTest::newRow("shorter than threshold")
        << "song.mp3"
        << "length 2 1800" << QStringList({"Shorter than threshold: song.mp3"}) << 0
        << QStringLiteral("refused by the length filter (Shorter than threshold: song.mp3)");
    QTest::newRow("longer than threshold")
        << "song.mp3"
        << "length 1 0" << QStringList({"Longer than threshold: song.mp3"}) << 0
        << QStringLiteral("refused by the length filter (Longer than threshold: song.mp3)");
    QTest::newRow("mode 0 adds") << "song.mp3"
                                 << "length 0 1800" << QStringList() << 1 << QString();
    QTest::newRow("avisynth script")
        << "clip.avs"
        << "" << QStringList({"File doesn't have any audio streams: clip.avs"}) << 0
        << QStringLiteral("no audio stream found (a script)");
    QTest::newRow("zero-byte file")
        << "empty.mp3"
        << "" << QStringList({"Cannot add file: %1 [Duration is not valid: 0]"}) << 0
        << QStringLiteral(
               "no audio with a valid duration found (not a media file, or a damaged one)");
    QTest::newRow("not media")
        << "text.flac"
        << "" << QStringList({"Cannot add file: %1 [Duration is not valid: 0]"}) << 0
        << QStringLiteral(
               "no audio with a valid duration found (not a media file, or a damaged one)");
    QTest::newRow("video without audio")
        << "silent.mkv"
        << "" << QStringList() << 0 << QStringLiteral("no audio stream found");
    QTest::newRow("missing file") << "nowhere.mp3"
                                  << "" << QStringList() << 0 << QStringLiteral("not found");
    QTest::newRow("cue ignored") << "disc.cue"
                                 << "ignorecue" << QStringList() << 0
                                 << QStringLiteral("cue sheets are ignored by the settings");
    QTest::newRow("cue names a missing file")
        << "lost.cue"
        << ""
        << QStringList({"Couldn't add %2/gone.wav beause file indicated in cue sheet doesn't "
                        "exist: %2/gone.wav"})
        << 0
        << QStringLiteral("the cue sheet cannot be used: Couldn't add %2/gone.wav beause file "
                          "indicated in cue sheet doesn't exist: %2/gone.wav");
    QTest::newRow("cue without FILE")
        << "nofile.cue"
        << ""
        << QStringList(
               {"Couldn't add %2/ beause the file indicated in cue sheet is not a regular file."})
        << 0
        << QStringLiteral("the cue sheet cannot be used: Couldn't add %2/ beause the file "
                          "indicated in cue sheet is not a regular file.");
    QTest::newRow("empty cue")
        << "blank.cue"
        << "" << QStringList({"Error with cue %1. Error code: 2"}) << 0
        << QStringLiteral("the cue sheet cannot be used: Error with cue %1. Error code: 2");
    QTest::newRow("data tracks only")
        << "data.cue"
        << "" << QStringList({"Error with cue %1. Error code: 3"}) << 0
        << QStringLiteral("the cue sheet cannot be used: Error with cue %1. Error code: 3");
    QTest::newRow("garbage cue")
        << "junk.cue"
        << "" << QStringList({"Error with cue %1. Error code: 3"}) << 0
        << QStringLiteral("the cue sheet cannot be used: Error with cue %1. Error code: 3");
    QTest::newRow("cue audio not media")
        << "nomedia.cue"
        << "" << QStringList({"Couldn't add %2/text.flac beause it has no audio streams [2]."}) << 0
        << QStringLiteral("the cue sheet cannot be used: Couldn't add %2/text.flac beause it has "
                          "no audio streams [2].");
}

void TestFileListAdd::refusals()
{
    QFETCH(QString, file);
    QFETCH(QString, settingsChange);
    QFETCH(QStringList, logLines);
    QFETCH(int, rows);
    QFETCH(QString, leftOut);

    write(QStringLiteral("clip.avs"), "Version()\n");
    write(QStringLiteral("empty.mp3"), QByteArray());
    write(QStringLiteral("text.flac"), "This is not audio at all.\n");
    makeCue(QStringLiteral("disc.cue"), QStringLiteral("disc.wav"), 2);
    makeCue(QStringLiteral("lost.cue"), QStringLiteral("gone.wav"), 2);
    makeCue(QStringLiteral("nomedia.cue"), QStringLiteral("text.flac"), 1);
    write(QStringLiteral("blank.cue"), QByteArray());
    write(QStringLiteral("nofile.cue"), "TITLE \"x\"\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    write(QStringLiteral("data.cue"),
          "FILE \"disc.wav\" BINARY\nTITLE \"x\"\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n");
    write(QStringLiteral("junk.cue"), QByteArray("\x00\x01garbage\xff\xfe\n\n;;;\nTRACKS\n", 20));

    AddSourceSettings settings = m_settings;
    const QStringList change = settingsChange.split(QLatin1Char(' '));
    if (change.at(0) == QLatin1String("exclude"))
        settings.excludedExtensions = change.value(1);
    else if (change.at(0) == QLatin1String("length")) {
        settings.lengthFilter = change.at(1).toInt();
        settings.lengthSeconds = change.at(2);
    } else if (change.at(0) == QLatin1String("ignorecue"))
        settings.ignoreCueSheets = true;

    RecordingLog log;
    FileListModel model;
    FileListAdder adder(model, &log, nullptr);
    adder.setSettings(settings);
    QSignalSpy leftOutSpy(&adder, &FileListAdder::sourceLeftOut);
    adder.addFiles({path(file)});
    QStringList expected;
    for (const QString &line : logLines)
        expected.append(QString(line)
                            .replace(QLatin1String("%1"), path(file))
                            .replace(QLatin1String("%2"), m_dir.path()));
    expected.append(QStringLiteral("Added %1 files to the list in").arg(rows));
    QCOMPARE(log.main.size(), expected.size());
    for (int i = 0; i + 1 < expected.size(); ++i)
        QCOMPARE(log.main.at(i), expected.at(i));
    QVERIFY2(log.main.constLast().startsWith(expected.constLast()),
             qPrintable(log.main.constLast()));
    QCOMPARE(model.count(), rows);
    if (leftOut.isEmpty()) {
        QCOMPARE(leftOutSpy.count(), 0);
    } else {
        QCOMPARE(leftOutSpy.count(), 1);
        QCOMPARE(leftOutSpy.at(0).at(0).toString(), path(file));
        QCOMPARE(leftOutSpy.at(0).at(1).toString(),
                 leftOut.replace(QLatin1String("%1"), path(file))
                     .replace(QLatin1String("%2"), m_dir.path()));
    }
}

void TestFileListAdd::badInput_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    // Damaged files are read as far as they go; names that would break a
    // command line or a file name reach the tools intact.
    QTest::newRow("truncated mp3") << "cut.mp3" << 1;
    QTest::newRow("truncated flac header") << "cut.flac" << 1;
    QTest::newRow("quotes and a newline in a video's name") << "a \"b\"\nc's.mkv" << 1;
    // A start that is not a time leaves its track out; the track before runs
    // on to the end of the audio.
    QTest::newRow("huge INDEX values") << "huge.cue" << 1;
    QTest::newRow("garbage between tracks") << "noisy.cue" << 1;
    QTest::newRow("non-UTF-8 cue text") << "latin.cue" << 2;
    QTest::newRow("enormous and binary tag values") << "bigtags.mp3" << 1;
}

void TestFileListAdd::badInput()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    truncatedCopy(m_mp3, QStringLiteral("cut.mp3"), 6000);
    truncatedCopy(m_flac, QStringLiteral("cut.flac"), 300);
    if (!QFile::exists(path(QStringLiteral("a \"b\"\nc's.mkv"))))
        QVERIFY(QFile::copy(m_twoStreams, path(QStringLiteral("a \"b\"\nc's.mkv"))));
    write(QStringLiteral("huge.cue"), "FILE \"disc.wav\" WAVE\nTITLE \"t\"\nTRACK 01 AUDIO\n"
                                      "INDEX 01 00:00:00\nTRACK 02 AUDIO\n"
                                      "INDEX 01 99999999999999999999:99:99\n");
    write(QStringLiteral("noisy.cue"),
          "TITLE \"Album\"\nFILE \"disc.wav\" WAVE\n\x01\x02\xff junk\nTRACK 01 AUDIO\n"
          "INDEX 01 00:00:00\nPERFORMER\nINDEX\nTRACK 02 AUDIO\nINDEX 01 00:05:xx\n");
    write(QStringLiteral("latin.cue"), "TITLE \"Caf\xe9\"\nFILE \"disc.wav\" WAVE\nTRACK 01 AUDIO\n"
                                       "TITLE \"Na\xefve\"\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
                                       "INDEX 01 00:03:00\n");
    if (!QFile::exists(path(QStringLiteral("bigtags.mp3")))) {
        QVERIFY(TestMedia::MakeWithFfmpeg(path(QStringLiteral("bigtags.mp3")), 1.0,
                                          {"-c:a", "libmp3lame", "-metadata",
                                           "title=" + QString(20000, QLatin1Char('T')), "-metadata",
                                           QStringLiteral("artist=a\x01\x02\x7f|b,c")}));
    }

    RecordingLog log;
    FileListModel model;
    FileListAdder adder(model, &log, nullptr);
    adder.setSettings(m_settings);
    adder.setThreads(2);
    adder.addFiles({path(file), m_mp3});
    QCOMPARE(model.count(), rows + 1);
    QCOMPARE(model.items().constLast().Entry.SourceFile, m_mp3);
    for (const FileListItem &item : model.items()) {
        QVERIFY(QFile::exists(item.Entry.SourceFile));
        QVERIFY(!item.Entry.TrackDescriptions.isEmpty());
        QVERIFY(item.Entry.EndMs > item.Entry.StartMs);
    }
    if (file.endsWith(QLatin1String(".mkv")))
        QCOMPARE(AudioTrackItems(model.item(0).Entry).size(), 2);
    if (file == QLatin1String("latin.cue"))
        QCOMPARE(model.item(0).Entry.Tags.Album, QStringLiteral("Café"));
    if (file == QLatin1String("bigtags.mp3"))
        QCOMPARE(model.item(0).Entry.Tags.Title.size(), 20000);
}

void TestFileListAdd::nonUtf8NameInAFolder()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(m_mp3, dir.filePath(QStringLiteral("plain.mp3"))));
    // A name written in Latin-1 on a UTF-8 system.
    const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xe9.mp3";
    QFile source(m_mp3);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);

    RecordingLog log;
    FileListModel model;
    FileListAdder adder(model, &log, nullptr);
    adder.setSettings(m_settings);
    adder.addFolder(dir.path());
    ::unlink(raw.constData());
    // Qt cannot name the Latin-1 file; the log says so and the other file
    // is added.
    QCOMPARE(captions(model), QStringList({"plain.mp3"}));
    QCOMPARE(log.main.size(), 2);
    QCOMPARE(log.main.at(0),
             QStringLiteral("Cannot add file: ") + dir.path() +
                 QStringLiteral("/caf\uFFFD.mp3 [The file name is not valid UTF-8]"));
}

void TestFileListAdd::twelveTrackCueSheet()
{
    const QString cue = makeCue(QStringLiteral("twelve.cue"), QStringLiteral("disc.wav"), 12);
    RecordingLog log;
    FileListModel model;
    FileListAdder adder(model, &log, nullptr);
    adder.setSettings(m_settings);
    adder.addFiles({cue});
    QCOMPARE(model.count(), 12);
    for (int i = 0; i < 12; ++i) {
        const FileListItem &item = model.item(i);
        const QString number = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        QCOMPARE(item.Caption, QStringLiteral("disc.wav - Track ") + number);
        QCOMPARE(item.Kind, EntryKind::CueTrack);
        QCOMPARE(item.Entry.Tags.TrackNumber, number);
        QCOMPARE(item.Entry.Tags.TotalTracks, QStringLiteral("12"));
        QCOMPARE(item.Entry.Tags.Genre, QStringLiteral("Test"));
        QCOMPARE(item.Entry.StartMs, qint64(i) * 1000);
        QCOMPARE(item.Entry.SourceFile, m_wav);
    }
    QCOMPARE(model.item(11).Entry.EndMs, qint64(13000));
    QCOMPARE(log.main.size(), 1);
    QVERIFY(log.main.at(0).startsWith(QLatin1String("Added 12 files to the list in ")));
}

void TestFileListAdd::frameKeepsOrderAndWritesCountLine()
{
    write(QStringLiteral("empty.mp3"), QByteArray());
    // Fast and slow sources mixed, so that worker threads finish out of order.
    const QStringList files = {m_twoStreams, m_mp3, path(QStringLiteral("empty.mp3")),
                               m_flac,       m_mp3, m_twoStreams,
                               m_flac,       m_mp3};
    RecordingLog log;
    RecordingProgress progress;
    FileListModel model;
    FileListAdder adder(model, &log, nullptr);
    adder.setSettings(m_settings);
    adder.setProgress(&progress);
    adder.setThreads(3);
    QSignalSpy finished(&adder, &FileListAdder::addingFinished);
    adder.addFiles(files);

    QCOMPARE(captions(model), QStringList({"two.mkv", "song.mp3", "tune.flac", "song.mp3",
                                           "two.mkv", "tune.flac", "song.mp3"}));
    QStringList expectedCalls = {QStringLiteral("begin")};
    for (const QString &f : files)
        expectedCalls.append(QFileInfo(f).fileName());
    expectedCalls.append(QStringLiteral("end"));
    QCOMPARE(progress.calls, expectedCalls);
    QCOMPARE(log.main.size(), 2);
    QVERIFY(log.main.at(0).startsWith(QLatin1String("Cannot add file: ")));
    QVERIFY2(
        QRegularExpression(QStringLiteral("^Added 7 files to the list in \\d\\d:\\d\\d:\\d\\d$"))
            .match(log.main.at(1))
            .hasMatch(),
        qPrintable(log.main.at(1)));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 7);
    QVERIFY(!adder.isAdding());
}

// Everything a row holds, in one list of texts.
static QStringList everything(const FileListItem &item)
{
    const FileListEntry &v = item.Entry;
    const TTagInfo &t = v.Tags;
    QStringList out = item.ColumnTexts();
    out << QString::number(int(item.Kind)) << v.SourceFile << v.TrackId << v.TrackCodec
        << v.TrackDescriptions << v.CodecList << QString::number(v.OriginalLengthMs)
        << QString::number(v.LengthMs);
    out << t.TrackNumber << t.TotalTracks << t.Performer << t.Date << t.Composer << t.Comment
        << t.AlbumArtist << t.DiscNumber << t.TotalDiscs << t.SourceKind << t.SafeArtist
        << t.SafeTitle << t.SafeAlbum << t.ImageType << QString::number(t.Lossless)
        << t.Gains.AlbumGain << t.Gains.TrackGain;
    // The source facts the builders take instead of probing again.
    const SourceFacts &f = v.Facts;
    out << QStringLiteral("facts %1 %2 %3 %4 %5 %6 %7")
               .arg(f.known)
               .arg(f.audioOnly)
               .arg(f.lossless)
               .arg(f.alac)
               .arg(f.firstBitDepth)
               .arg(f.firstSampleRate)
               .arg(f.firstChannels);
    for (int channels : f.streamChannels)
        out << QString::number(channels);
    return out;
}

// Worker threads read files through copies of the library of their own and
// word the stream texts (bit rate, sampling rate, channels, file size)
// themselves; the rows they give are the rows the list's thread gives, for
// every format, rate, channel count and size here, non-ASCII names too.
void TestFileListAdd::workerThreadsReadAsTheListThreadDoes()
{
    const QString accented = path(QStringLiteral("stereo \u00e9 \u00fc.flac"));
    QFile::remove(accented);
    QVERIFY(QFile::copy(m_flac, accented));
    const QString cue = makeCue(QStringLiteral("threads.cue"), QStringLiteral("disc.wav"), 3);
    QStringList files = {m_mp3, accented, m_twoStreams, m_wav, cue, m_flac, m_mp3};

    struct Made {
        const char *name;
        double seconds;
        QStringList options;
    };
    const QList<Made> made = {
        {"8k mono.wav", 0.1, {"-ar", "8000", "-ac", "1", "-c:a", "pcm_u8"}},
        {"11k.wav", 0.3, {"-ar", "11025", "-c:a", "pcm_s16le"}},
        {"cd.wav", 0.3, {"-c:a", "pcm_s16le"}},
        {"hires 6ch.wav", 1.0, {"-ar", "96000", "-ac", "6", "-c:a", "pcm_s24le"}},
        {"192k.flac", 0.5, {"-ar", "192000", "-c:a", "flac"}},
        {"22k mono.flac", 0.5, {"-ar", "22050", "-ac", "1", "-c:a", "flac"}},
        {"320k.mp3", 2.0, {"-c:a", "libmp3lame", "-b:a", "320k"}},
        {"vbr 32k.mp3", 1.0, {"-ar", "32000", "-c:a", "libmp3lame", "-q:a", "6"}},
        {"aac 6ch.m4a", 1.0, {"-ac", "6", "-c:a", "aac"}},
        {"vorbis.ogg", 1.0, {"-c:a", "libvorbis"}},
        {"opus.opus", 1.0, {"-c:a", "libopus"}},
        {"english.mka", 1.0, {"-c:a", "flac", "-metadata:s:a:0", "language=eng"}},
        {"big.flac", 60.0, {"-c:a", "flac", "-compression_level", "0"}},
    };
    for (const Made &m : made) {
        const QString file = path(QString::fromLatin1(m.name));
        if (!QFile::exists(file))
            QVERIFY2(TestMedia::MakeWithFfmpeg(file, m.seconds, m.options), m.name);
        files.append(file);
    }
    // Files other programs wrote, where present.
    const QDir shared(QStringLiteral(SONICMILL_TESTDATA_DIR "/tags"));
    for (const QString &name :
         shared.entryList({"*.mp3", "*.flac", "*.m4a", "*.ogg", "*.opus", "*.ape", "*.wv", "*.wav"},
                          QDir::Files, QDir::Name)) {
        const QString file = shared.filePath(name);
        if (!AddSource(file, m_settings, nullptr).items.isEmpty())
            files.append(file);
    }

    QList<QStringList> expected;
    for (const QString &file : files) {
        const CompletedSource done = AddSource(file, m_settings, nullptr);
        QVERIFY2(!done.items.isEmpty(), qPrintable(file));
        for (const FileListItem &item : done.items)
            expected.append(everything(item));
    }
    for (int threads : {1, 2, 4}) {
        FileListModel model;
        FileListAdder adder(model, nullptr, nullptr);
        adder.setSettings(m_settings);
        adder.setThreads(threads);
        adder.addFiles(files);
        QCOMPARE(model.count(), expected.size());
        for (int row = 0; row < model.count(); ++row)
            QCOMPARE(everything(model.item(row)), expected.at(row));
    }
}

void TestFileListAdd::abortStopsTheLoop()
{
    RecordingLog log;
    RecordingProgress progress;
    FileListModel model;
    FileListAdder adder(model, &log, nullptr);
    adder.setSettings(m_settings);
    adder.setProgress(&progress);
    // Abort pressed while the second file is shown: it is still added, the
    // third is not.
    progress.onFile = [&adder](int call) {
        if (call == 2)
            adder.abort();
    };
    QSignalSpy leftOut(&adder, &FileListAdder::sourceLeftOut);
    adder.addFiles({m_mp3, m_flac, m_twoStreams, m_mp3});
    QCOMPARE(captions(model), QStringList({"song.mp3", "tune.flac"}));
    // What an abort leaves unread is not reported as refused.
    QCOMPARE(leftOut.count(), 0);
    QCOMPARE(progress.calls.constLast(), QStringLiteral("end"));
    QVERIFY(log.main.constLast().startsWith(QLatin1String("Added 2 files")));

    // The next operation starts afresh.
    progress.onFile = nullptr;
    adder.addFiles({m_mp3});
    QCOMPARE(model.count(), 3);
}

void TestFileListAdd::probeToolMissingEndsTheOperation()
{
    RecordingLog log;
    RecordingPrompt prompt;
    RecordingProgress progress;
    FileListModel model;
    FileListAdder adder(model, &log, &prompt);
    AddSourceSettings settings = m_settings;
    settings.probeTool = path(QStringLiteral("no-such-ffprobe"));
    adder.setSettings(settings);
    adder.setProgress(&progress);
    QSignalSpy leftOut(&adder, &FileListAdder::sourceLeftOut);
    // The MP3 needs no probe tool; the video does, and ends the operation.
    adder.addFiles({m_mp3, m_twoStreams, m_flac});
    QCOMPARE(captions(model), QStringList({"song.mp3"}));
    QCOMPARE(prompt.calls.size(), 1);
    QVERIFY(prompt.calls.at(0).startsWith(QLatin1String("message|Error|")));
    // The video is named with the error, the file after it as not read.
    QCOMPARE(leftOut.count(), 2);
    QCOMPARE(leftOut.at(0).at(0).toString(), m_twoStreams);
    QVERIFY2(leftOut.at(0).at(1).toString().startsWith(
                 QLatin1String("the probe tool could not be started: ")),
             qPrintable(leftOut.at(0).at(1).toString()));
    QCOMPARE(leftOut.at(1).at(0).toString(), m_flac);
    QCOMPARE(leftOut.at(1).at(1).toString(),
             QStringLiteral("not read: an error ended the adding of files"));
    QCOMPARE(progress.calls.constLast(), QStringLiteral("end"));
    QVERIFY(log.main.constLast().startsWith(QLatin1String("Added 1 files")));
}

// Batch mode's sources: a folder in which nothing is found, a file found in
// a folder and refused, a missing file; then an error that ends the
// operation, after which the sources not read are named too.
void TestFileListAdd::commandLineNamesWhatItLeavesOut()
{
    QTemporaryDir tree;
    const QString empty = tree.filePath(QStringLiteral("empty"));
    const QString mixed = tree.filePath(QStringLiteral("mixed"));
    QVERIFY(QDir().mkpath(empty) && QDir().mkpath(mixed));
    QVERIFY(QFile::copy(m_mp3, mixed + QStringLiteral("/good.mp3")));
    {
        QFile bad(mixed + QStringLiteral("/bad.flac"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not audio\n");
    }
    const QString missing = tree.filePath(QStringLiteral("gone.wav"));

    RecordingLog log;
    FileListModel model;
    FileListAdder adder(model, &log, nullptr);
    adder.setSettings(m_settings);
    QSignalSpy leftOut(&adder, &FileListAdder::sourceLeftOut);
    adder.addCommandLine({empty, mixed, missing, m_mp3});
    QCOMPARE(captions(model), QStringList({"good.mp3", "song.mp3"}));
    QStringList reports;
    for (const QList<QVariant> &report : std::as_const(leftOut))
        reports << report.at(0).toString() + QStringLiteral(": ") + report.at(1).toString();
    QCOMPARE(reports,
             QStringList({empty + QStringLiteral(": no audio or video file found in the folder"),
                          mixed + QStringLiteral("/bad.flac: no audio with a valid duration found "
                                                 "(not a media file, or a damaged one)"),
                          missing + QStringLiteral(": not found")}));

    RecordingPrompt prompt;
    FileListAdder failing(model, &log, &prompt);
    AddSourceSettings settings = m_settings;
    settings.probeTool = path(QStringLiteral("no-such-ffprobe"));
    failing.setSettings(settings);
    QSignalSpy notRead(&failing, &FileListAdder::sourceLeftOut);
    failing.addCommandLine({m_twoStreams, mixed, m_mp3});
    QCOMPARE(notRead.count(), 3);
    QCOMPARE(notRead.at(0).at(0).toString(), m_twoStreams);
    for (int i = 1; i < 3; ++i) {
        QCOMPARE(notRead.at(i).at(0).toString(), (QStringList{mixed, m_mp3}.at(i - 1)));
        QCOMPARE(notRead.at(i).at(1).toString(),
                 QStringLiteral("not read: an error ended the adding of files"));
    }
}

void TestFileListAdd::unreadableFileIsNamed()
{
    if (::geteuid() == 0)
        QSKIP("root reads every file: no file can be made unreadable here");
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("locked.mp3"));
    QVERIFY(QFile::copy(m_mp3, locked));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));

    RecordingLog log;
    FileListModel model;
    FileListAdder adder(model, &log, nullptr);
    adder.setSettings(m_settings);
    QSignalSpy leftOut(&adder, &FileListAdder::sourceLeftOut);
    adder.addFiles({locked});
    QCOMPARE(model.count(), 0);
    QCOMPARE(leftOut.count(), 1);
    QCOMPARE(leftOut.at(0).at(1).toString(), QStringLiteral("cannot be read (permission denied)"));
}

void TestFileListAdd::lastDirPerOperation()
{
    QTemporaryDir tree;
    QVERIFY(QDir(tree.path()).mkpath(QStringLiteral("x/y")));
    QVERIFY(QFile::copy(m_mp3, tree.filePath(QStringLiteral("x/y/deep.mp3"))));
    QVERIFY(QFile::copy(m_flac, tree.filePath(QStringLiteral("top.flac"))));

    FileListModel model;
    FileListAdder adder(model, nullptr, nullptr);
    adder.setSettings(m_settings);
    QSignalSpy changed(&adder, &FileListAdder::lastDirChanged);

    adder.addFiles({m_mp3});
    QCOMPARE(adder.lastDir(), m_dir.path());
    adder.addFolderTree(tree.path());
    QCOMPARE(adder.lastDir(), tree.path());
    QCOMPARE(captions(model), QStringList({"song.mp3", "top.flac", "deep.mp3"}));

    // A drop: files first (LastDir follows them), then the folders searched.
    adder.addDropped(
        {tree.filePath(QStringLiteral("x")), m_flac, path(QStringLiteral("notes.txt"))});
    QCOMPARE(captions(model).mid(3), QStringList({"tune.flac", "deep.mp3"}));
    QCOMPARE(adder.lastDir(), tree.filePath(QStringLiteral("x")));

    adder.addCommandLine({tree.filePath(QStringLiteral("top.flac"))});
    QCOMPARE(adder.lastDir(), tree.path());
    QCOMPARE(model.count(), 6);
    QVERIFY(changed.count() >= 4);
}

void TestFileListAdd::leftOutSummary()
{
    QCOMPARE(LeftOutSummary({}), QString());
    QVector<LeftOutSource> many;
    for (int i = 1; i <= 12; ++i)
        many.append({QStringLiteral("/m/f%1.mp3").arg(i), QStringLiteral("not found")});
    const QStringList lines = LeftOutSummary(many).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.first(), QStringLiteral("12 files were not added:"));
    QCOMPARE(lines.at(10), QStringLiteral("f10.mp3: not found"));
    QCOMPARE(lines.at(11), QStringLiteral("... and 2 more"));
    QCOMPARE(lines.last(), QStringLiteral("See the log for details."));
}

QTEST_GUILESS_MAIN(TestFileListAdd)
#include "tst_filelistadd.moc"
