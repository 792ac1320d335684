// Ripping from disc images the test makes: the table of contents, bit-exact
// PCM in every read mode, the read offset, data tracks, read errors, the
// refusals of images libcdio would misread, and the writer's events.

#include "cd/AccurateRip.h"
#include "cd/CdDisc.h"
#include "cd/CdWaveWriter.h"
#include "cd/TrackCrc.h"
#include "fixtures/CdImages.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(CdReadMode)

class TestCdRip : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tableOfContents_data();
    void tableOfContents();
    void ripsBitExact_data();
    void ripsBitExact();
    void layoutsRipExact_data();
    void layoutsRipExact();
    void testAndCopyAgrees();
    void hiddenTrackOne_data();
    void hiddenTrackOne();
    void readOffsetShiftsTheSamples_data();
    void readOffsetShiftsTheSamples();
    void dataTrackIsRefused();
    void readErrorLeavesNoWav_data();
    void readErrorLeavesNoWav();
    void badSources_data();
    void badSources();
    void writerEventsArriveOnTheGuiThread();
    void stopDeliversNoDone();

private:
    QString rip(const QString &source, int track, CdReadMode mode, int offset = 0,
                CdRipResult *result = nullptr);
    QTemporaryDir m_dir;
    QVector<CdImages::Track> m_tracks;
    QByteArray m_disc; // every track's PCM, back to back
    QByteArray m_data; // a data track's sectors
    QVector<CdImages::Track> m_bigEndianTones;
    QString m_cue;
    QString m_toc;
};

void TestCdRip::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_tracks = CdImages::ThreeTracks(m_dir.path());
    for (const CdImages::Track &t : std::as_const(m_tracks)) {
        QVERIFY2(!t.pcm.isEmpty(), "sox could not make the test tracks");
        m_disc += t.pcm;
    }
    m_cue = CdImages::WriteCueImage(m_dir.path(), QStringLiteral("disc"), m_tracks);
    QDir().mkpath(m_dir.filePath(QStringLiteral("toc")));
    m_toc = CdImages::WriteTocImage(m_dir.filePath(QStringLiteral("toc")), QStringLiteral("disc"),
                                    m_tracks);
    QVERIFY(!m_cue.isEmpty() && !m_toc.isEmpty());
    for (int i = 0; i < 150 * 2352; ++i)
        m_data += char((i * 131 + i / 977) & 0xff);
    m_bigEndianTones = {CdImages::Track{CdImages::BigEndianTone(m_dir.path(), 160, 1)},
                        CdImages::Track{CdImages::BigEndianTone(m_dir.path(), 120, 2)}};
    QVERIFY2(!m_bigEndianTones.at(0).pcm.isEmpty(), "sox could not make the tones");
}

QString TestCdRip::rip(const QString &source, int track, CdReadMode mode, int offset,
                       CdRipResult *result)
{
    CdRipRequest request;
    request.source = source;
    request.track = track;
    request.mode = mode;
    request.readOffsetSamples = offset;
    request.wavPath = m_dir.filePath(QStringLiteral("rip%1.wav").arg(track));
    QFile::remove(request.wavPath);
    std::atomic<bool> cancel{false};
    const CdRipResult r = RipTrackToWav(request, cancel, {});
    if (result)
        *result = r;
    return request.wavPath;
}

void TestCdRip::tableOfContents_data()
{
    QTest::addColumn<QString>("image");
    QTest::newRow("bin/cue") << m_cue;
    QTest::newRow("cdrdao toc") << m_toc;
}

void TestCdRip::tableOfContents()
{
    QFETCH(QString, image);
    const CdTocResult result = ReadCdToc(image);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.toc.trackStarts, (QVector<int>{0, 248, 451}));
    QCOMPARE(result.toc.leadOut, 759);
    QCOMPARE(result.toc.dataTracks, (QVector<bool>{false, false, false}));
    // The ID libdiscid gives for this table (measured with cd-paranoia's image).
    QCOMPARE(CddbDiscId(result.toc), QStringLiteral("0f000a03"));
}

void TestCdRip::ripsBitExact_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<CdReadMode>("mode");
    for (const auto &[name, mode] :
         {std::pair{"plain", CdReadMode::Plain}, std::pair{"jitter", CdReadMode::Jitter},
          std::pair{"paranoid", CdReadMode::Full}}) {
        QTest::addRow("bin/cue, %s", name) << m_cue << mode;
        QTest::addRow("toc, %s", name) << m_toc << mode;
    }
}

