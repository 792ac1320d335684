// Ripping from batch mode: the built program rips a disc image the test
// makes and converts its tracks with the real encoders; ffprobe and ffmpeg
// check names, tags and (for FLAC) every sample.

#include "cd/AccurateRip.h"
#include "cd/CdDisc.h"
#include "cd/DiscLookupServer.h"
#include "cd/TrackCrc.h"
#include "cd/LocalHttpServer.h"
#include "fixtures/BatchHome.h"
#include "fixtures/CdImages.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

namespace {

// No disc lookup service (CDDB only, without a server) nor the AccurateRip
// database is asked.
const QString NoNetwork = QStringLiteral("[settings]\ndisclookup=2\ncdserver=\naccuraterip=\n");

// The samples of a file decoded by ffmpeg as 16-bit stereo.
QByteArray decodedPcm(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                  QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ac"),
                  QStringLiteral("2"), QStringLiteral("-")});
    ffmpeg.waitForFinished(60000);
    return ffmpeg.readAllStandardOutput();
}

// Whether a file name is the untitled track n's: "Track NN" as its title,
// its empty artist and album left out.
bool isUntitledName(const QString &path, int n, const QString &extension)
{
    const QString number = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    const QString name = QFileInfo(path).fileName();
    return name == number + QStringLiteral(" - Track ") + number + extension;
}

QString names(const QStringList &paths)
{
    QStringList result;
    for (const QString &p : paths)
        result << QFileInfo(p).fileName();
    return result.join(QLatin1Char('|'));
}

} // namespace

class TestCdBatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void ripsAndConverts_data();
    void ripsAndConverts();
    void chosenTracks();
    void dryRunPrintsTheDiscAndTheJobs();
    void badDiscs_data();
    void badDiscs();
    void readErrorFailsOnlyItsTrack();
    void namesFromTheDiscRecord();
    void titlesAndCoverFromMusicBrainz();
    void enhancedCdRipsItsAudio();
    void hiddenTrackOne_data();
    void hiddenTrackOne();
    void paranoidModeTestsAndCopies();
    void recordWithFewerTitlesLosesNoTrack();
    void accurateRipVerdictDecidesTheExit_data();
    void accurateRipVerdictDecidesTheExit();

private:
    BatchResult ripToWavWithRecord(const BatchHome &home, const QString &out,
                                   const QByteArray &recordLines);
    QTemporaryDir m_dir;
    QVector<CdImages::Track> m_tracks;
    QString m_cue;
};

void TestCdBatch::initTestCase()
{
    m_tracks = CdImages::ThreeTracks(m_dir.path());
    for (const CdImages::Track &t : std::as_const(m_tracks))
        QVERIFY(!t.pcm.isEmpty());
    m_cue = CdImages::WriteCueImage(m_dir.path(), QStringLiteral("disc"), m_tracks);
}

void TestCdBatch::ripsAndConverts_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("extension");
    QTest::newRow("FLAC") << "flac" << ".flac";
    QTest::newRow("MP3") << "lame" << ".mp3";
}

