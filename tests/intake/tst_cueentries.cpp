#include "fixtures/IntakeMedia.h"
#include "fixtures/Recorders.h"
#include "fixtures/TestMedia.h"
#include "common/TextHelpers.h"
#include "intake/CueEntries.h"
#include "intake/MediaInfoLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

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
    const QStringList description = first.Entry.TrackDescriptions.first().split(QStringLiteral(", "));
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
    // The third carries the second's title and performer; REM values reach every track.
    const FileListItem &last = entries.at(2);
    QCOMPARE(last.Entry.Tags.Title, QStringLiteral("Two"));
    QCOMPARE(last.Entry.Tags.Artist, QStringLiteral("Guest"));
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
    QTest::newRow("no FILE line names a folder, not a file")
        << QByteArray("TRACK 01 AUDIO\nINDEX 01 00:00:00\n") << ""
        << "Couldn't add %a beause file indicated in cue sheet doesn't exist: %a";
    QTest::newRow("unquoted FILE keeps its type")
        << QByteArray("FILE Album.flac WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n") << ""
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
        const QByteArray value = rest.startsWith('"') ? rest.mid(1, rest.indexOf('"', 1) - 1)
                                                      : rest.left(rest.indexOf('\n'));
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

QTEST_GUILESS_MAIN(TestCueEntries)
#include "tst_cueentries.moc"