void TestCdRip::ripsBitExact()
{
    QFETCH(QString, image);
    QFETCH(CdReadMode, mode);
    for (int track = 1; track <= 3; ++track) {
        CdRipResult result;
        const QString wav = rip(image, track, mode, 0, &result);
        QVERIFY2(result.ok, qPrintable(result.error));
        QFile f(wav);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QByteArray &source = m_tracks.at(track - 1).pcm;
        QCOMPARE(bytes.left(44), CanonicalWavHeader(quint32(source.size())));
        QVERIFY2(bytes.mid(44) == source, "the ripped samples differ from the track's");
        QCOMPARE(result.samples, qint64(source.size() / 4));
        // The checksums are those of the samples written.
        AccurateRipChecksum expected(source.size() / 4, track == 1, track == 3);
        expected.add(source.constData(), source.size());
        QCOMPARE(result.accurateRipV1, expected.v1());
        QCOMPARE(result.accurateRipV2, expected.v2());
        QCOMPARE(result.crc32, TrackCrc::of(source));
    }
    // zlib's CRC32, the one rip logs give: the standard check value.
    QCOMPARE(TrackCrc::of("123456789"), 0xcbf43926u);
}

Q_DECLARE_METATYPE(QVector<CdImages::Track>)

// Image layouts times the read modes: every audio track rips to exactly the
// samples between its INDEX 01 and the next track's, and its AccurateRip
// checksums treat the first and the last audio track as such.
void TestCdRip::layoutsRipExact_data()
{
    QTest::addColumn<QVector<CdImages::Track>>("tracks");
    QTest::addColumn<QString>("format"); // "cue", "toc", or "cue+decoy"
    QTest::addColumn<CdReadMode>("mode");
    using CdImages::Track;
    const Track data{m_data, true};
    Track gap2 = m_tracks.at(1);
    gap2.pregapSectors = 30;
    Track gap3 = m_tracks.at(2);
    gap3.pregapSectors = 75;
    const QVector<std::pair<const char *, QVector<Track>>> layouts = {
        {"closing data track", {m_tracks.at(0), m_tracks.at(1), data}},
        {"data track first", {data, m_tracks.at(0), m_tracks.at(1)}},
        {"pregaps", {m_tracks.at(0), gap2, gap3}},
        {"big-endian-looking samples", m_bigEndianTones},
    };
    for (const auto &[mode, modeName] :
         {std::pair{CdReadMode::Plain, "plain"}, std::pair{CdReadMode::Jitter, "jitter"},
          std::pair{CdReadMode::Full, "paranoid"}}) {
        for (const auto &[name, tracks] : layouts) {
            QTest::addRow("%s, cue, %s", name, modeName) << tracks << "cue" << mode;
            QTest::addRow("%s, toc, %s", name, modeName) << tracks << "toc" << mode;
        }
        QTest::addRow("cue naming another data file beside a decoy, %s", modeName)
            << m_tracks << "cue+decoy" << mode;
    }
}

