#include "engine/AudioContent.h"
#include "fixtures/BatchHome.h"
#include "fixtures/TestMedia.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

#include <cmath>

// Files libmediainfo cannot read (no audio stream, or no duration) but
// ffmpeg decodes are added with what libavformat reads of them and convert.
class TestBatchLibavIntake : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addedAndConverted_data();
    void addedAndConverted();
    void unreadableStaysRefused();
};

namespace
{

// Bits written most significant first, as Shorten reads them.
class BitWriter
{
public:
    void put(quint32 value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            bit((value >> i) & 1);
    }
    // Rice code: value >> k in unary (zeros ended by a one), then the low k bits.
    void rice(quint32 value, int k)
    {
        for (quint32 q = value >> k; q > 0; --q)
            bit(0);
        bit(1);
        if (k > 0)
            put(value & ((1u << k) - 1), k);
    }
    // An unsigned header field: its Rice parameter (its bit length), then it.
    void uvar(quint32 value)
    {
        int k = 0;
        while (k < 32 && (value >> k) != 0)
            ++k;
        rice(quint32(k), 2);
        rice(value, k);
    }
    void svar(qint32 value, int k)
    {
        rice(value >= 0 ? quint32(value) << 1 : (quint32(-value) << 1) - 1, k + 1);
    }
    QByteArray bytes() const
    {
        return m_bytes + (m_used ? QByteArray(1, char(m_current << (8 - m_used))) : QByteArray());
    }

private:
    void bit(int b)
    {
        m_current = quint8((m_current << 1) | b);
        if (++m_used == 8) {
            m_bytes.append(char(m_current));
            m_current = 0;
            m_used = 0;
        }
    }
    QByteArray m_bytes;
    quint8 m_current = 0;
    int m_used = 0;
};

// A Shorten file (version 2, 16-bit stereo, 44.1 kHz, a 440 Hz tone) of
// whole 256-sample blocks, each coded verbatim (no prediction); neither
// the container nor the stream states its length. No console tool writes
// Shorten, so the test writes it.
bool writeShorten(const QString &path, int blocks)
{
    const int rate = 44100, channels = 2, blockSize = 256, samples = blocks * blockSize;
    QByteArray wav("RIFF");
    auto le32 = [&wav](quint32 v) {
        wav.append(reinterpret_cast<const char *>(&(v = qToLittleEndian(v))), 4);
    };
    auto le16 = [&wav](quint16 v) {
        wav.append(reinterpret_cast<const char *>(&(v = qToLittleEndian(v))), 2);
    };
    le32(36 + samples * channels * 2);
    wav.append("WAVEfmt ");
    le32(16), le16(1), le16(channels), le32(rate), le32(rate * channels * 2), le16(channels * 2),
        le16(16);
    wav.append("data");
    le32(samples * channels * 2);

    BitWriter w;
    for (quint32 field :
         {5u /* signed 16-bit little-endian */, quint32(channels), quint32(blockSize), 0u, 0u, 0u})
        w.uvar(field);
    w.rice(9, 2); // the verbatim header
    w.rice(quint32(wav.size()), 5);
    for (const char c : std::as_const(wav))
        w.rice(quint8(c), 8);
    const int k = 14;
    for (int b = 0; b < blocks; ++b) {
        for (int c = 0; c < channels; ++c) {
            w.rice(0, 2); // a block of samples as they are
            w.rice(k, 3);
            for (int i = 0; i < blockSize; ++i)
                w.svar(qint32(std::lround(16000 *
                                          std::sin(2 * M_PI * 440 * (b * blockSize + i) / rate))),
                       k);
        }
    }
    w.rice(4, 2); // the end
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("ajkg\x02", 5) == 5 &&
           file.write(w.bytes()) == w.bytes().size();
}

bool runFfmpeg(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"),
                              QStringLiteral("error"), QStringLiteral("-y")} +
                      arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// An MP3 carrying a 20 MB PNG of noise (which does not compress) as its
// ID3v2 cover, as libmediainfo gives up on.
bool writeMp3WithLargeCover(const BatchHome &home, const QString &path)
{
    const QString raw = home.path(QStringLiteral("noise.rgb"));
    const QString png = home.path(QStringLiteral("cover.png"));
    const QString plain = home.path(QStringLiteral("plain.mp3"));
    const int side = 2582;
    QByteArray noise(side * side * 3, Qt::Uninitialized);
    QRandomGenerator generator(28);
    generator.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    QFile file(raw);
    if (!file.open(QIODevice::WriteOnly) || file.write(noise) != noise.size())
        return false;
    file.close();
    return runFfmpeg({"-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "2582x2582", "-i", raw,
                      "-frames:v", "1", png}) &&
           TestMedia::MakeWithFfmpeg(plain, 4.0, {"-c:a", "libmp3lame", "-b:a", "128k"}) &&
           runFfmpeg({"-i", plain, "-i", png, "-map", "0", "-map", "1", "-c", "copy",
                      "-id3v2_version", "3", path}) &&
           QFileInfo(path).size() > 20'000'000;
}

} // namespace

