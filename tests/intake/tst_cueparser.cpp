#include "fixtures/TestMedia.h"
#include "intake/UnitCueParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

// Tracks as text, one line per track: title|performer|album|start|end|length,
// led by "#NN|" when the track's number is not its place in the list and
// followed by "|!" and the reason when the track is to be left out.
static QString describeTracks(const TCueSplitter &cue)
{
    QStringList lines;
    for (const TCueTrackInfo &t : cue.Tracks) {
        QString line = QStringList{t.TagInfo.Title,          t.TagInfo.Performer,
                                   t.TagInfo.Album,          QString::number(t.StartMs),
                                   QString::number(t.EndMs), QString::number(t.LengthMs)}
                           .join(QLatin1Char('|'));
        if (t.Number != lines.size() + 1)
            line.prepend(QStringLiteral("#%1|").arg(t.Number, 2, 10, QLatin1Char('0')));
        if (!t.Problem.isEmpty())
            line += QStringLiteral("|!") + t.Problem;
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

class TestCueParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }
    void timeConversion_data();
    void timeConversion();
    void safeName_data();
    void safeName();
    void sheets_data();
    void sheets();
    void sheetLevelValues();
    void errorCodes();
    void audioFilePath_data();
    void audioFilePath();
    void multiFileSheets_data();
    void multiFileSheets();
    void filePathsListed();
    void encodings_data();
    void encodings();
    void sharedSheets_data();
    void sharedSheets();

private:
    QString writeSheet(const QByteArray &bytes, const QString &name = QStringLiteral("s.cue"))
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        f.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

void TestCueParser::timeConversion_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<qint64>("ms");
    QTest::newRow("zero") << "00:00:00" << qint64(0);
    QTest::newRow("frames round down") << "04:10:37" << qint64(250493);
    QTest::newRow("frames round up") << "08:00:74" << qint64(480987);
    QTest::newRow("one frame") << "00:00:01" << qint64(13);
    QTest::newRow("minutes past an hour") << "75:00:00" << qint64(4500000);
    QTest::newRow("two parts") << "04:10" << qint64(0);
    QTest::newRow("four parts") << "00:04:10:00" << qint64(0);
    QTest::newRow("dots are no separator") << "04.10.37" << qint64(0);
    QTest::newRow("letters") << "aa:bb:cc" << qint64(0);
    QTest::newRow("negative") << "-1:00:00" << qint64(0);
    QTest::newRow("blank inside") << "04: 10:37" << qint64(0);
    QTest::newRow("huge minutes") << "99999999999999999999:00:00" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
}

void TestCueParser::timeConversion()
{
    QFETCH(QString, time);
    QFETCH(qint64, ms);
    QCOMPARE(CueTimeToMs(time), ms);
}

void TestCueParser::safeName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "Say You Will"
                           << "Say You Will";
    QTest::newRow("every removed char") << "a<b>c:d\"e/f\\g|h?i*j"
                                        << "abcdefghij";
    QTest::newRow("only removed chars") << "<>:\"/\\|?*"
                                        << "Unknown";
    QTest::newRow("empty") << ""
                           << "Unknown";
}

void TestCueParser::safeName()
{
    QFETCH(QString, text);
    QFETCH(QString, safe);
    QCOMPARE(CueSafeName(text), safe);
}

