#include "builders/FileJobBuilder.h"
#include "common/TextHelpers.h"
#include "fixtures/BuilderFixtures.h"
#include "fixtures/IntakeMedia.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"
#include "intake/CueEntries.h"
#include "intake/MediaInfoLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestCueEntries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void formatClock();
    void threeTracks();
    void twelveTracks();
    void refusals_data();
    void refusals();
    void sheetRefusals_data();
    void sheetRefusals();
    void badTracksLeftOut_data();
    void badTracksLeftOut();
    void oneFilePerTrack();
    void separateFilesConverted();
    void shortWavPackAlbum();
    void ninetyNineFiles();

private:
    QString writeSheet(const QString &name, const QByteArray &text);
    QTemporaryDir m_dir;
    QString m_flac;
};

void TestCueEntries::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCOMPARE(LoadMediaInfoLibrary(), QString());
    m_flac = m_dir.filePath(QStringLiteral("Album é.flac"));
    QVERIFY(TestMedia::MakeWithFfmpeg(m_flac, 3.0));
}

QString TestCueEntries::writeSheet(const QString &name, const QByteArray &text)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(text);
    return path;
}

void TestCueEntries::formatClock()
{
    QCOMPARE(FormatClock(0), QStringLiteral("00:00:00.000"));
    QCOMPARE(FormatClock(250493), QStringLiteral("00:04:10.493"));
    QCOMPARE(FormatClock(3600000 + 5), QStringLiteral("01:00:00.005"));
}

void TestCueEntries::threeTracks()
{
    const QString cue = writeSheet(QStringLiteral("a.cue"),
                                   "REM GENRE \"Art Rock\"\r\nREM DATE 1999\r\nREM COMMENT x\r\n"
                                   "PERFORMER \"The Band\"\r\nTITLE \"The Album\"\r\n"
                                   "FILE \"C:\\Rips\\Album \xC3\xA9.flac\" WAVE\r\n"
                                   "  TRACK 01 AUDIO\r\n    TITLE \"One: Intro\"\r\n"
                                   "    INDEX 01 00:00:00\r\n"
                                   "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n"
                                   "    PERFORMER \"Guest\"\r\n    INDEX 01 00:01:00\r\n"
                                   "  TRACK 03 AUDIO\r\n    INDEX 01 00:02:37\r\n");
    RecordingLog log;
    const QVector<FileListItem> entries = BuildCueEntries(cue, &log);
    QVERIFY2(log.main.isEmpty(), qPrintable(log.main.join(QLatin1Char('\n'))));
    QCOMPARE(entries.size(), 3);

    const FileListItem &first = entries.at(0);
    QCOMPARE(first.Kind, EntryKind::CueTrack);
    QCOMPARE(first.Caption, QStringLiteral("Album é.flac - One: Intro"));
    QCOMPARE(first.Entry.SourceFile, m_flac);
    QCOMPARE(first.Entry.TrackId, QStringLiteral("0"));
    QCOMPARE(first.Entry.TrackCodec, QStringLiteral("FLAC"));
    QCOMPARE(first.Entry.CodecList, QStringList{QStringLiteral("FLAC")});
    QCOMPARE(first.BitDepth, QStringLiteral("16 bit"));
    QCOMPARE(first.Channels, QStringLiteral("2 channels"));
    QCOMPARE(first.SamplingRate, QStringLiteral("44.1 kHz"));
    QCOMPARE(first.Entry.StartMs, qint64(0));
    QCOMPARE(first.Entry.EndMs, qint64(1000));
    QCOMPARE(first.Entry.LengthMs, qint64(1000));
    QCOMPARE(first.Entry.OriginalLengthMs, qint64(1000));
    QCOMPARE(first.Entry.TrackDescriptions.size(), 1);
    const QStringList description =
        first.Entry.TrackDescriptions.first().split(QStringLiteral(", "));
    QCOMPARE(description.size(), 9);
    QCOMPARE(description.at(0), QStringLiteral("1"));
    QCOMPARE(description.at(1), QStringLiteral("FLAC"));
    QCOMPARE(description.at(2), first.BitRate);
    QCOMPARE(description.at(3), QStringLiteral("2 channels"));
    QCOMPARE(description.at(4), QStringLiteral("44.1 kHz"));
    QCOMPARE(description.at(5), QStringLiteral("unk"));
    QCOMPARE(description.at(6), QStringLiteral("00:00:01"));
    QCOMPARE(description.at(7), QStringLiteral("16 bit"));
    QVERIFY(description.at(8).endsWith(QLatin1String("KiB")));

    const TTagInfo &t = first.Entry.Tags;
    QCOMPARE(t.Title, QStringLiteral("One: Intro"));
    QCOMPARE(t.SafeTitle, QStringLiteral("One Intro"));
    QCOMPARE(t.Artist, QStringLiteral("The Band"));
    QCOMPARE(t.AlbumArtist, QStringLiteral("The Band"));
    QCOMPARE(t.Album, QStringLiteral("The Album"));
    QCOMPARE(t.Genre, QStringLiteral("Art Rock"));
    QCOMPARE(t.Date, QStringLiteral("1999"));
    QCOMPARE(t.TrackNumber, QStringLiteral("01"));
    QCOMPARE(t.TotalTracks, QStringLiteral("3"));
    QCOMPARE(t.SourceKind, QStringLiteral("cue"));
    QCOMPARE(t.Composer, QString());
    QVERIFY(t.Lossless);

    // The second track has its own performer; the album artist stays the sheet's.
    QCOMPARE(entries.at(1).Entry.Tags.Artist, QStringLiteral("Guest"));
    QCOMPARE(entries.at(1).Entry.Tags.AlbumArtist, QStringLiteral("The Band"));
    QCOMPARE(entries.at(1).Entry.StartMs, qint64(1000));
    // The third has no title or performer of its own: "Track 03" and the
    // sheet's performer, never the second's; REM values reach every track.
    const FileListItem &last = entries.at(2);
    QCOMPARE(last.Entry.Tags.Title, QStringLiteral("Track 03"));
    QCOMPARE(last.Entry.Tags.Artist, QStringLiteral("The Band"));
    QCOMPARE(last.Entry.Tags.Genre, QStringLiteral("Art Rock"));
    QCOMPARE(last.Entry.StartMs, qint64(2493));
    QVERIFY(qAbs(last.Entry.EndMs - 3000) < 60); // the audio file's own length
    QCOMPARE(last.Entry.LengthMs, last.Entry.EndMs - last.Entry.StartMs);
}