void TestBatchLibavIntake::addedAndConverted_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sameSamples"); // a lossless source: the FLAC holds its samples
    QTest::addColumn<double>("seconds");
    QTest::newRow("Shorten, no stated length")
        << QStringLiteral("tone.shn") << true << 256 * 344 / 44100.0;
    QTest::newRow("MP3 behind a 20 MB cover") << QStringLiteral("cover.mp3") << false << 4.0;
    // An early WavPack 4 file (stream version 0x407) another project wrote.
    QTest::newRow("WavPack 4.07") << QStringLiteral("tags/mediafile-full.wv") << true << 1.0;
}

void TestBatchLibavIntake::addedAndConverted()
{
    QFETCH(QString, name);
    QFETCH(bool, sameSamples);
    QFETCH(double, seconds);
    BatchHome home;
    QString source = home.path(name);
    if (name.contains(QLatin1Char('/'))) {
        // A shared real-world file, read in place.
        if (TestMedia::SharedTestDataDir().isEmpty() ||
            !QFileInfo::exists(TestMedia::SharedTestDataDir() + QLatin1Char('/') + name))
            QSKIP("the shared test files are not here");
        source = TestMedia::SharedTestDataDir() + QLatin1Char('/') + name;
    } else if (name.endsWith(QLatin1String(".shn"))) {
        QVERIFY(writeShorten(source, 344));
    } else {
        QVERIFY(writeMp3WithLargeCover(home, source));
    }
    const QString out = home.path(QStringLiteral("out"));
    home.writeSettings(QStringLiteral("[Settings]\nfolder=0\n"));
    const QStringList flac{QStringLiteral("--batch"), QStringLiteral("--codec"),
                           QStringLiteral("flac"), QStringLiteral("--out"), out};

    const BatchResult listed = home.run(flac + QStringList{QStringLiteral("--dry-run"), source});
    QVERIFY2(listed.exitCode == 0, qPrintable(listed.all()));
    QVERIFY2(listed.out.contains(QStringLiteral("-i \"") + source + QLatin1Char('"')),
             qPrintable(listed.all()));

    const BatchResult converted = home.run(flac + QStringList{source}, 120000);
    QVERIFY2(converted.exitCode == 0, qPrintable(converted.all()));
    const QStringList outputs = BatchHome::filesUnder(out);
    QCOMPARE(outputs.size(), 1);
    QVERIFY(outputs.constFirst().endsWith(QLatin1String(".flac")));
    const AudioContent made = DecodeAudioContent(outputs.constFirst());
    QVERIFY2(made.ok, qPrintable(made.error));
    QCOMPARE(made.sampleRate, 44100);
    QVERIFY2(std::abs(double(made.frames) / made.sampleRate - seconds) < 0.06,
             qPrintable(QString::number(made.frames)));
    if (sameSamples) {
        const AudioContent original = DecodeAudioContent(source);
        QVERIFY2(original.ok, qPrintable(original.error));
        QVERIFY(SameSamples(original, made));
    }
}

void TestBatchLibavIntake::unreadableStaysRefused()
{
    BatchHome home;
    const QString fake = home.path(QStringLiteral("notes.shn"));
    QFile file(fake);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("ajkg but no Shorten stream follows\n");
    file.close();
    const BatchResult r =
        home.run({QStringLiteral("--batch"), QStringLiteral("--codec"), QStringLiteral("flac"),
                  QStringLiteral("--out"), home.path(QStringLiteral("out")), fake});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("Left out: ") + fake + QStringLiteral(": no audio")),
             qPrintable(r.all()));
}

QTEST_GUILESS_MAIN(TestBatchLibavIntake)
#include "tst_batchlibavintake.moc"