void TestCueParser::sheets_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<qint64>("totalMs");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("tracks");

    const QString head = QStringLiteral("REM GENRE Rock\nREM DATE 1999\nPERFORMER \"X\"\n"
                                        "TITLE \"Album\"\nFILE \"a.flac\" WAVE\n");

    QTest::newRow("three tracks")
        << head + "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                  "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 04:10:37\n"
                  "  TRACK 03 AUDIO\n    TITLE \"Three\"\n    INDEX 01 08:00:74\n"
        << qint64(600000) << 0
        << "One|X|Album|0|250493|250493\nTwo|X|Album|250493|480987|230494\n"
           "Three|X|Album|480987|600000|119013";

    QTest::newRow("index 00 before index 01")
        << head + "TRACK 01 AUDIO\nTITLE A\nINDEX 01 00:00:00\n"
                  "TRACK 02 AUDIO\nTITLE B\nINDEX 00 01:00:00\nINDEX 01 01:02:00\n"
        << qint64(180000) << 0 << "A|X|Album|0|62000|62000\nB|X|Album|62000|180000|118000";

    QTest::newRow("a track without TITLE is Track NN, never the previous title")
        << head + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nTITLE \"Two\"\n"
                  "INDEX 01 00:01:00\nTRACK 03 AUDIO\nINDEX 01 00:02:00\n"
        << qint64(3000) << 0
        << "Track 01|X|Album|0|1000|1000\nTwo|X|Album|1000|2000|1000\n"
           "Track 03|X|Album|2000|3000|1000";

    QTest::newRow("a track performer stays with its track")
        << head + "TRACK 01 AUDIO\nTITLE A\nPERFORMER \"Guest\"\nINDEX 01 00:00:00\n"
                  "TRACK 02 AUDIO\nTITLE B\nINDEX 01 00:01:00\n"
        << qint64(2000) << 0 << "A|Guest|Album|0|1000|1000\nB|X|Album|1000|2000|1000";

    QTest::newRow("a track without INDEX is left out, the one before runs on")
        << head + "TRACK 01 AUDIO\nTITLE A\nINDEX 01 00:01:00\nTRACK 02 AUDIO\nTITLE B\n"
        << qint64(5000) << 0
        << "A|X|Album|1000|5000|4000\nB|X|Album|0|5000|5000|!it has no INDEX line";

    QTest::newRow("data track only") << head + "TRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"
                                     << qint64(1000) << 3 << "";

    QTest::newRow("keywords in any case")
        << head + "track 01 AUDIO\ntitle \"Lower\"\nindex 01 00:00:00\n"
                  "TRACK 02 audio\nTITLE \"Lower audio\"\nINDEX 01 00:01:00\n"
                  "TRACK 03 AUDIO\ntitle \"Three\"\nInDeX 01 00:02:00\n"
        << qint64(3000) << 0
        << "Lower|X|Album|0|1000|1000\nLower audio|X|Album|1000|2000|1000\n"
           "Three|X|Album|2000|3000|1000";

    QTest::newRow("blanks and tabs between the words")
        << head + "TRACK  01  AUDIO\nTITLE A\nINDEX 01 00:00:00\n"
                  "\tTRACK\t02\tAUDIO\n\tTITLE\t\"B\"\n\tINDEX  01\t00:01:00\n"
        << qint64(3000) << 0 << "A|X|Album|0|1000|1000\nB|X|Album|1000|3000|2000";

    QTest::newRow("no sheet title: every track found, the album is not a track's title")
        << "PERFORMER \"X\"\nFILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"First\"\n"
           "INDEX 01 00:00:00\nTRACK 02 AUDIO\nTITLE \"Second\"\nINDEX 01 00:01:00\n"
        << qint64(4000) << 0 << "First|X|Unknown|0|1000|1000\nSecond|X|Unknown|1000|4000|3000";

    QTest::newRow("data track first: numbers and album from the audio tracks and the sheet")
        << "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nTITLE \"Computer Data\"\n"
           "PERFORMER \"Nobody\"\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nTITLE \"Two\"\n"
           "INDEX 01 00:02:00\nTRACK 03 AUDIO\nINDEX 01 00:03:00\n"
        << qint64(4000) << 0
        << "#02|Two|Unknown|Unknown|2000|3000|1000\n#03|Track 03|Unknown|Unknown|3000|4000|1000";

    QTest::newRow("no title and no performer anywhere")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
        << qint64(1000) << 0 << "Track 01|Unknown|Unknown|0|1000|1000";

    QTest::newRow("quotes inside values")
        << "PERFORMER \"A \"B\" C\"\nTITLE \"T \"x\" y\"\nFILE a.wav WAVE\nTRACK 01 AUDIO\n"
           "INDEX 01 00:00:00\nTRACK 02 AUDIO\nTITLE \"Say \"Hi\" Now\"\nINDEX 01 00:00:50\n"
        << qint64(2000) << 0
        << "Track 01|A \"B\" C|T \"x\" y|0|667|667\nSay \"Hi\" Now|A \"B\" C|T \"x\" "
           "y|667|2000|1333";

    QTest::newRow("empty values read Unknown")
        << "PERFORMER \"\"\nTITLE \"\"\nFILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE\n"
           "INDEX 01 00:00:00\n"
        << qint64(1000) << 0 << "Track 01|Unknown|Unknown|0|1000|1000";

    QTest::newRow("a malformed start leaves its track out, the one before runs on")
        << head + "TRACK 01 AUDIO\nTITLE A\nINDEX 01 00:10:00\nTRACK 02 AUDIO\nTITLE B\n"
                  "INDEX 01 aa:bb:cc\n"
        << qint64(20000) << 0
        << "A|X|Album|10000|20000|10000\n"
           "B|X|Album|0|20000|20000|!its start \"aa:bb:cc\" is not a time (mm:ss:ff)";

    QTest::newRow("only bad tracks: no usable track")
        << head + "TRACK 01 AUDIO\nTITLE A\nINDEX 01 1:2\nTRACK 02 AUDIO\nTITLE B\n"
        << qint64(20000) << 3
        << "A|X|Album|0|20000|20000|!its start \"1:2\" is not a time (mm:ss:ff)\n"
           "B|X|Album|0|20000|20000|!it has no INDEX line";

    QTest::newRow("garbage lines are passed over")
        << head + "\x01\x02 garbage\n\nTRACK\nTRACK 01\nTRACK 01 AUDIO\nTITLE A\n"
                  "what is this\nINDEX 01 00:00:00\nINDEX\n"
        << qint64(1000) << 0 << "A|X|Album|0|1000|1000";

    QTest::newRow("data track after the last audio track")
        << head + "TRACK 01 AUDIO\nTITLE \"Song\"\nINDEX 01 00:00:00\n"
                  "TRACK 02 MODE1/2352\nTITLE \"Data Track\"\nINDEX 01 05:00:00\n"
        << qint64(300000) << 0 << "Song|X|Album|0|300000|300000";

    QTest::newRow("titles with file-name characters")
        << head + "TRACK 01 AUDIO\nTITLE \"AC/DC: Live?\"\nINDEX 01 00:00:00\n"
        << qint64(1) << 0 << "AC/DC: Live?|X|Album|0|1|1";
}