void TestCueEntries::twelveTracks()
{
    QByteArray sheet = "PERFORMER \"P\"\nTITLE \"T\"\nFILE \"Album \xC3\xA9.flac\" WAVE\n";
    for (int i = 1; i <= 12; ++i) {
        sheet += QStringLiteral("TRACK %1 AUDIO\nTITLE \"Song %1\"\nINDEX 01 00:00:%2\n")
                     .arg(i, 2, 10, QLatin1Char('0'))
                     .arg((i - 1) * 10, 2, 10, QLatin1Char('0'))
                     .toUtf8();
    }
    RecordingLog log;
    const QVector<FileListItem> entries =
        BuildCueEntries(writeSheet(QStringLiteral("12.cue"), sheet), &log);
    QCOMPARE(entries.size(), 12);
    for (int i = 0; i < 12; ++i) {
        const QString number = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        QCOMPARE(entries.at(i).Entry.Tags.TrackNumber, number);
        QCOMPARE(entries.at(i).Entry.Tags.TotalTracks, QStringLiteral("12"));
        QCOMPARE(entries.at(i).Caption, QStringLiteral("Album é.flac - Song ") + number);
    }
}

void TestCueEntries::refusals_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("audioName"); // made as a non-media file when not empty
    QTest::addColumn<QString>("expected");  // %c the cue path, %a the audio path

    QTest::newRow("missing audio file")
        << QByteArray("FILE \"gone.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n") << ""
        << "Couldn't add %a beause file indicated in cue sheet doesn't exist: %a";
    QTest::newRow("no FILE line names the folder, not a file")
        << QByteArray("TRACK 01 AUDIO\nINDEX 01 00:00:00\n") << ""
        << "Couldn't add %a beause the file indicated in cue sheet is not a regular file.";
    QTest::newRow("unquoted FILE: the name before its type")
        << QByteArray("FILE Gone Album.flac WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n") << ""
        << "Couldn't add %a beause file indicated in cue sheet doesn't exist: %a";
    QTest::newRow("data tracks only")
        << QByteArray("FILE \"a.flac\" WAVE\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n") << ""
        << "Error with cue %c. Error code: 3";
    QTest::newRow("empty sheet") << QByteArray() << ""
                                 << "Error with cue %c. Error code: 2";
    QTest::newRow("audio file that is not media")
        << QByteArray("FILE \"notes.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n") << "notes.wav"
        << "Couldn't add %a beause it has no audio streams [2].";
}

