#include "fixtures/TestMedia.h"
#include "intake/UnitCueParser.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

// Tracks as text, one line per track: title|performer|album|start|end|length.
static QString describeTracks(const TCueSplitter &cue)
{
    QStringList lines;
    for (const TCueTrackInfo &t : cue.Tracks) {
        lines.append(QStringList{t.TagInfo.Title, t.TagInfo.Performer, t.TagInfo.Album,
                                 QString::number(t.StartMs), QString::number(t.EndMs),
                                 QString::number(t.LengthMs)}
                         .join(QLatin1Char('|')));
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

    QTest::newRow("missing title carries over, first is Unkown")
        << head + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nTITLE \"Two\"\n"
                  "INDEX 01 00:01:00\nTRACK 03 AUDIO\nINDEX 01 00:02:00\n"
        << qint64(3000) << 0
        << "Unkown|X|Album|0|1000|1000\nTwo|X|Album|1000|2000|1000\nTwo|X|Album|2000|3000|1000";

    QTest::newRow("track performer, then back to the carried one")
        << head + "TRACK 01 AUDIO\nTITLE A\nPERFORMER \"Guest\"\nINDEX 01 00:00:00\n"
                  "TRACK 02 AUDIO\nTITLE B\nINDEX 01 00:01:00\n"
        << qint64(2000) << 0 << "A|Guest|Album|0|1000|1000\nB|Guest|Album|1000|2000|1000";

    QTest::newRow("missing index keeps the previous start")
        << head + "TRACK 01 AUDIO\nTITLE A\nINDEX 01 00:01:00\nTRACK 02 AUDIO\nTITLE B\n"
        << qint64(5000) << 0 << "A|X|Album|1000|1000|0\nB|X|Album|1000|5000|4000";

    QTest::newRow("data track only") << head + "TRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"
                                     << qint64(1000) << 3 << "";

    QTest::newRow("keywords in any case, TRACK parts exact")
        << head + "track 01 AUDIO\ntitle \"Lower\"\nindex 01 00:00:00\n"
                  "TRACK 02 audio\nTITLE \"Lower audio\"\nINDEX 01 00:01:00\n"
                  "TRACK 03 AUDIO\ntitle \"Three\"\nInDeX 01 00:02:00\n"
        << qint64(3000) << 0 << "Three|X|Album|2000|3000|1000";

    QTest::newRow("double blank in TRACK line")
        << head + "TRACK  01 AUDIO\nTITLE A\nINDEX 01 00:00:00\n"
        << qint64(1000) << 3 << "";

    QTest::newRow("no sheet title: the search starts at the first track title")
        << "PERFORMER \"X\"\nFILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"First\"\n"
           "INDEX 01 00:00:00\nTRACK 02 AUDIO\nTITLE \"Second\"\nINDEX 01 00:01:00\n"
        << qint64(4000) << 0 << "Second|X|First|1000|4000|3000";

    QTest::newRow("no title and no performer anywhere")
        << "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
        << qint64(1000) << 0 << "Unkown|Unkown|Unkown|0|1000|1000";

    QTest::newRow("quotes inside values")
        << "PERFORMER \"A \"B\" C\"\nTITLE \"T \"x\" y\"\nFILE a.wav WAVE\nTRACK 01 AUDIO\n"
           "INDEX 01 00:00:00\n"
        << qint64(1000) << 0 << "Unkown|A \"B\" C|T|0|1000|1000";

    QTest::newRow("empty values read Unkown")
        << "PERFORMER \"\"\nTITLE \"\"\nFILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE\n"
           "INDEX 01 00:00:00\n"
        << qint64(1000) << 0 << "Unkown|Unkown|Unkown|0|1000|1000";

    QTest::newRow("malformed index gives 0")
        << head + "TRACK 01 AUDIO\nTITLE A\nINDEX 01 00:10:00\nTRACK 02 AUDIO\nTITLE B\n"
                  "INDEX 01 aa:bb:cc\n"
        << qint64(20000) << 0 << "A|X|Album|10000|0|-10000\nB|X|Album|0|20000|20000";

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

    // Unquoted FILE keeps the file type in the name.
    TCueSplitter bare(writeSheet("FILE track.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
    bare.Parse();
    QCOMPARE(bare.Info.FileName, QStringLiteral("track.wav WAVE"));
    QCOMPARE(bare.Info.Title, QStringLiteral("Unkown"));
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
    QTest::newRow("relative folder") << QByteArray("FILE \"sub/dir/a.wav\" WAVE\n") << "a.wav";
    QTest::newRow("climbing out stays beside the sheet")
        << QByteArray("FILE \"../../etc/passwd\" WAVE\n") << "passwd";
    QTest::newRow("first FILE line wins")
        << QByteArray("REM x\nfile \"one.wav\" WAVE\nFILE \"two.wav\" WAVE\n") << "one.wav";
    QTest::newRow("no FILE line") << QByteArray("TITLE x\n") << "";
}

void TestCueParser::audioFilePath()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QString, fileName);
    TCueSplitter cue(writeSheet(sheet));
    QCOMPARE(cue.AudioFilePath(), QDir(m_dir.path()).absolutePath() + "/" + fileName);
    QCOMPARE(cue.ErrorCode, 0);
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

    QTest::newRow("bloc") << "bloc.cue" << 13 << "Unkown"
                          << "Unkown"
                          << QStringList{"0|Unkown|Unkown|0", "1|Unkown|Unkown|261987",
                                         "4|Unkown|Unkown|918960", "12|Unkown|Unkown|2756440"};
    QTest::newRow("kanye")
        << "kanye.cue" << 12 << "808s & Heartbreak"
        << "Kanye West"
        << QStringList{"0|Say You Will|Kanye West|0", "2|Heartless|Kanye West|0",
                       "11|Pinocchio Story (Freestyle Live From Singapore)|Kanye West|0"};
    QTest::newRow("99 tracks") << "libcue-99_tracks.cue" << 99 << "Broken"
                               << "Nine Inch Nails"
                               << QStringList{"0|Pinion|Nine Inch Nails|0",
                                              "1|Wish|Nine Inch Nails|63160",
                                              "5|Gave Up|Nine Inch Nails|1011760",
                                              "97|Physical (You're So)|Nine Inch Nails|1351333",
                                              "49|untitled|Nine Inch Nails|1303333",
                                              "98|Suck|Nine Inch Nails|1681200"};
    QTest::newRow("unquoted titles")
        << "libcue-issue10.cue" << 8 << "Odes"
        << "Vangelis & Irene Papas"
        << QStringList{"0|Les 40 braves|Vangelis & Irene Papas|0",
                       "5|Racines|Vangelis & Irene Papas|0", "7|Menousis|Vangelis & Irene Papas|0"};
    QTest::newRow("every keyword") << "svend-cuetools-complete.cue" << 3 << "Album Title"
                                   << "Album Performer"
                                   << QStringList{"0|Track 1 Title|Track 1 Performer|0",
                                                  "1|Track 2 Title|Track 2 Performer|302000",
                                                  "2|Track 3 Title|Track 3 Performer|3000"};
    QTest::newRow("no titles") << "track-single.cue" << 4 << "Unkown"
                               << "Unkown"
                               << QStringList{"0|Unkown|Unkown|0", "1|Unkown|Unkown|27",
                                              "2|Unkown|Unkown|53", "3|Unkown|Unkown|80"};
}

void TestCueParser::sharedSheets()
{
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(QString, album);
    QFETCH(QString, performer);
    QFETCH(QStringList, samples);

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
    for (int i = 0; i + 1 < cue.Tracks.size(); ++i)
        QCOMPARE(cue.Tracks.at(i).EndMs, cue.Tracks.at(i + 1).StartMs);
    QCOMPARE(cue.Tracks.constLast().EndMs, qint64(3600000));
}

QTEST_GUILESS_MAIN(TestCueParser)
#include "tst_cueparser.moc"