void TestCueParser::sheets()
{
    QFETCH(QString, sheet);
    QFETCH(qint64, totalMs);
    QFETCH(int, errorCode);
    QFETCH(QString, tracks);

    TCueSplitter cue(writeSheet(sheet.toUtf8()));
    cue.AudioFilePath();
    cue.TotalLengthMs = totalMs;
    cue.Parse();
    QCOMPARE(cue.ErrorCode, errorCode);
    QCOMPARE(describeTracks(cue), tracks);
    QCOMPARE(cue.TrackCount(), cue.Tracks.size());
}

void TestCueParser::sheetLevelValues()
{
    TCueSplitter cue(writeSheet("REM GENRE \"Hip Hop\"\r\nREM COMMENT\r\nrem date 2008\r\n"
                                "PERFORMER   \"Kanye\"  \r\nTITLE \"808s\"\r\n"
                                "FILE \"a b.wav\" WAVE\r\nFILE \"second.wav\" WAVE\r\n"
                                "TRACK 01 AUDIO\r\nTITLE \"<Say>\"\r\nPERFORMER \"Other\"\r\n"
                                "INDEX 01 00:00:00\r\n"));
    cue.TotalLengthMs = 1000;
    cue.Parse();
    QCOMPARE(cue.ErrorCode, 0);
    QCOMPARE(cue.Info.Performer, QStringLiteral("Kanye"));
    QCOMPARE(cue.Info.Title, QStringLiteral("808s"));
    QCOMPARE(cue.Info.FileName, QStringLiteral("a b.wav"));
    QCOMPARE(cue.Info.Comments.size(), 3);
    QCOMPARE(cue.Info.Comments.at(0).Name, QStringLiteral("GENRE"));
    QCOMPARE(cue.Info.Comments.at(0).Value, QStringLiteral("Hip Hop"));
    QCOMPARE(cue.Info.Comments.at(1).Name, QStringLiteral("COMMENT"));
    QCOMPARE(cue.Info.Comments.at(1).Value, QString());
    QCOMPARE(cue.Info.Comments.at(2).Name, QStringLiteral("date"));
    QCOMPARE(cue.Info.Comments.at(2).Value, QStringLiteral("2008"));
    QCOMPARE(cue.TrackLines, QVector<int>{7});
    const TCueTrackTagInfo &t = cue.Tracks.at(0).TagInfo;
    QCOMPARE(t.Title, QStringLiteral("<Say>"));
    QCOMPARE(t.SafeTitle, QStringLiteral("Say"));
    QCOMPARE(t.Performer, QStringLiteral("Other"));
    QCOMPARE(t.SafeAlbum, QStringLiteral("808s"));
    QCOMPARE(t.Spare, QString());

    // An unquoted FILE name is the text before its type word.
    TCueSplitter bare(writeSheet("FILE my track.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
    bare.Parse();
    QCOMPARE(bare.Info.FileName, QStringLiteral("my track.wav"));
    TCueSplitter inner(
        writeSheet("FILE \"a \"b\".wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
    inner.Parse();
    QCOMPARE(inner.Info.FileName, QStringLiteral("a \"b\".wav"));
    QCOMPARE(bare.Info.Title, QStringLiteral("Unknown"));
}

void TestCueParser::errorCodes()
{
    TCueSplitter missing(m_dir.filePath(QStringLiteral("none.cue")));
    QCOMPARE(missing.ErrorCode, 1);
    QCOMPARE(missing.AudioFilePath(), QString());
    missing.Parse();
    QCOMPARE(missing.ErrorCode, 1); // the first error is kept
    QCOMPARE(missing.TrackCount(), 0);

    TCueSplitter folder(m_dir.path());
    QCOMPARE(folder.ErrorCode, 1);

    TCueSplitter empty(writeSheet(QByteArray(), QStringLiteral("empty.cue")));
    QCOMPARE(empty.ErrorCode, 0);
    QCOMPARE(empty.AudioFilePath(), QString());
    QCOMPARE(empty.ErrorCode, 2);
    empty.Parse();
    QCOMPARE(empty.ErrorCode, 2);

    TCueSplitter noTracks(writeSheet("TITLE \"x\"\nFILE \"a.wav\" WAVE\n"));
    noTracks.Parse();
    QCOMPARE(noTracks.ErrorCode, 3);
    QVERIFY(noTracks.Tracks.isEmpty());
}

void TestCueParser::audioFilePath_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("quoted") << QByteArray("FILE \"My Album.flac\" WAVE\n") << "My Album.flac";
    QTest::newRow("windows path") << QByteArray(
                                         "FILE \"C:\\Music\\Kanye West - 808s\\01.wav\" WAVE\n")
                                  << "01.wav";
    QTest::newRow("unc path") << QByteArray("FILE \"\\\\nas\\rips\\a.flac\" WAVE\n") << "a.flac";
    QTest::newRow("unix path") << QByteArray("FILE \"/home/x/rips/a.flac\" WAVE\n") << "a.flac";
    QTest::newRow("relative folder")
        << QByteArray("FILE \"sub/dir/a.wav\" WAVE\n") << "sub/dir/a.wav";
    QTest::newRow("relative folder, windows separators")
        << QByteArray("FILE \"disc 1\\.\\track.wav\" WAVE\n") << "disc 1/track.wav";
    QTest::newRow("climbing back in") << QByteArray("FILE \"sub/../a.wav\" WAVE\n") << "a.wav";
    QTest::newRow("climbing out is refused")
        << QByteArray("FILE \"../../etc/passwd\" WAVE\n") << "";
    QTest::newRow("climbing out after a folder is refused")
        << QByteArray("FILE \"sub\\..\\..\\x.wav\" WAVE\n") << "";
    QTest::newRow("first FILE line wins")
        << QByteArray("REM x\nfile \"one.wav\" WAVE\nFILE \"two.wav\" WAVE\n") << "one.wav";
    QTest::newRow("no FILE line") << QByteArray("TITLE x\n") << "/";
}

// fileName is the path below the sheet's folder; empty when it is refused.
void TestCueParser::audioFilePath()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QString, fileName);
    TCueSplitter cue(writeSheet(sheet));
    const QString folder = QDir(m_dir.path()).absolutePath() + QLatin1Char('/');
    QString expected;
    if (fileName == QLatin1String("/"))
        expected = folder;
    else if (!fileName.isEmpty())
        expected = folder + fileName;
    QCOMPARE(cue.AudioFilePath(), expected);
    QCOMPARE(cue.ErrorCode, 0);
}

// Sheets that name one FILE per track or per group of tracks. Each file's
// length is given; tracks read "file|start|end|length".
void TestCueParser::multiFileSheets_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("tracks");

    // a.wav lasts 10 s, b.wav 20 s, c.wav 30 s.
    QTest::newRow("one file per track")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
           "FILE \"b.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n"
           "FILE \"c.wav\" WAVE\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n"
        << "a.wav|0|10000|10000\nb.wav|0|20000|20000\nc.wav|0|30000|30000";
    QTest::newRow("pregap at the end of the previous file stays with it")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
           "TRACK 02 AUDIO\nINDEX 00 00:08:00\n"
           "FILE \"b.wav\" WAVE\nINDEX 01 00:00:00\n"
        << "a.wav|0|10000|10000\nb.wav|0|20000|20000";
    QTest::newRow("pregap at the start of its own file")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
           "FILE \"b.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 00 00:00:00\nINDEX 01 00:02:00\n"
        << "a.wav|0|10000|10000\nb.wav|2000|20000|18000";
    QTest::newRow("index 00 only, one file each")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n"
           "FILE \"b.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 00 00:00:00\n"
        << "a.wav|0|10000|10000\nb.wav|0|20000|20000";
    QTest::newRow("two files of two tracks")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
           "TRACK 02 AUDIO\nINDEX 01 00:04:00\n"
           "FILE \"b.wav\" WAVE\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n"
           "TRACK 04 AUDIO\nINDEX 01 00:15:00\n"
        << "a.wav|0|4000|4000\na.wav|4000|10000|6000\nb.wav|0|15000|15000\n"
           "b.wav|15000|20000|5000";
    QTest::newRow("index 02 and later do not move the start")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 02 00:03:00\n"
           "TRACK 02 AUDIO\nINDEX 00 00:05:00\nINDEX 01 00:06:00\nINDEX 02 00:08:00\n"
           "INDEX 03 00:09:00\n"
        << "a.wav|0|6000|6000\na.wav|6000|10000|4000";
    QTest::newRow("index 02 before index 01")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 02 00:03:00\nINDEX 01 00:01:00\n"
        << "a.wav|1000|10000|9000";
    QTest::newRow("the same file named twice in a row")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
           "FILE \"a.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:05:00\n"
        << "a.wav|0|5000|5000\na.wav|5000|10000|5000";
    QTest::newRow("a file named again restarts at 0: negative length")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:05:00\n"
           "FILE \"a.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n"
        << "a.wav|5000|0|-5000\na.wav|0|10000|10000";
    QTest::newRow("index past the end of its file")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
           "FILE \"b.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:25:00\n"
        << "a.wav|0|10000|10000\nb.wav|25000|20000|-5000";
    QTest::newRow("sub-folders")
        << "FILE \"disc 1\\a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
           "FILE \"disc 1/b.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n"
        << "disc 1/a.wav|0|10000|10000\ndisc 1/b.wav|0|20000|20000";
}