void TestCueEntries::refusals()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QString, audioName);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!audioName.isEmpty()) {
        QFile audio(dir.filePath(audioName));
        QVERIFY(audio.open(QIODevice::WriteOnly));
        audio.write("plain text, not audio\n");
    }
    const QString cue = dir.filePath(QStringLiteral("s.cue"));
    QFile f(cue);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(sheet);
    f.close();

    RecordingLog log;
    QVERIFY(BuildCueEntries(cue, &log).isEmpty());
    QCOMPARE(log.main.size(), 1);
    QString audioPath = QFileInfo(cue).absolutePath() + QLatin1Char('/');
    const int fileAt = sheet.indexOf("FILE ");
    if (fileAt >= 0) {
        const QByteArray rest = sheet.mid(fileAt + 5);
        const QByteArray line = rest.left(rest.indexOf('\n'));
        const QByteArray value = rest.startsWith('"') ? rest.mid(1, rest.indexOf('"', 1) - 1)
                                                      : line.left(line.lastIndexOf(' '));
        audioPath += QString::fromUtf8(value);
    }
    expected.replace(QStringLiteral("%c"), cue).replace(QStringLiteral("%a"), audioPath);
    QCOMPARE(log.main.at(0), expected);

    // A sheet that does not exist.
    RecordingLog missingLog;
    const QString missing = dir.filePath(QStringLiteral("none.cue"));
    QVERIFY(BuildCueEntries(missing, &missingLog).isEmpty());
    QCOMPARE(missingLog.main, QStringList{"Error with cue " + missing + ". Error code: 1"});
}

namespace
{

// A 16-bit stereo tone of the given length and peak level.
bool makeTone(const QString &path, double seconds, double level)
{
    return TestMedia::Run(QStringLiteral("sox"),
                          {"-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth",
                           QString::number(seconds), "sine", "440", "vol", QString::number(level)})
               .exitCode == 0;
}

// Tones of several levels one after the other: (seconds, level) pairs.
bool makeSteps(const QString &path, const QVector<QPair<double, double>> &steps)
{
    QStringList parts;
    for (int i = 0; i < steps.size(); ++i) {
        parts.append(path + QStringLiteral(".part%1.wav").arg(i));
        if (!makeTone(parts.last(), steps.at(i).first, steps.at(i).second))
            return false;
    }
    const bool ok = TestMedia::Run(QStringLiteral("sox"), parts + QStringList{path}).exitCode == 0;
    for (const QString &part : parts)
        QFile::remove(part);
    return ok;
}

// The peak level of a file's audio, 0 when sox cannot read it.
double peakLevel(const QString &path)
{
    const TestMedia::ToolResult r = TestMedia::Run(QStringLiteral("sox"), {path, "-n", "stat"});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Maximum amplitude:\\s+([0-9.]+)")).match(r.output);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(bytes);
    return path;
}

} // namespace

// Sheets that name several files, refused as a whole with the reason and
// the track or file named. The folder holds a.wav (2 s) and b.wav (1 s),
// a folder "d.wav" and a FIFO "f.wav".
void TestCueEntries::sheetRefusals_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("expected"); // %c the cue path, %d its folder + "/"

    QTest::newRow("a later file missing")
        << QByteArray("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                      "FILE \"gone.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n")
        << "Couldn't add %dgone.wav beause file indicated in cue sheet doesn't exist: %dgone.wav";
    QTest::newRow("a FILE that is a folder")
        << QByteArray("FILE \"d.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n")
        << "Couldn't add %dd.wav beause the file indicated in cue sheet is not a regular file.";
    QTest::newRow("a FILE that is a FIFO")
        << QByteArray("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                      "FILE \"f.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n")
        << "Couldn't add %df.wav beause the file indicated in cue sheet is not a regular file.";
    QTest::newRow("a FILE out of the sheet's folder")
        << QByteArray("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                      "FILE \"..\\b.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n")
        << "Couldn't add %c beause its FILE line leaves the cue sheet's folder: ..\\b.wav";
}