void TestCdRip::layoutsRipExact()
{
    QFETCH(QVector<CdImages::Track>, tracks);
    QFETCH(QString, format);
    QFETCH(CdReadMode, mode);
    QTemporaryDir dir;
    QString image;
    if (format == QLatin1String("toc")) {
        image = CdImages::WriteTocImage(dir.path(), QStringLiteral("disc"), tracks);
    } else if (format == QLatin1String("cue")) {
        image = CdImages::WriteCueImage(dir.path(), QStringLiteral("disc"), tracks);
    } else {
        // decoy.bin, the cue sheet's base name, holds other samples.
        QVector<CdImages::Track> decoy = tracks;
        std::swap(decoy[0], decoy[2]);
        QVERIFY(!CdImages::WriteCueImage(dir.path(), QStringLiteral("decoy"), decoy).isEmpty());
        image = CdImages::WriteCueSheet(dir.path(), QStringLiteral("decoy.cue"),
                                        QStringLiteral("real.bin"), tracks);
    }
    QVERIFY(!image.isEmpty());
    const CdTocResult toc = ReadCdToc(image);
    QVERIFY2(toc.ok, qPrintable(toc.error));
    QCOMPARE(toc.toc.trackStarts, CdImages::TrackStarts(tracks));
    QVERIFY(!toc.toc.multiSession);
    const QVector<QByteArray> expected = CdImages::RippedTrackPcm(tracks);
    int firstAudio = -1, lastAudio = -1;
    for (int i = 0; i < tracks.size(); ++i) {
        QCOMPARE(toc.toc.isDataTrack(i), tracks.at(i).data);
        if (!tracks.at(i).data) {
            lastAudio = i;
            if (firstAudio < 0)
                firstAudio = i;
        }
    }
    for (int i = 0; i < tracks.size(); ++i) {
        if (tracks.at(i).data)
            continue;
        CdRipResult result;
        const QString wav = rip(image, i + 1, mode, 0, &result);
        QVERIFY2(result.ok, qPrintable(QStringLiteral("track %1: ").arg(i + 1) + result.error));
        const QByteArray pcm = CdImages::WavPcm(wav);
        QCOMPARE(pcm.size(), expected.at(i).size());
        QVERIFY2(pcm == expected.at(i), qPrintable(QStringLiteral("track %1's samples differ").arg(i + 1)));
        AccurateRipChecksum checksum(pcm.size() / 4, i == firstAudio, i == lastAudio);
        checksum.add(pcm.constData(), pcm.size());
        QCOMPARE(result.accurateRipV1, checksum.v1());
        QCOMPARE(result.accurateRipV2, checksum.v2());
    }
}

// Test and copy: the test read's CRC32 and the copy's are both the CRC32 of
// the track's samples, the copy is exact, and the test read leaves no file.
void TestCdRip::testAndCopyAgrees()
{
    for (CdReadMode mode : {CdReadMode::Plain, CdReadMode::Full}) {
        CdRipRequest request;
        request.source = m_cue;
        request.track = 2;
        request.mode = mode;
        request.testAndCopy = true;
        request.wavPath = m_dir.filePath(QStringLiteral("testcopy.wav"));
        std::atomic<bool> cancel{false};
        QVector<int> percents;
        const CdRipResult result =
            RipTrackToWav(request, cancel, [&](int p) { percents.append(p); });
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(!result.testAndCopyDiffer);
        QCOMPARE(result.testCrc, TrackCrc::of(m_tracks.at(1).pcm));
        QCOMPARE(result.crc32, result.testCrc);
        QVERIFY(CdImages::WavPcm(request.wavPath) == m_tracks.at(1).pcm);
        QVERIFY(!QFile::exists(request.wavPath + QStringLiteral(".test.wav")));
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
        QCOMPARE(percents.last(), 100);
    }
}

void TestCdRip::hiddenTrackOne_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("silent");
    QTest::newRow("cue, audio before track 1") << "cue" << false;
    QTest::newRow("toc, audio before track 1") << "toc" << false;
    QTest::newRow("cue, a silent pre-gap") << "cue" << true;
}

// Audio before track 1's INDEX 01 is found and measured; track 1 itself
// still rips from its INDEX 01.
void TestCdRip::hiddenTrackOne()
{
    QFETCH(QString, format);
    QFETCH(bool, silent);
    QVector<CdImages::Track> tracks = m_tracks;
    tracks[0].pregapSectors = 100;
    if (silent)
        tracks[0].pcm.replace(0, 100 * 2352, QByteArray(100 * 2352, '\0'));
    QTemporaryDir dir;
    const QString image = format == QLatin1String("toc")
                              ? CdImages::WriteTocImage(dir.path(), QStringLiteral("h"), tracks)
                              : CdImages::WriteCueImage(dir.path(), QStringLiteral("h"), tracks);
    const CdTocResult toc = ReadCdToc(image);
    QVERIFY2(toc.ok, qPrintable(toc.error));
    QCOMPARE(toc.toc.trackStarts.first(), 100);
    const HiddenTrackOne hidden = FindHiddenTrackOne(image, toc.toc);
    QCOMPARE(hidden.sectors, 100);
    QCOMPARE(hidden.found(), !silent);
    QCOMPARE(hidden.text(),
             QStringLiteral("Hidden track one audio: 00:01:25 (100 sectors) before track 1"));
    CdRipResult result;
    const QString wav = rip(image, 1, CdReadMode::Plain, 0, &result);
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(CdImages::WavPcm(wav) == CdImages::RippedTrackPcm(tracks).first());
    // A disc whose track 1 starts at sector 0 has none.
    QVERIFY(!FindHiddenTrackOne(m_cue, ReadCdToc(m_cue).toc).found());
}