void TestCueParser::multiFileSheets()
{
    QFETCH(QString, sheet);
    QFETCH(QString, tracks);

    TCueSplitter cue(writeSheet(sheet.toUtf8()));
    const QString folder = QDir(m_dir.path()).absolutePath() + QLatin1Char('/');
    const QHash<QString, qint64> lengths{{"a.wav", 10000}, {"b.wav", 20000}, {"c.wav", 30000}};
    for (const QString &path : cue.AudioFilePaths()) {
        QVERIFY(path.startsWith(folder));
        cue.FileLengthsMs.insert(path, lengths.value(QFileInfo(path).fileName()));
    }
    cue.TotalLengthMs = 999999; // used for no file that has its own length
    cue.Parse();
    QCOMPARE(cue.ErrorCode, 0);
    QStringList described;
    for (const TCueTrackInfo &t : cue.Tracks) {
        QCOMPARE(t.AudioPath.left(folder.size()), folder);
        described.append(QStringList{t.AudioPath.mid(folder.size()), QString::number(t.StartMs),
                                     QString::number(t.EndMs), QString::number(t.LengthMs)}
                             .join(QLatin1Char('|')));
    }
    QCOMPARE(described.join(QLatin1Char('\n')), tracks);
}

void TestCueParser::filePathsListed()
{
    TCueSplitter cue(writeSheet("FILE \"a.wav\" WAVE\nFILE \"sub\\b.wav\" WAVE\n"
                                "FILE \"a.wav\" WAVE\nFILE \"./a.wav\" WAVE\n"
                                "FILE \"../c.wav\" WAVE\nFILE \"sub/b.wav\" WAVE\n"));
    const QString folder = QDir(m_dir.path()).absolutePath() + QLatin1Char('/');
    QCOMPARE(cue.AudioFilePaths(),
             (QStringList{folder + "a.wav", folder + "sub/b.wav", QString()}));
}