void TestCueEntries::sheetRefusals()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeTone(dir.filePath("a.wav"), 2, 0.5));
    QVERIFY(makeTone(dir.filePath("b.wav"), 1, 0.5));
    QVERIFY(QDir(dir.path()).mkdir("d.wav"));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("f.wav")).constData(), 0600), 0);
    makeTone(dir.filePath("../b.wav"), 1, 0.5); // beside the folder, never read
    const QString cue = writeFile(dir.filePath("s.cue"), sheet);

    RecordingLog log;
    QVERIFY(BuildCueEntries(cue, &log).isEmpty()); // returns: the FIFO is never opened
    QFile::remove(dir.filePath("../b.wav"));
    expected.replace("%c", cue).replace("%d", QDir(dir.path()).absolutePath() + "/");
    QCOMPARE(log.main, QStringList{expected});
}

void TestCueEntries::badTracksLeftOut_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QStringList>("kept");    // "number title start-end" of each entry
    QTest::addColumn<QStringList>("leftOut"); // %c the cue path, %d its folder + "/"

    const QByteArray head = "TITLE A\nFILE \"a.wav\" WAVE\n"; // a.wav: 2 s, b.wav: 1 s
    QTest::newRow("a track without an INDEX")
        << head + "TRACK 01 AUDIO\nTITLE One\nINDEX 01 00:01:00\nTRACK 02 AUDIO\nTITLE Two\n"
        << QStringList{"01 One 1000-2000"}
        << QStringList{"Left out of %c: track 02 (Two): it has no INDEX line"};
    QTest::newRow("an INDEX past the end of the audio")
        << head + "TRACK 01 AUDIO\nTITLE One\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nTITLE Two\n"
                  "INDEX 01 00:01:00\nTRACK 03 AUDIO\nTITLE Three\nINDEX 01 00:05:00\n"
        << QStringList{"01 One 0-1000", "02 Two 1000-2000"}
        << QStringList{"Left out of %c: track 03 (Three): it starts at 00:00:05.000, past the "
                       "end of %da.wav (00:00:02.000)"};
    QTest::newRow("an INDEX past the end of its own file")
        << head + "TRACK 01 AUDIO\nTITLE One\nINDEX 01 00:00:00\n"
                  "FILE \"b.wav\" WAVE\nTRACK 02 AUDIO\nTITLE Two\nINDEX 01 00:01:40\n"
        << QStringList{"01 One 0-2000"}
        << QStringList{"Left out of %c: track 02 (Two): it starts at 00:00:01.533, past the "
                       "end of %db.wav (00:00:01.000)"};
    QTest::newRow("a malformed time: the track before runs to the next good one")
        << head + "TRACK 01 AUDIO\nTITLE One\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nTITLE Two\n"
                  "INDEX 01 00:x:00\nTRACK 03 AUDIO\nTITLE Three\nINDEX 01 00:01:00\n"
        << QStringList{"01 One 0-1000", "03 Three 1000-2000"}
        << QStringList{"Left out of %c: track 02 (Two): its start \"00:x:00\" is not a time "
                       "(mm:ss:ff)"};
    QTest::newRow("the same file named again from its start")
        << head + "TRACK 01 AUDIO\nTITLE One\nINDEX 01 00:01:00\n"
                  "FILE \"a.wav\" WAVE\nTRACK 02 AUDIO\nTITLE Two\nINDEX 01 00:00:00\n"
        << QStringList{"02 Two 0-2000"}
        << QStringList{"Left out of %c: track 01 (One): it has no length: it starts at "
                       "00:00:01.000 and ends at 00:00:00.000 of %da.wav"};
    QTest::newRow("no track can be cut: nothing, each named, then the sheet")
        << head + "TRACK 01 AUDIO\nTITLE One\nINDEX 01 00:09:00\n"
        << QStringList()
        << QStringList{"Left out of %c: track 01 (One): it starts at 00:00:09.000, past the "
                       "end of %da.wav (00:00:02.000)",
                       "Couldn't add %c beause none of its tracks can be cut."};
    QTest::newRow("no track has a start: error code 3 after the tracks")
        << head + "TRACK 01 AUDIO\nTITLE One\nINDEX 01 9\n"
        << QStringList()
        << QStringList{"Left out of %c: track 01 (One): its start \"9\" is not a time (mm:ss:ff)",
                       "Error with cue %c. Error code: 3"};
}