void TestCdRip::readOffsetShiftsTheSamples_data()
{
    QTest::addColumn<int>("track");
    QTest::addColumn<int>("offset");
    QTest::newRow("first track, offset -700 (silence before the disc)") << 1 << -700;
    QTest::newRow("second track, offset +6") << 2 << 6;
    QTest::newRow("second track, offset -1300 (into track 1)") << 2 << -1300;
    QTest::newRow("last track, offset +667 (silence past the disc)") << 3 << 667;
}

void TestCdRip::readOffsetShiftsTheSamples()
{
    QFETCH(int, track);
    QFETCH(int, offset);
    const int starts[] = {0, 248, 451, 759};
    const qint64 from = qint64(starts[track - 1]) * 588 + offset;
    const qint64 to = qint64(starts[track]) * 588 + offset;
    QByteArray expected;
    for (qint64 s = from; s < to; ++s) {
        if (s < 0 || s >= qint64(m_disc.size() / 4))
            expected += QByteArray(4, '\0');
        else
            expected += m_disc.mid(int(s * 4), 4);
    }
    for (CdReadMode mode : {CdReadMode::Plain, CdReadMode::Full}) {
        CdRipResult result;
        const QString wav = rip(m_cue, track, mode, offset, &result);
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY2(CdImages::WavPcm(wav) == expected, "the samples are not shifted by the offset");
    }
}

void TestCdRip::dataTrackIsRefused()
{
    QVector<CdImages::Track> tracks = m_tracks;
    tracks[1].data = true;
    QTemporaryDir dir;
    const QString cue = CdImages::WriteCueImage(dir.path(), QStringLiteral("mixed"), tracks);
    const CdTocResult toc = ReadCdToc(cue);
    QVERIFY2(toc.ok, qPrintable(toc.error));
    QCOMPARE(toc.toc.dataTracks, (QVector<bool>{false, true, false}));
    CdRipResult result;
    const QString wav = rip(cue, 2, CdReadMode::Full, 0, &result);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, QStringLiteral("Trying to rip a data track"));
    QVERIFY(!QFile::exists(wav));
    // The audio track after it reads as before.
    rip(cue, 3, CdReadMode::Plain, 0, &result);
    QVERIFY2(result.ok, qPrintable(result.error));
}

void TestCdRip::readErrorLeavesNoWav_data()
{
    QTest::addColumn<CdReadMode>("mode");
    QTest::newRow("plain") << CdReadMode::Plain;
    QTest::newRow("jitter") << CdReadMode::Jitter;
    QTest::newRow("paranoid") << CdReadMode::Full;
}

void TestCdRip::readErrorLeavesNoWav()
{
    QFETCH(CdReadMode, mode);
    // The table says the last track is 100 sectors longer than the data:
    // its read fails part of the way through.
    QTemporaryDir dir;
    const QString toc = CdImages::WriteTocImage(dir.path(), QStringLiteral("short"), m_tracks, 100);
    CdRipResult result;
    const QString wav = rip(toc, 3, mode, 0, &result);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.startsWith(QLatin1String("Read error at sector ")),
             qPrintable(result.error));
    QVERIFY2(!QFile::exists(wav), "a partial WAV was left");
}

void TestCdRip::badSources_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("error");
    const QString dir = m_dir.filePath(QStringLiteral("bad"));
    QDir().mkpath(dir);
    auto write = [&](const QString &name, const QByteArray &text) {
        QFile f(dir + QLatin1Char('/') + name);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    };
    write(QStringLiteral("two.bin"), m_disc);
    QTest::newRow("several FILE lines")
        << write(QStringLiteral("two.cue"),
                 "FILE \"two.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                 "FILE \"other.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n")
        << "has several FILE lines";
    QTest::newRow("missing .bin")
        << write(QStringLiteral("lost.cue"),
                 "FILE \"lost.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n")
        << "Cannot find the disc image's data file";
    write(QStringLiteral("cut.bin"), m_disc.left(m_disc.size() - 1000));
    QTest::newRow("truncated .bin")
        << write(QStringLiteral("cut.cue"),
                 "FILE \"cut.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n")
        << "is not a whole number of sectors: it is truncated";
    write(QStringLiteral("empty.bin"), m_disc);
    QTest::newRow("no tracks") << write(QStringLiteral("empty.cue"), "FILE \"empty.bin\" BINARY\n")
                               << "The disc image holds no tracks";
    QTest::newRow("missing image") << dir + QStringLiteral("/none.cue")
                                   << "Cannot find the disc image";
    QTest::newRow("not a drive") << QStringLiteral("/dev/null") << "is not a CD drive";
    QTest::newRow("missing drive") << QStringLiteral("/dev/nonexistent-cd")
                                   << "The drive is not ready";
}