void TestCdBatch::ripsAndConverts()
{
    QFETCH(QString, codec);
    QFETCH(QString, extension);
    BatchHome home;
    // No network: AccurateRip is not asked.
    home.writeSettings(NoNetwork);
    const QString out = home.path(QStringLiteral("out"));
    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--cd"), m_cue,
                                    QStringLiteral("--codec"), codec, QStringLiteral("--out"), out},
                                   120000);
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    QVERIFY2(r.out.contains(QStringLiteral("Outputs verified: 3 of 3")), qPrintable(r.all()));
    QVERIFY2(r.err.contains(QStringLiteral("Track 03: Ripped")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("Ripping to wav [")), qPrintable(r.err));
    const QStringList files = BatchHome::filesUnder(out);
    QCOMPARE(files.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString &file = files.at(i);
        // An unknown disc: "Track NN" and empty tags, never made-up text.
        QVERIFY2(isUntitledName(file, i + 1, extension), qPrintable(file));
        QCOMPARE(TestMedia::ProbeTag(file, QStringLiteral("title")),
                 QStringLiteral("Track %1").arg(i + 1, 2, 10, QLatin1Char('0')));
        QCOMPARE(TestMedia::ProbeTag(file, QStringLiteral("artist")), QString());
        QCOMPARE(TestMedia::ProbeTag(file, QStringLiteral("album")), QString());
        QCOMPARE(TestMedia::ProbeTag(file, QStringLiteral("date")), QString());
        const QString track = TestMedia::ProbeTag(file, QStringLiteral("track"));
        QVERIFY2(track == QString::number(i + 1) ||
                     track == QStringLiteral("%1/3").arg(i + 1),
                 qPrintable(track));
        const double seconds = m_tracks.at(i).pcm.size() / 4 / 44100.0;
        if (extension == QLatin1String(".flac"))
            QVERIFY2(decodedPcm(file) == m_tracks.at(i).pcm, "the FLAC file's samples differ");
        else
            QVERIFY(qAbs(TestMedia::ProbeDuration(file) - seconds) < 0.1);
    }
    // The rip's WAVs do not outlive the run.
    QVERIFY(BatchHome::filesUnder(home.tempRoot()).filter(QStringLiteral(".wav")).isEmpty());
}

void TestCdBatch::chosenTracks()
{
    BatchHome home;
    home.writeSettings(NoNetwork);
    const QString out = home.path(QStringLiteral("out"));
    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--cd"), m_cue,
                                    QStringLiteral("--tracks"), QStringLiteral("1,3"),
                                    QStringLiteral("--codec"), QStringLiteral("flac"),
                                    QStringLiteral("--out"), out},
                                   120000);
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    const QStringList files = BatchHome::filesUnder(out);
    QCOMPARE(files.size(), 2);
    QVERIFY2(isUntitledName(files.at(0), 1, QStringLiteral(".flac")), qPrintable(files.at(0)));
    QVERIFY2(isUntitledName(files.at(1), 3, QStringLiteral(".flac")), qPrintable(files.at(1)));
    QVERIFY(decodedPcm(files.at(1)) == m_tracks.at(2).pcm);
    QVERIFY2(!r.err.contains(QStringLiteral("Track 02")), qPrintable(r.err));
}

void TestCdBatch::dryRunPrintsTheDiscAndTheJobs()
{
    BatchHome home;
    home.writeSettings(NoNetwork);
    const QString out = home.path(QStringLiteral("out"));
    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--cd"), m_cue,
                                    QStringLiteral("--tracks"), QStringLiteral("2-3"),
                                    QStringLiteral("--codec"), QStringLiteral("lame"),
                                    QStringLiteral("--out"), out, QStringLiteral("--dry-run")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    QVERIFY2(r.out.contains(QStringLiteral("Tracks: 3, CDDB ID 0f000a03, AccurateRip dBAR-003-")),
             qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("Track 01  00:03:23  audio  start 0  sectors 248  (not "
                                           "chosen)")),
             qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("Track 03  00:04:08  audio  start 451  sectors 308")),
             qPrintable(r.out));
    // The jobs' command lines: the encoder reads each ripped WAV.
    QVERIFY2(r.out.contains(QStringLiteral("Encoder1 commands:")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("/RipStage/2.wav")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("/RipStage/3.wav")), qPrintable(r.out));
    QVERIFY2(!r.out.contains(QStringLiteral("/RipStage/1.wav")), qPrintable(r.out));
    QVERIFY(!QFileInfo::exists(out));
}