// A track that cannot be cut is left out alone, named with its reason; the
// others are added with their own numbers.
void TestCueEntries::badTracksLeftOut()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, leftOut);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeTone(dir.filePath("a.wav"), 2, 0.5));
    QVERIFY(makeTone(dir.filePath("b.wav"), 1, 0.5));
    const QString cue = writeFile(dir.filePath("s.cue"), sheet);
    RecordingLog log;
    QStringList named;
    const QVector<FileListItem> items = BuildCueEntries(cue, &log, QString(), &named);
    QStringList got;
    for (const FileListItem &item : items)
        got.append(item.Entry.Tags.TrackNumber + ' ' + item.Entry.Tags.Title + ' ' +
                   QString::number(item.Entry.StartMs) + '-' + QString::number(item.Entry.EndMs));
    QCOMPARE(got, kept);
    for (QString &line : leftOut)
        line.replace("%c", cue).replace("%d", QDir(dir.path()).absolutePath() + "/");
    QCOMPARE(log.main, leftOut);
    // The caller gets the tracks it is to name only when the sheet gave entries.
    QStringList expectedNamed;
    if (!items.isEmpty()) {
        for (const QString &line : std::as_const(leftOut))
            expectedNamed.append(line.mid(line.indexOf(": ") + 2));
    }
    QCOMPARE(named, expectedNamed);
}

// One file per track with the pregap at the end of the previous file, as
// rippers write it; sub-folders with Windows separators; stream texts and
// lengths per file.
void TestCueEntries::oneFilePerTrack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("disc 1"));
    QVERIFY(makeTone(dir.filePath("disc 1/one.wav"), 2, 0.5));
    QVERIFY(TestMedia::MakeWithFfmpeg(dir.filePath("disc 1/two.flac"), 3, {"-ar", "48000"}));
    const QString cue =
        writeFile(dir.filePath("album.cue"),
                  "TITLE \"A\"\r\nFILE \"disc 1\\one.wav\" WAVE\r\n"
                  "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n"
                  "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n    INDEX 00 00:01:50\r\n"
                  "FILE \"disc 1\\two.flac\" WAVE\r\n    INDEX 01 00:00:00\r\n");
    RecordingLog log;
    const QVector<FileListItem> entries = BuildCueEntries(cue, &log);
    QVERIFY2(log.main.isEmpty(), qPrintable(log.main.join('\n')));
    QCOMPARE(entries.size(), 2);
    const QString folder = QDir(dir.path()).absolutePath() + "/disc 1/";
    QCOMPARE(entries.at(0).Entry.SourceFile, folder + "one.wav");
    QCOMPARE(entries.at(0).Caption, QStringLiteral("one.wav - One"));
    QCOMPARE(entries.at(0).Entry.StartMs, qint64(0));
    QCOMPARE(entries.at(0).Entry.EndMs, qint64(2000)); // the pregap stays with track 1
    QCOMPARE(entries.at(0).SamplingRate, QStringLiteral("44.1 kHz"));
    QCOMPARE(entries.at(0).Entry.TrackCodec, QStringLiteral("PCM"));
    QCOMPARE(entries.at(1).Entry.SourceFile, folder + "two.flac");
    QCOMPARE(entries.at(1).Entry.StartMs, qint64(0));
    QVERIFY(qAbs(entries.at(1).Entry.EndMs - 3000) < 30);
    QCOMPARE(entries.at(1).SamplingRate, QStringLiteral("48.0 kHz"));
    QCOMPARE(entries.at(1).Entry.TrackCodec, QStringLiteral("FLAC"));
    QCOMPARE(entries.at(1).Entry.Tags.TrackNumber, QStringLiteral("02"));
    QCOMPARE(entries.at(1).Entry.Tags.TotalTracks, QStringLiteral("2"));
}