void TestCueParser::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("PERFORMER \"Björk – Ünïcødé €\"\nTITLE \"Début\"\n"
                                        "FILE \"Début.wav\" WAVE\nTRACK 01 AUDIO\n"
                                        "TITLE \"Crème brûlée\"\nINDEX 01 00:00:00\n");
    QStringEncoder toAnsi("windows-1252");
    QTest::newRow("utf-8 without mark") << text.toUtf8();
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("windows-1252") << QByteArray(toAnsi(text));
    QByteArray le("\xFF\xFE");
    le.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QTest::newRow("utf-16 little endian with mark") << le;
    QStringEncoder toBe(QStringEncoder::Utf16BE);
    QTest::newRow("utf-16 big endian with mark") << QByteArray("\xFE\xFF") + QByteArray(toBe(text));
}

void TestCueParser::encodings()
{
    QFETCH(QByteArray, bytes);
    TCueSplitter cue(writeSheet(bytes));
    QCOMPARE(cue.AudioFilePath(), QDir(m_dir.path()).absolutePath() + QStringLiteral("/Début.wav"));
    cue.TotalLengthMs = 1000;
    cue.Parse();
    QCOMPARE(cue.ErrorCode, 0);
    QCOMPARE(cue.Info.Performer, QStringLiteral("Björk – Ünïcødé €"));
    QCOMPARE(cue.Tracks.at(0).TagInfo.Title, QStringLiteral("Crème brûlée"));
    QCOMPARE(cue.Tracks.at(0).TagInfo.Album, QStringLiteral("Début"));
}

