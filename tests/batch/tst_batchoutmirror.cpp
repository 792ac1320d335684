#include "fixtures/BatchHome.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTest>

// --out with the full folder tree, as the real program lays it out over a
// made tree: a given folder's outputs under its name (with the encoder
// suffix) and its relative path, a file given by itself straight into --out,
// two given folders of one name in two folders, and the other structure
// settings as they were.
class TestBatchOutMirror : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void dryRunNamesMirroredPaths();
};

namespace
{

// a/Music: top.wav, album/01.wav, album/cd1/02.wav, live/disc.wav with its
// two-track sheet; b/Music: top.wav, other.wav; single/solo.wav; two
// folders whose names differ only in a character no output name holds.
bool makeTree(const BatchHome &home)
{
    const QStringList wavs{"a/Music/top.wav",  "a/Music/album/01.wav", "a/Music/album/cd1/02.wav",
                           "b/Music/top.wav",  "b/Music/other.wav",    "single/solo.wav",
                           "c/Live: 1999/x.wav", "d/Live 1999/x.wav"};
    for (const QString &wav : wavs) {
        const QString path = home.path(wav);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !TestMedia::MakeWav(path, 0.5))
            return false;
    }
    const QString live = home.path(QStringLiteral("a/Music/live"));
    if (!QDir().mkpath(live) || !TestMedia::MakeWav(live + QStringLiteral("/disc.wav"), 2.0))
        return false;
    QFile sheet(live + QStringLiteral("/disc.cue"));
    return sheet.open(QIODevice::WriteOnly) &&
           sheet.write("PERFORMER \"Band\"\nTITLE \"Live\"\nFILE \"disc.wav\" WAVE\n"
                       "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                       "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:01:00\n") > 0;
}

const QStringList AMusic{"Music_WAV/album/01.wav", "Music_WAV/album/cd1/02.wav",
                         "Music_WAV/live/01 - One - Live.wav", "Music_WAV/live/02 - Two - Live.wav",
                         "Music_WAV/live/disc.wav", "Music_WAV/top.wav"};

} // namespace

void TestBatchOutMirror::layout_data()
{
    QTest::addColumn<QString>("settings");   // [Settings] lines after Codec=20
    QTest::addColumn<QStringList>("sources"); // relative to the home
    QTest::addColumn<QStringList>("outputs"); // every file under --out, sorted

    QTest::newRow("folder given: its name, suffix, nested folders, cue tracks")
        << "" << QStringList{"a/Music"} << AMusic;
    QTest::newRow("folder given with a trailing slash")
        << "" << QStringList{"a/Music/"} << AMusic;
    QTest::newRow("sub-folder given: its own name is the top")
        << "" << QStringList{"a/Music/album"}
        << QStringList{"album_WAV/01.wav", "album_WAV/cd1/02.wav"};
    // The inner folder's files are added twice: the second outputs take an index.
    QTest::newRow("a folder inside a given one keeps the outer tree")
        << "" << QStringList{"a/Music", "a/Music/album"}
        << (QStringList(AMusic) << "Music_WAV/album/01_1.wav" << "Music_WAV/album/cd1/02_1.wav");
    QTest::newRow("single file: straight into --out")
        << "" << QStringList{"single/solo.wav"} << QStringList{"solo.wav"};
    QTest::newRow("cue sheet given: its tracks straight into --out")
        << "" << QStringList{"a/Music/live/disc.cue"}
        << QStringList{"01 - One - Live.wav", "02 - Two - Live.wav"};
    QTest::newRow("folders and a file together")
        << "" << QStringList{"b/Music", "single/solo.wav", "a/Music/album"}
        << QStringList{"Music_WAV/other.wav", "Music_WAV/top.wav", "album_WAV/01.wav",
                       "album_WAV/cd1/02.wav", "solo.wav"};
    QTest::newRow("two folders of one name: the second gets its own")
        << "" << QStringList{"a/Music/album/cd1/../..", "b/Music"}
        << (QStringList(AMusic) << "Music_2_WAV/other.wav" << "Music_2_WAV/top.wav");
    QTest::newRow("names that are one once stripped: the second gets its own")
        << "" << QStringList{"c/Live: 1999", "d/Live 1999"}
        << QStringList{"Live 1999_2_WAV/x.wav", "Live 1999_WAV/x.wav"};
    QTest::newRow("no encoder suffix")
        << "FolderSuf=0\n" << QStringList{"a/Music/album"}
        << QStringList{"album/01.wav", "album/cd1/02.wav"};
    QTest::newRow("structure off: every output straight into --out, indexed")
        << "folder=0\n" << QStringList{"a/Music/album", "b/Music/top.wav", "a/Music/top.wav"}
        << QStringList{"01.wav", "02.wav", "top.wav", "top_1.wav"};
    QTest::newRow("only one parent folder: as before")
        << "folder3=1\n" << QStringList{"a/Music/album"}
        << QStringList{"album_WAV/01.wav", "cd1_WAV/02.wav"};
}

void TestBatchOutMirror::layout()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, sources);
    QFETCH(QStringList, outputs);
    outputs.sort();

    BatchHome home;
    QVERIFY(makeTree(home));
    home.writeSettings(QStringLiteral("[Settings]\nCodec=20\n") + settings);
    const QString out = home.path(QStringLiteral("out"));
    QStringList arguments{QStringLiteral("--batch"), QStringLiteral("--out"), out};
    for (const QString &source : sources)
        arguments << home.path(source);

    const BatchResult r = home.run(arguments, 120000);
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    QCOMPARE(BatchHome::relativeFilesUnder(out), outputs);
    QVERIFY2(r.out.contains(QStringLiteral("Outputs verified: %1 of %1").arg(outputs.size())),
             qPrintable(r.out));
}

// A dry run names the mirrored paths in its commands and writes nothing.
void TestBatchOutMirror::dryRunNamesMirroredPaths()
{
    BatchHome home;
    QVERIFY(makeTree(home));
    home.writeSettings(QStringLiteral("[Settings]\nCodec=20\n"));
    const QString out = home.path(QStringLiteral("out"));
    const BatchResult r =
        home.run({QStringLiteral("--batch"), QStringLiteral("--dry-run"), QStringLiteral("--out"),
                  out, home.path(QStringLiteral("a/Music/album")),
                  home.path(QStringLiteral("single/solo.wav"))});
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    // The encoders write GUID-named files in the output's folder.
    for (const QString &folder : {QStringLiteral("/album_WAV/{"),
                                  QStringLiteral("/album_WAV/cd1/{"), QStringLiteral("/{")})
        QVERIFY2(r.out.contains(out + folder), qPrintable(r.out));
    QVERIFY2(!r.out.contains(out + home.path(QString())), qPrintable(r.out));
    QVERIFY(!QFileInfo::exists(out));
}

QTEST_GUILESS_MAIN(TestBatchOutMirror)
#include "tst_batchoutmirror.moc"