// The separate-files layout converted for real: every output holds the
// audio of the file its track names (told apart by their levels), with the
// length the sheet gives it. Track 3 shares its file with track 4 and has an
// INDEX 02, which does not move its start.
void TestCueEntries::separateFilesConverted()
{
    using namespace BuilderFixtures;
    QVERIFY(LoadMediaInfo());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("src/sub"));
    // a: 1.5 s at 0.2 of which the last 0.5 s is track 2's pregap (0.3).
    QVERIFY(makeSteps(dir.filePath("src/a.wav"), {{1.0, 0.2}, {0.5, 0.3}}));
    // b: track 2 proper, 1 s at 0.4.
    QVERIFY(makeTone(dir.filePath("src/sub/b.wav"), 1.0, 0.4));
    // c: a 0.4 s pregap at 0.9 inside its own file, track 3 (0.6 s at 0.6),
    // then track 4 (0.8 s at 0.8).
    QVERIFY(makeSteps(dir.filePath("src/c.wav"), {{0.4, 0.9}, {0.6, 0.6}, {0.8, 0.8}}));
    const QString cue = writeFile(dir.filePath("src/album.cue"),
                                  "PERFORMER \"P\"\nTITLE \"Album\"\n"
                                  "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"One\"\n"
                                  "INDEX 01 00:00:00\n"
                                  "TRACK 02 AUDIO\nTITLE \"Two\"\nINDEX 00 00:01:00\n"
                                  "FILE \"sub\\b.wav\" WAVE\nINDEX 01 00:00:00\n"
                                  "FILE \"c.wav\" WAVE\nTRACK 03 AUDIO\nTITLE \"Three\"\n"
                                  "INDEX 00 00:00:00\nINDEX 01 00:00:30\nINDEX 02 00:00:60\n"
                                  "TRACK 04 AUDIO\nTITLE \"Four\"\nINDEX 01 00:01:00\n");
    RecordingLog log;
    const QVector<FileListItem> items = BuildCueEntries(cue, &log);
    QVERIFY2(log.main.isEmpty(), qPrintable(log.main.join('\n')));
    QCOMPARE(items.size(), 4);
    QVector<FileListEntry> entries;
    for (const FileListItem &item : items)
        entries.append(item.Entry);

    const FileJobSettings s = Settings(dir.filePath("run"), RunMethod::EncodeAudio, etWAV);
    SchedulerRun run;
    QVERIFY2(run.start(s, entries), qPrintable(run.prompt.calls.join('\n')));
    QVERIFY(run.finish());
    QVERIFY2(run.allOutputsFound(), qPrintable(run.report()));

    struct Expected {
        QString title;
        double seconds;
        double level;
    };
    const QVector<Expected> expected = {
        {"One", 1.5, 0.3}, {"Two", 1.0, 0.4}, {"Three", 0.6, 0.6}, {"Four", 0.8, 0.8}};
    const QStringList outputs = QDir(s.naming.outputFolder).entryList(QDir::Files);
    QCOMPARE(outputs.size(), 4);
    for (const Expected &e : expected) {
        const QStringList named =
            outputs.filter(QStringLiteral(" - ") + e.title + QStringLiteral(" - "));
        QCOMPARE(named.size(), 1);
        const QString out = s.naming.outputFolder + QLatin1Char('/') + named.first();
        QVERIFY2(qAbs(TestMedia::ProbeDuration(out) - e.seconds) < 0.02, qPrintable(named.first()));
        QVERIFY2(qAbs(peakLevel(out) - e.level) < 0.02, qPrintable(named.first()));
    }
}