// Sheets written by ripping tools and cue libraries, read in place. Expected
// values follow the sheets' own INDEX and TITLE lines: a track block runs to
// the next TRACK line and the last INDEX in it gives the start.
void TestCueParser::sharedSheets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("performer");
    // Some tracks, as "index|title|performer|start".
    QTest::addColumn<QStringList>("samples");
    // Some tracks' files, as "index|file name".
    QTest::addColumn<QStringList>("fileSamples");

    QTest::newRow("bloc") << "bloc.cue" << 13 << "Unknown"
                          << "Unknown"
                          << QStringList{"0|Track 01|Unknown|0", "1|Track 02|Unknown|261987",
                                         "4|Track 05|Unknown|918960", "12|Track 13|Unknown|2756440"}
                          << QStringList{"0|data.wav", "12|data.wav"};
    QTest::newRow("kanye")
        << "kanye.cue" << 12 << "808s & Heartbreak"
        << "Kanye West"
        << QStringList{"0|Say You Will|Kanye West|0", "2|Heartless|Kanye West|0",
                       "11|Pinocchio Story (Freestyle Live From Singapore)|Kanye West|0"}
        // The third track's INDEX 00 stands in the second file, its INDEX 01 in its own.
        << QStringList{"0|Kanye West - Say You Will.wav",
                       "1|Kanye West - Welcome To Heartbreak (Feat. Kid Cudi).wav",
                       "2|Kanye West - Heartless.wav",
                       "11|Kanye West - Pinocchio Story (Freestyle Live From Singapore).wav"};
    QTest::newRow("99 tracks") << "libcue-99_tracks.cue" << 99 << "Broken"
                               << "Nine Inch Nails"
                               << QStringList{"0|Pinion|Nine Inch Nails|0",
                                              "1|Wish|Nine Inch Nails|63160",
                                              "5|Gave Up|Nine Inch Nails|1011760",
                                              "97|Physical (You're So)|Nine Inch Nails|1351333",
                                              "49|untitled|Nine Inch Nails|1303333",
                                              "98|Suck|Nine Inch Nails|1681200"}
                               << QStringList{"0|dummy.wav", "98|dummy.wav"};
    QTest::newRow("unquoted titles")
        << "libcue-issue10.cue" << 8 << "Odes"
        << "Vangelis & Irene Papas"
        << QStringList{"0|Les 40 braves|Vangelis & Irene Papas|0",
                       "5|Racines|Vangelis & Irene Papas|0", "7|Menousis|Vangelis & Irene Papas|0"}
        << QStringList{"0|01 - Les 40 braves.wav", "7|08 - Menousis.wav"};
    QTest::newRow("every keyword") << "svend-cuetools-complete.cue" << 3 << "Album Title"
                                   << "Album Performer"
                                   << QStringList{"0|Track 1 Title|Track 1 Performer|0",
                                                  "1|Track 2 Title|Track 2 Performer|302000",
                                                  "2|Track 3 Title|Track 3 Performer|3000"}
                                   << QStringList{"0|track1.wav", "1|track1.wav", "2|track3.wav"};
    QTest::newRow("no titles") << "track-single.cue" << 4 << "Unknown"
                               << "Unknown"
                               << QStringList{"0|Track 01|Unknown|0", "1|Track 02|Unknown|27",
                                              "2|Track 03|Unknown|53", "3|Track 04|Unknown|80"}
                               << QStringList{"0|track.flac", "3|track.flac"};
}