void TestCdBatch::badDiscs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing image") << QStringList{QStringLiteral("--cd"), m_dir.filePath("none.cue")}
                                   << 1 << "Cannot find the disc image";
    QTest::newRow("not a drive") << QStringList{QStringLiteral("--cd"), QStringLiteral("/dev/null")}
                                 << 1 << "is not a CD drive";
    QTest::newRow("no such track")
        << QStringList{QStringLiteral("--cd"), m_cue, QStringLiteral("--tracks"),
                       QStringLiteral("2,7")}
        << 2 << "No track 7 on the disc (tracks 1 to 3).";
    QTest::newRow("malformed track list")
        << QStringList{QStringLiteral("--cd"), m_cue, QStringLiteral("--tracks"),
                       QStringLiteral("3-1")}
        << 2 << "--tracks takes track numbers";
    QTest::newRow("files and a disc")
        << QStringList{QStringLiteral("--cd"), m_cue, m_cue} << 2 << "takes no files";
}

void TestCdBatch::badDiscs()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    BatchHome home;
    home.writeSettings(NoNetwork);
    const QString out = home.path(QStringLiteral("out"));
    const BatchResult r =
        home.run(QStringList{QStringLiteral("--batch"), QStringLiteral("--out"), out} + arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.all()));
    QVERIFY(BatchHome::filesUnder(out).isEmpty());
}

void TestCdBatch::readErrorFailsOnlyItsTrack()
{
    // The table claims 100 sectors more for the last track than the data holds.
    QTemporaryDir dir;
    const QString toc = CdImages::WriteTocImage(dir.path(), QStringLiteral("short"), m_tracks, 100);
    BatchHome home;
    home.writeSettings(NoNetwork + QStringLiteral("cdparanoid=1\n"));
    const QString out = home.path(QStringLiteral("out"));
    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--cd"), toc,
                                    QStringLiteral("--codec"), QStringLiteral("flac"),
                                    QStringLiteral("--out"), out},
                                   120000);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("Track 03: Ripping error: Read error at sector ")),
             qPrintable(r.err));
    const QStringList files = BatchHome::filesUnder(out);
    QCOMPARE(files.size(), 2);
    QVERIFY2(isUntitledName(files.at(0), 1, QStringLiteral(".flac")), qPrintable(files.at(0)));
    QVERIFY2(isUntitledName(files.at(1), 2, QStringLiteral(".flac")), qPrintable(files.at(1)));
    QVERIFY(decodedPcm(files.at(1)) == m_tracks.at(1).pcm);
}

void TestCdBatch::namesFromTheDiscRecord()
{
    // A CDDB server on 127.0.0.1 knows the disc: the rows and names come
    // from its record, the WAV codec moves each ripped WAV to its name.
    BatchHome home;
    const QString out = home.path(QStringLiteral("out"));
    const BatchResult r = ripToWavWithRecord(home, out,
                                             "DYEAR=1999\r\nDGENRE=Rock\r\nTTITLE0=One\r\n"
                                             "TTITLE1=Guest / Two: Part\r\nTTITLE2=Three\r\n");
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    QVERIFY2(r.err.contains(QStringLiteral("Disc: Artist / Album")), qPrintable(r.err));
    const QStringList files = BatchHome::filesUnder(out);
    QCOMPARE(names(files), QStringLiteral("01 - Artist - Album - One.wav|"
                                          "02 - Guest - Album - Two Part.wav|"
                                          "03 - Artist - Album - Three.wav"));
    QCOMPARE(CdImages::WavPcm(files.at(1)), m_tracks.at(1).pcm);
}