// A short WavPack album cut by its sheet: libmediainfo reads 500 ms for the
// 8 s file, so without the probe tool's length the last track would start
// past the end and be left out; with it every track has its length and its
// audio.
void TestCueEntries::shortWavPackAlbum()
{
    using namespace BuilderFixtures;
    QVERIFY(LoadMediaInfo());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString wav = dir.filePath("album.wav");
    QVERIFY(makeSteps(wav, {{3.0, 0.2}, {5.0, 0.7}}));
    QCOMPARE(TestMedia::Run("wavpack", {"-q", "-y", wav, "-o", dir.filePath("album.wv")}).exitCode,
             0);
    QFile::remove(wav);
    const QString cue = writeFile(dir.filePath("album.cue"),
                                  "TITLE \"W\"\nFILE \"album.wv\" WAVPACK\n"
                                  "TRACK 01 AUDIO\nTITLE \"First\"\nINDEX 01 00:00:00\n"
                                  "TRACK 02 AUDIO\nTITLE \"Second\"\nINDEX 01 00:03:00\n");

    RecordingLog withoutLog;
    BuildCueEntries(cue, &withoutLog);
    QCOMPARE(withoutLog.main.size(), 1);
    QVERIFY2(withoutLog.main.at(0).contains("track 02 (Second): it starts at 00:00:03.000, past"),
             qPrintable(withoutLog.main.at(0)));

    const FileJobSettings s = Settings(dir.filePath("run"), RunMethod::EncodeAudio, etWAV);
    RecordingLog log;
    const QVector<FileListItem> items =
        BuildCueEntries(cue, &log, s.tools.path(ToolRole::ProbeTool));
    QVERIFY2(log.main.isEmpty(), qPrintable(log.main.join('\n')));
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).Entry.LengthMs, qint64(3000));
    QCOMPARE(items.at(1).Entry.EndMs, qint64(8000));
    QVector<FileListEntry> entries{items.at(0).Entry, items.at(1).Entry};
    SchedulerRun run;
    QVERIFY2(run.start(s, entries), qPrintable(run.prompt.calls.join('\n')));
    QVERIFY(run.finish());
    QVERIFY2(run.allOutputsFound(), qPrintable(run.report()));
    const QStringList outputs = QDir(s.naming.outputFolder).entryList(QDir::Files);
    QCOMPARE(outputs.size(), 2);
    for (const QString &name : outputs) {
        const bool first = name.contains(" - First - ");
        const QString out = s.naming.outputFolder + "/" + name;
        QVERIFY2(qAbs(TestMedia::ProbeDuration(out) - (first ? 3.0 : 5.0)) < 0.02,
                 qPrintable(name));
        QVERIFY2(qAbs(peakLevel(out) - (first ? 0.2 : 0.7)) < 0.02, qPrintable(name));
    }
}

// 99 tracks over 99 files: every entry names its own file and its length.
void TestCueEntries::ninetyNineFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray sheet = "TITLE \"Many\"\n";
    for (int i = 1; i <= 99; ++i) {
        const QString name = QStringLiteral("%1.wav").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(makeTone(dir.filePath(name), 0.1 + i * 0.01, 0.5));
        sheet += "FILE \"" + name.toUtf8() + "\" WAVE\n" +
                 QStringLiteral("TRACK %1 AUDIO\nINDEX 01 00:00:00\n")
                     .arg(i, 2, 10, QLatin1Char('0'))
                     .toUtf8();
    }
    RecordingLog log;
    const QVector<FileListItem> entries =
        BuildCueEntries(writeFile(dir.filePath("many.cue"), sheet), &log);
    QVERIFY2(log.main.isEmpty(), qPrintable(log.main.join('\n')));
    QCOMPARE(entries.size(), 99);
    for (int i = 1; i <= 99; ++i) {
        const FileListEntry &e = entries.at(i - 1).Entry;
        QCOMPARE(QFileInfo(e.SourceFile).fileName(),
                 QStringLiteral("%1.wav").arg(i, 2, 10, QLatin1Char('0')));
        QCOMPARE(e.StartMs, qint64(0));
        QVERIFY(qAbs(e.EndMs - (100 + i * 10)) <= 1);
    }
}

QTEST_GUILESS_MAIN(TestCueEntries)
#include "tst_cueentries.moc"