void TestCdRip::badSources()
{
    QFETCH(QString, source);
    QFETCH(QString, error);
    const CdTocResult toc = ReadCdToc(source);
    QVERIFY(!toc.ok);
    QVERIFY2(toc.error.contains(error), qPrintable(toc.error));
    CdRipResult result;
    const QString wav = rip(source, 1, CdReadMode::Full, 0, &result);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(error), qPrintable(result.error));
    QVERIFY(!QFile::exists(wav));
}

void TestCdRip::writerEventsArriveOnTheGuiThread()
{
    CdWaveWriter writer;
    QVector<int> percents;
    bool onGuiThread = true;
    connect(&writer, &CdWaveWriter::OnProgress, this, [&](int p) {
        percents.append(p);
        onGuiThread = onGuiThread && QThread::currentThread() == thread();
    });
    QSignalSpy done(&writer, &CdWaveWriter::OnDone);
    QSignalSpy exception(&writer, &CdWaveWriter::OnThreadException);
    CdRipRequest request;
    request.source = m_cue;
    request.track = 3;
    request.mode = CdReadMode::Full;
    request.wavPath = m_dir.filePath(QStringLiteral("events.wav"));
    QVERIFY(writer.Run(request));
    QVERIFY(writer.isBusy());
    QVERIFY(!writer.Run(request)); // busy
    QCOMPARE(writer.lastException(), QStringLiteral("The component is busy"));
    QVERIFY(done.wait(30000));
    QVERIFY(onGuiThread);
    QVERIFY(!percents.isEmpty());
    QCOMPARE(percents.last(), 100);
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));
    QCOMPARE(exception.count(), 0);
    QVERIFY(!writer.isBusy());

    // A failing read: the exception text, then done.
    QVector<CdImages::Track> tracks = m_tracks;
    tracks[0].data = true;
    QTemporaryDir dir;
    request.source = CdImages::WriteCueImage(dir.path(), QStringLiteral("d"), tracks);
    request.track = 1;
    QStringList order;
    connect(&writer, &CdWaveWriter::OnThreadException, this,
            [&](const QString &text) { order.append(text); });
    connect(&writer, &CdWaveWriter::OnDone, this, [&] { order.append(QStringLiteral("done")); });
    QVERIFY(writer.Run(request));
    QVERIFY(done.wait(30000));
    QCOMPARE(order, (QStringList{QStringLiteral("Trying to rip a data track"),
                                 QStringLiteral("done")}));
}

void TestCdRip::stopDeliversNoDone()
{
    CdWaveWriter writer;
    QSignalSpy done(&writer, &CdWaveWriter::OnDone);
    CdRipRequest request;
    request.source = m_cue;
    request.track = 3;
    request.mode = CdReadMode::Full;
    request.wavPath = m_dir.filePath(QStringLiteral("stopped.wav"));
    connect(&writer, &CdWaveWriter::OnProgress, &writer, &CdWaveWriter::Stop);
    QVERIFY(writer.Run(request));
    QTRY_VERIFY_WITH_TIMEOUT(!writer.isBusy(), 30000);
    QTest::qWait(200);
    QCOMPARE(done.count(), 0);
    // What was written stays, with a header that fits it.
    QFile f(request.wavPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes.left(44), CanonicalWavHeader(quint32(bytes.size() - 44)));
    // The writer runs again after a stop.
    QVERIFY(writer.Run(request) || writer.isBusy());
    writer.Stop();
}

QTEST_GUILESS_MAIN(TestCdRip)
#include "tst_cdrip.moc"