// Rips the disc to WAV into out, a CDDB server on 127.0.0.1 answering its
// query with "Artist / Album" and its read with that record's lines after
// DTITLE.
BatchResult TestCdBatch::ripToWavWithRecord(const BatchHome &home, const QString &out,
                                            const QByteArray &recordLines)
{
    LocalHttpServer cddb([recordLines](const QByteArray &target) {
        LocalHttpServer::Reply reply;
        reply.body = target.contains("cmd=cddb+query")
                         ? QByteArray("200 rock 0f000a03 Artist / Album\r\n")
                         : QByteArray("210 rock 0f000a03 CD database entry follows\r\n"
                                      "DISCID=0f000a03\r\nDTITLE=Artist / Album\r\n") +
                               recordLines + QByteArray(".\r\n");
        return reply;
    });
    home.writeSettings(QStringLiteral("[settings]\ndisclookup=2\naccuraterip=\ncdserver=") +
                       cddb.url() + QStringLiteral("\n"));
    QProcess *process = home.start({QStringLiteral("--batch"), QStringLiteral("--cd"), m_cue,
                                    QStringLiteral("--codec"), QStringLiteral("wav"),
                                    QStringLiteral("--out"), out});
    // The server answers on this thread's event loop while the program runs.
    BatchResult r;
    if (QTest::qWaitFor([&] { return process->state() == QProcess::NotRunning; }, 120000))
        r.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    else
        r.exitCode = -1;
    r.out = QString::fromUtf8(process->readAllStandardOutput());
    r.err = QString::fromUtf8(process->readAllStandardError());
    delete process;
    return r;
}

void TestCdBatch::titlesAndCoverFromMusicBrainz()
{
    // The disc lookup on 127.0.0.1 names the tracks, and the release's
    // front cover is embedded in every FLAC file.
    DiscLookupServer server;
    BatchHome home;
    home.writeSettings(QStringLiteral("[settings]\n") + server.settingsLines());
    const QString out = home.path(QStringLiteral("out"));
    QProcess *process = home.start({QStringLiteral("--batch"), QStringLiteral("--cd"), m_cue,
                                    QStringLiteral("--codec"), QStringLiteral("flac"),
                                    QStringLiteral("--out"), out});
    QVERIFY(QTest::qWaitFor([&] { return process->state() == QProcess::NotRunning; }, 120000));
    BatchResult r;
    r.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    r.out = QString::fromUtf8(process->readAllStandardOutput());
    r.err = QString::fromUtf8(process->readAllStandardError());
    delete process;
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    QVERIFY2(r.err.contains(QStringLiteral("Disc: Lookup Band / Lookup Album (MusicBrainz)")),
             qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("Cover: ")), qPrintable(r.err));
    QCOMPARE(server.count("/ws/2/discid/"), 1);
    QCOMPARE(server.count("/release/"), 1);
    const QStringList files = BatchHome::filesUnder(out);
    QCOMPARE(names(files), QStringLiteral("01 - Lookup Band - Lookup Album - Uno.flac|"
                                          "02 - Lookup Band - Lookup Album - Dos.flac|"
                                          "03 - Lookup Band - Lookup Album - Tres.flac"));
    QCOMPARE(TestMedia::ProbeTag(files.at(1), QStringLiteral("title")), QStringLiteral("Dos"));
    QCOMPARE(TestMedia::ProbeTag(files.at(1), QStringLiteral("album_artist")),
             QStringLiteral("Lookup Band"));
    QCOMPARE(TestMedia::ProbeTag(files.at(2), QStringLiteral("date")), QStringLiteral("2001"));
    for (const QString &file : files) {
        const QString pictures = DiscLookupServer::pictureBlocks(file);
        QVERIFY2(pictures.contains(QStringLiteral("type: 3")), qPrintable(file + pictures));
        QVERIFY2(pictures.contains(QStringLiteral("MIME type: image/jpeg")), qPrintable(pictures));
    }
    QVERIFY(decodedPcm(files.at(2)) == m_tracks.at(2).pcm);
}

// An image of an enhanced CD (two audio tracks, a closing data track): the
// data track is not chosen by default, its absence fails nothing, and the
// last audio track is whole up to the data track.
void TestCdBatch::enhancedCdRipsItsAudio()
{
    QVector<CdImages::Track> tracks = m_tracks;
    tracks[2].data = true;
    QTemporaryDir dir;
    const QString cue = CdImages::WriteCueImage(dir.path(), QStringLiteral("extra"), tracks);
    BatchHome home;
    home.writeSettings(NoNetwork);
    const QString out = home.path(QStringLiteral("out"));
    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--cd"), cue,
                                    QStringLiteral("--codec"), QStringLiteral("flac"),
                                    QStringLiteral("--out"), out},
                                   120000);
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    QVERIFY2(r.out.contains(QStringLiteral("Outputs verified: 2 of 2")), qPrintable(r.all()));
    QVERIFY2(!r.err.contains(QStringLiteral("Track 03")), qPrintable(r.err));
    const QStringList files = BatchHome::filesUnder(out);
    QCOMPARE(files.size(), 2);
    QVERIFY2(decodedPcm(files.at(1)) == m_tracks.at(1).pcm, "track 2 is not whole");
}