void TestCueParser::sharedSheets()
{
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(QString, album);
    QFETCH(QString, performer);
    QFETCH(QStringList, samples);
    QFETCH(QStringList, fileSamples);

    const QString data = TestMedia::SharedTestDataDir();
    if (data.isEmpty())
        QSKIP("../shared/testdata is absent: the shared cue sheets cannot be read");
    const QString path = data + QStringLiteral("/cue/") + name;
    if (!QFile::exists(path))
        QSKIP("this shared cue sheet is absent");

    TCueSplitter cue(path);
    QVERIFY(!cue.AudioFilePath().isEmpty());
    cue.TotalLengthMs = 3600000;
    cue.Parse();
    QCOMPARE(cue.ErrorCode, 0);
    QCOMPARE(cue.TrackCount(), count);
    QCOMPARE(cue.Tracks.size(), count);
    QCOMPARE(cue.Info.Title, album);
    QCOMPARE(cue.Info.Performer, performer);
    for (const QString &sample : samples) {
        const QStringList parts = sample.split(QLatin1Char('|'));
        const TCueTrackInfo &t = cue.Tracks.at(parts.at(0).toInt());
        QCOMPARE(t.TagInfo.Title, parts.at(1));
        QCOMPARE(t.TagInfo.Performer, parts.at(2));
        QCOMPARE(t.StartMs, parts.at(3).toLongLong());
    }
    // Within one file a track ends where the next starts; the last track of a
    // file ends at the file's end (every file is taken as an hour long here).
    for (int i = 0; i < cue.Tracks.size(); ++i) {
        const bool sameFile = i + 1 < cue.Tracks.size() &&
                              cue.Tracks.at(i + 1).AudioPath == cue.Tracks.at(i).AudioPath;
        QCOMPARE(cue.Tracks.at(i).EndMs, sameFile ? cue.Tracks.at(i + 1).StartMs : qint64(3600000));
    }
    for (const QString &file : fileSamples) {
        const QStringList parts = file.split(QLatin1Char('|'));
        QCOMPARE(QFileInfo(cue.Tracks.at(parts.at(0).toInt()).AudioPath).fileName(), parts.at(1));
    }
}

QTEST_GUILESS_MAIN(TestCueParser)
#include "tst_cueparser.moc"