void TestCdBatch::hiddenTrackOne_data()
{
    QTest::addColumn<bool>("ripIt");
    QTest::newRow("reported (default)") << false;
    QTest::newRow("ripped as track 00") << true;
}

// Audio before track 1's INDEX 01 is said; with the setting on it is ripped
// as track 00, exactly the samples before track 1.
void TestCdBatch::hiddenTrackOne()
{
    QFETCH(bool, ripIt);
    QVector<CdImages::Track> tracks = m_tracks;
    tracks[0].pregapSectors = 75;
    QTemporaryDir dir;
    const QString cue = CdImages::WriteCueImage(dir.path(), QStringLiteral("htoa"), tracks);
    BatchHome home;
    home.writeSettings(NoNetwork + (ripIt ? QStringLiteral("cdhtoa=1\n") : QString()));
    const QString out = home.path(QStringLiteral("out"));
    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--cd"), cue,
                                    QStringLiteral("--codec"), QStringLiteral("flac"),
                                    QStringLiteral("--out"), out},
                                   120000);
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    QVERIFY2(r.err.contains(QStringLiteral("Hidden track one audio: 00:01:00 (75 sectors) before "
                                           "track 1")),
             qPrintable(r.err));
    const QStringList files = BatchHome::filesUnder(out);
    QCOMPARE(files.size(), ripIt ? 4 : 3);
    const QVector<QByteArray> ripped = CdImages::RippedTrackPcm(tracks);
    if (ripIt) {
        QVERIFY2(QFileInfo(files.at(0)).fileName().startsWith(QLatin1String("00 - ")),
                 qPrintable(files.at(0)));
        QCOMPARE(TestMedia::ProbeTag(files.at(0), QStringLiteral("title")),
                 QStringLiteral("Track 00"));
        QVERIFY2(decodedPcm(files.at(0)) == m_tracks.at(0).pcm.left(75 * 2352),
                 "track 00 is not the audio before track 1");
    }
    QVERIFY2(decodedPcm(files.at(ripIt ? 1 : 0)) == ripped.at(0), "track 1 differs");
}

// Paranoid mode reads every track twice: each track's line gives the copy
// CRC32 and the test CRC32, both the CRC32 of its samples.
void TestCdBatch::paranoidModeTestsAndCopies()
{
    BatchHome home;
    home.writeSettings(NoNetwork + QStringLiteral("cdparanoid=1\n"));
    const QString out = home.path(QStringLiteral("out"));
    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--cd"), m_cue,
                                    QStringLiteral("--codec"), QStringLiteral("wav"),
                                    QStringLiteral("--out"), out},
                                   120000);
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    for (int i = 0; i < 3; ++i) {
        const QString crc =
            QStringLiteral("%1").arg(TrackCrc::of(m_tracks.at(i).pcm), 8, 16, QLatin1Char('0')).toUpper();
        QVERIFY2(r.err.contains(QStringLiteral("Track %1: CRC32 ").arg(i + 1, 2, 10, QLatin1Char('0')) +
                                crc + QStringLiteral(" (test ") + crc + QLatin1Char(')')),
                 qPrintable(r.err));
    }
    QCOMPARE(BatchHome::filesUnder(out).size(), 3);
}

// A CDDB record naming two of the disc's three tracks: all three are ripped,
// the third as "Track 03" with the record's album.
void TestCdBatch::recordWithFewerTitlesLosesNoTrack()
{
    BatchHome home;
    const QString out = home.path(QStringLiteral("out"));
    const BatchResult r = ripToWavWithRecord(home, out, "TTITLE0=One\r\nTTITLE1=Two\r\n");
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    QCOMPARE(names(BatchHome::filesUnder(out)), QStringLiteral("01 - Artist - Album - One.wav|"
                                                               "02 - Artist - Album - Two.wav|"
                                                               "03 - Artist - Album - Track 03.wav"));
}

void TestCdBatch::accurateRipVerdictDecidesTheExit_data()
{
    QTest::addColumn<int>("wrongTrack"); // 0: the database confirms every track
    QTest::addColumn<int>("exitCode");
    QTest::newRow("all accurate") << 0 << 0;
    QTest::newRow("track 2 not accurate") << 2 << 1;
}

// A database on 127.0.0.1 that knows the disc: a track it does not confirm
// fails the run even though every output was made.
void TestCdBatch::accurateRipVerdictDecidesTheExit()
{
    QFETCH(int, wrongTrack);
    QFETCH(int, exitCode);
    const CdTocResult toc = ReadCdToc(m_cue);
    QVERIFY(toc.ok);
    const AccurateRipDiscId id = ComputeAccurateRipDiscId(toc.toc);
    QByteArray body(13, '\0');
    body[0] = 3;
    qToLittleEndian<quint32>(id.id1, body.data() + 1);
    qToLittleEndian<quint32>(id.id2, body.data() + 5);
    qToLittleEndian<quint32>(id.cddbId, body.data() + 9);
    for (int i = 0; i < 3; ++i) {
        const QByteArray &pcm = m_tracks.at(i).pcm;
        AccurateRipChecksum sum(pcm.size() / 4, i == 0, i == 2);
        sum.add(pcm.constData(), pcm.size());
        QByteArray entry(9, '\0');
        entry[0] = 5;
        qToLittleEndian<quint32>(i + 1 == wrongTrack ? ~sum.v2() : sum.v2(), entry.data() + 1);
        body += entry;
    }
    LocalHttpServer database([&](const QByteArray &) {
        LocalHttpServer::Reply reply;
        reply.body = body;
        return reply;
    });
    BatchHome home;
    home.writeSettings(QStringLiteral("[settings]\ndisclookup=2\ncdserver=\naccuraterip=") +
                       database.url() + QStringLiteral("\n"));
    const QString out = home.path(QStringLiteral("out"));
    QProcess *process = home.start({QStringLiteral("--batch"), QStringLiteral("--cd"), m_cue,
                                    QStringLiteral("--codec"), QStringLiteral("wav"),
                                    QStringLiteral("--out"), out});
    QVERIFY(QTest::qWaitFor([&] { return process->state() == QProcess::NotRunning; }, 120000));
    BatchResult r;
    r.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    r.out = QString::fromUtf8(process->readAllStandardOutput());
    r.err = QString::fromUtf8(process->readAllStandardError());
    delete process;
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.all()));
    // Each track's line gives the CRC32 of its samples beside the verdict.
    const auto crc = [&](int i) {
        return QStringLiteral("%1").arg(TrackCrc::of(m_tracks.at(i).pcm), 8, 16, QLatin1Char('0')).toUpper();
    };
    QVERIFY2(r.err.contains(QStringLiteral("Track 01: CRC32 ") + crc(0) +
                            QStringLiteral(", Accurately ripped (confidence 5, v2)")),
             qPrintable(r.err));
    if (wrongTrack) {
        QVERIFY2(r.err.contains(QStringLiteral("Track 02: CRC32 ") + crc(1) +
                                QStringLiteral(", Not accurate")),
                 qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Tracks not accurate (AccurateRip): 1")),
                 qPrintable(r.out));
    } else {
        QVERIFY2(!r.all().contains(QStringLiteral("Not accurate")), qPrintable(r.all()));
    }
}

QTEST_GUILESS_MAIN(TestCdBatch)
#include "tst_cdbatch.moc"
