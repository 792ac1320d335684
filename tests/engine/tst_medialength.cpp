#include "engine/MediaLength.h"
#include "fixtures/TestMedia.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

// The in-process measure of the audio a file holds, over files the real
// encoders write from one source, and over files that hold less than their
// headers claim.
namespace
{

constexpr double kSourceSeconds = 12.34;
constexpr int kSourceRate = 44100;
constexpr qint64 kSourceSamples = 544194; // 12.34 s at 44.1 kHz

// How a file of one format is made from the source WAV: the program and its
// arguments, with "%in" and "%out" standing for the two paths.
struct Recipe {
    QString file;
    QString program;
    QStringList args;
};

Recipe recipe(const QString &file)
{
    const auto ffmpeg = [&](const QStringList &codec) {
        return Recipe{file, QStringLiteral("ffmpeg"),
                      QStringList{"-nostdin", "-v", "error", "-y", "-i", "%in"} + codec +
                          QStringList{"%out"}};
    };
    const QHash<QString, Recipe> recipes = {
        {"source.wav", {file, "sox", {"%in", "%out"}}},
        {"sox.aiff", {file, "sox", {"%in", "%out"}}},
        {"flac.flac", {file, "flac", {"-s", "-f", "-o", "%out", "%in"}}},
        {"vbr.mp3", {file, "lame", {"--quiet", "-V2", "%in", "%out"}}},
        {"cbr.mp3", {file, "lame", {"--quiet", "-b", "192", "%in", "%out"}}},
        {"vorbis.ogg", {file, "oggenc", {"-Q", "-o", "%out", "%in"}}},
        {"opus.opus", {file, "opusenc", {"--quiet", "%in", "%out"}}},
        {"wavpack.wv", {file, "wavpack", {"-q", "-y", "%in", "-o", "%out"}}},
        {"hybrid.wv", {file, "wavpack", {"-q", "-y", "-b256", "%in", "-o", "%out"}}},
        {"musepack.mpc", {file, "mpcenc", {"--silent", "--overwrite", "%in", "%out"}}},
        {"aac.m4a", ffmpeg({"-c:a", "aac", "-b:a", "128k"})},
        {"opus.mka", ffmpeg({"-c:a", "libopus"})},
        {"s24.wav", ffmpeg({"-c:a", "pcm_s24le"})},
        {"pcm.mov", ffmpeg({"-c:a", "pcm_s16le"})},
        {"faststart.m4a", ffmpeg({"-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart"})},
        {"adts.aac", ffmpeg({"-c:a", "aac", "-f", "adts"})},
        {"alac.m4a", ffmpeg({"-c:a", "alac", "-movflags", "+faststart"})},
        {"ac3.ac3", ffmpeg({"-c:a", "ac3"})},
        {"wma.wma", ffmpeg({"-c:a", "wmav2"})},
        {"tta.tta", ffmpeg({"-c:a", "tta"})},
    };
    return recipes.value(file);
}

bool cutTo(const QString &from, const QString &to, qint64 bytes)
{
    QFile in(from);
    QFile out(to);
    return in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(in.read(bytes)) == bytes;
}

// A 128-byte ID3v1 tag with a title.
QByteArray id3v1Tag()
{
    QByteArray tag = QByteArray("TAG") + QByteArray("A title").leftJustified(30, '\0');
    return tag.leftJustified(128, '\0');
}

// An APEv2 tag without items: its header and its footer.
QByteArray apeTag()
{
    const auto part = [](quint32 flags) -> QByteArray {
        QByteArray bytes("APETAGEX");
        for (quint32 value : {quint32(2000), quint32(32), quint32(0), flags}) {
            for (int shift = 0; shift < 32; shift += 8)
                bytes.append(char((value >> shift) & 0xFF));
        }
        return bytes + QByteArray(8, '\0');
    };
    return part(0xA0000000) + part(0x80000000);
}

QString describe(const MeasuredAudio &m)
{
    return QStringLiteral("ok %1 (%2) %3 samples at %4 Hz, %5 s, %6, %7%8")
        .arg(m.ok)
        .arg(m.error)
        .arg(m.samples)
        .arg(m.sampleRate)
        .arg(m.seconds, 0, 'f', 4)
        .arg(m.codec, m.lossless ? QStringLiteral("lossless") : QStringLiteral("lossy"),
             m.truncated ? QStringLiteral(", truncated") : QString());
}

} // namespace

class TestMediaLength : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void measuresWhatEachEncoderWrote_data();
    void measuresWhatEachEncoderWrote();
    void headersThatClaimMoreAreNotBelieved_data();
    void headersThatClaimMoreAreNotBelieved();
    void aFileCutInsideItsLastFrameLosesThatFrame_data();
    void aFileCutInsideItsLastFrameLosesThatFrame();
    void tagsAfterTheAudioAreNoDamage_data();
    void tagsAfterTheAudioAreNoDamage();
    void filesWithoutAudioAreNotOk_data();
    void filesWithoutAudioAreNotOk();
    void measuresTheFirstAudioStreamOfAVideo();
    void threadsMeasuringAtOnceAgree();

private:
    // The file of a recipe, made once from the source.
    QString made(const QString &file);
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QHash<QString, QString> m_made;
};

void TestMediaLength::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *tool :
         {"sox", "ffmpeg", "ffprobe", "flac", "lame", "oggenc", "opusenc", "wavpack", "mpcenc"}) {
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    }
    // Two tones, so that no encoder meets plain silence or one pure sine.
    QVERIFY(TestMedia::Run("sox", {"-n", "-r", QString::number(kSourceRate), "-c", "2", "-b", "16",
                                   path("tones.wav"), "synth", QString::number(kSourceSeconds),
                                   "sine", "440", "sine", "660", "vol", "0.5"})
                .exitCode == 0);
}

QString TestMediaLength::made(const QString &file)
{
    if (m_made.contains(file))
        return m_made.value(file);
    const Recipe how = recipe(file);
    if (how.program.isEmpty())
        return {};
    QStringList args = how.args;
    args.replaceInStrings(QStringLiteral("%in"), path(QStringLiteral("tones.wav")));
    args.replaceInStrings(QStringLiteral("%out"), path(file));
    const TestMedia::ToolResult run = TestMedia::Run(how.program, args);
    if (run.exitCode != 0 || !QFileInfo(path(file)).size()) {
        qWarning().noquote() << how.program << args << run.output;
        return {};
    }
    m_made.insert(file, path(file));
    return path(file);
}

// Lossless files hold the source's samples exactly. Lossy ones hold its
// length within what their containers say of the encoder's delay and
// padding: Ogg, MP4, Matroska, Musepack and LAME's MP3 header say all of it
// (Matroska to the millisecond); raw AAC and AC-3 say nothing, and WMA times
// its packets in milliseconds.
void TestMediaLength::measuresWhatEachEncoderWrote_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("lossless");
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("tolerance"); // seconds, for the lossy ones
    QTest::newRow("WAV") << "source.wav" << true << 44100 << 0.0;
    QTest::newRow("AIFF") << "sox.aiff" << true << 44100 << 0.0;
    QTest::newRow("WAV 24-bit") << "s24.wav" << true << 44100 << 0.0;
    QTest::newRow("PCM in MOV") << "pcm.mov" << true << 44100 << 0.0;
    QTest::newRow("FLAC") << "flac.flac" << true << 44100 << 0.0;
    QTest::newRow("WavPack") << "wavpack.wv" << true << 44100 << 0.0;
    QTest::newRow("ALAC in MP4") << "alac.m4a" << true << 44100 << 0.0;
    QTest::newRow("TTA") << "tta.tta" << true << 44100 << 0.0;
    QTest::newRow("WavPack hybrid (lossy without its .wvc)")
        << "hybrid.wv" << false << 44100 << 0.0;
    QTest::newRow("Musepack") << "musepack.mpc" << false << 44100 << 0.0;
    QTest::newRow("Ogg Vorbis") << "vorbis.ogg" << false << 44100 << 0.001;
    QTest::newRow("Opus") << "opus.opus" << false << 48000 << 0.001;
    QTest::newRow("AAC in M4A") << "aac.m4a" << false << 44100 << 0.001;
    QTest::newRow("Opus in Matroska") << "opus.mka" << false << 48000 << 0.002;
    QTest::newRow("MP3 VBR") << "vbr.mp3" << false << 44100 << 0.001;
    QTest::newRow("MP3 CBR") << "cbr.mp3" << false << 44100 << 0.001;
    QTest::newRow("AAC in ADTS") << "adts.aac" << false << 44100 << 0.06;
    QTest::newRow("AC-3") << "ac3.ac3" << false << 44100 << 0.06;
    QTest::newRow("WMA") << "wma.wma" << false << 44100 << 0.03;
}

void TestMediaLength::measuresWhatEachEncoderWrote()
{
    QFETCH(QString, file);
    QFETCH(bool, lossless);
    QFETCH(int, rate);
    QFETCH(double, tolerance);
    const QString made = this->made(file);
    QVERIFY(!made.isEmpty());

    const MeasuredAudio m = MeasureAudio(made);
    const QString seen = describe(m);
    QVERIFY2(m.ok, qPrintable(seen));
    QVERIFY2(m.error.isEmpty() && !m.truncated && !m.codec.isEmpty(), qPrintable(seen));
    QCOMPARE(m.lossless, lossless);
    QCOMPARE(m.sampleRate, rate);
    QCOMPARE(m.seconds, double(m.samples) / m.sampleRate);
    if (tolerance == 0.0)
        QCOMPARE(m.samples, kSourceSamples);
    else
        QVERIFY2(qAbs(m.seconds - kSourceSeconds) <= tolerance, qPrintable(seen));
}

// A file cut short keeps its header. Where ffprobe reads the length from the
// header, the test checks that it still reads the whole length, so that the
// header does claim more. (ffprobe's WAV and AIFF readers bound the data
// chunk by the file's size.)
void TestMediaLength::headersThatClaimMoreAreNotBelieved_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("keep");    // the share of bytes kept
    QTest::addColumn<double>("atLeast"); // the measure must lie in [atLeast, atMost] seconds
    QTest::addColumn<double>("atMost");
    QTest::addColumn<bool>("probedFromHeader");
    // The Xing header of a VBR MP3 keeps its frame count.
    QTest::newRow("VBR MP3 cut to a third") << "vbr.mp3" << 1.0 / 3 << 3.6 << 4.6 << true;
    // STREAMINFO keeps the total; the measure holds whole frames only.
    QTest::newRow("FLAC cut in the middle") << "flac.flac" << 0.5 << 5.6 << 6.6 << true;
    // The index at the front names samples whose bytes are not there.
    QTest::newRow("faststart MP4 cut in its media data")
        << "faststart.m4a" << 0.5 << 5.6 << 6.6 << true;
    QTest::newRow("faststart ALAC cut in its media data")
        << "alac.m4a" << 0.5 << 5.6 << 6.6 << true;
    // The data chunk's size stays; the samples the bytes hold count.
    QTest::newRow("WAV cut in the middle") << "source.wav" << 0.5 << 6.1 << 6.2 << false;
    QTest::newRow("AIFF cut in the middle") << "sox.aiff" << 0.5 << 6.1 << 6.2 << false;
}

void TestMediaLength::headersThatClaimMoreAreNotBelieved()
{
    QFETCH(QString, file);
    QFETCH(double, keep);
    QFETCH(double, atLeast);
    QFETCH(double, atMost);
    QFETCH(bool, probedFromHeader);
    const QString whole = made(file);
    QVERIFY(!whole.isEmpty());
    const QString cut = path(QStringLiteral("cut-") + file);
    QVERIFY(cutTo(whole, cut, qint64(QFileInfo(whole).size() * keep)));
    if (probedFromHeader) {
        QVERIFY2(TestMedia::ProbeDuration(cut) > kSourceSeconds - 0.1,
                 "the cut file's header no longer claims the whole length");
    }

    const MeasuredAudio m = MeasureAudio(cut);
    const QString seen = describe(m);
    QVERIFY2(m.ok, qPrintable(seen));
    QVERIFY2(m.seconds >= atLeast && m.seconds <= atMost, qPrintable(seen));
    if (m.codec == QLatin1String("flac")) // whole frames of 4,096 samples
        QVERIFY2(m.samples % 4096 == 0, qPrintable(seen));
    if (m.codec.startsWith(QLatin1String("pcm_s16"))) { // every whole sample the bytes hold
        const qint64 headerBytes = QFileInfo(whole).size() - kSourceSamples * 4;
        QCOMPARE(m.samples, (QFileInfo(cut).size() - headerBytes) / 4);
    }
}

// A file that ends inside its last frame (or block, or packet) holds that
// frame only in part: it counts none of it, except PCM, which counts the
// whole samples it holds. The loss is measured against the uncut file.
void TestMediaLength::aFileCutInsideItsLastFrameLosesThatFrame_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("cutBytes");
    QTest::addColumn<qint64>("minLoss"); // samples per channel
    QTest::addColumn<qint64>("maxLoss");
    // 1,001 bytes of 16-bit stereo are 250.25 samples: the partial one goes too.
    QTest::newRow("WAV") << "source.wav" << 1001 << qint64(251) << qint64(251);
    QTest::newRow("AIFF") << "sox.aiff" << 1001 << qint64(251) << qint64(251);
    // The last FLAC frame holds what is left after whole frames of 4,096.
    QTest::newRow("FLAC") << "flac.flac" << 100 << kSourceSamples % 4096 << kSourceSamples % 4096;
    // The last MP3 frame carries the padding LAME marks to discard, which
    // goes with it.
    QTest::newRow("MP3 CBR") << "cbr.mp3" << 100 << qint64(1) << qint64(1152);
    QTest::newRow("MP3 VBR") << "vbr.mp3" << 20 << qint64(1) << qint64(1152);
    QTest::newRow("AAC in ADTS") << "adts.aac" << 50 << qint64(1024) << qint64(1024);
    // Its 90 kHz time base rounds the frame to a sample either way.
    QTest::newRow("AC-3") << "ac3.ac3" << 100 << qint64(1535) << qint64(1537);
    QTest::newRow("ALAC in MP4") << "alac.m4a" << 100 << qint64(1) << qint64(4096);
    QTest::newRow("AAC in MP4") << "faststart.m4a" << 50 << qint64(1) << qint64(1024);
    QTest::newRow("WavPack") << "wavpack.wv" << 100 << qint64(1) << qint64(kSourceRate);
    QTest::newRow("TTA") << "tta.tta" << 100 << qint64(1) << qint64(kSourceRate * 256 / 245);
    // Musepack packs up to 64 frames of 1,152 samples in one packet.
    QTest::newRow("Musepack") << "musepack.mpc" << 100 << qint64(1) << qint64(64 * 1152);
}

void TestMediaLength::aFileCutInsideItsLastFrameLosesThatFrame()
{
    QFETCH(QString, file);
    QFETCH(int, cutBytes);
    QFETCH(qint64, minLoss);
    QFETCH(qint64, maxLoss);
    const QString whole = made(file);
    QVERIFY(!whole.isEmpty());
    const QString cut = path(QStringLiteral("end-") + file);
    QVERIFY(cutTo(whole, cut, QFileInfo(whole).size() - cutBytes));

    const MeasuredAudio full = MeasureAudio(whole);
    const MeasuredAudio part = MeasureAudio(cut);
    QVERIFY2(full.ok && !full.truncated, qPrintable(describe(full)));
    const QString seen = describe(part);
    QVERIFY2(part.ok && part.truncated, qPrintable(seen));
    const qint64 loss = full.samples - part.samples;
    QVERIFY2(loss >= minLoss && loss <= maxLoss,
             qPrintable(seen + QStringLiteral(", lost %1").arg(loss)));
}

// Taggers append tags after the last frame; the parser then hands them out
// with it, or the demuxer stops at them. The audio is whole all the same.
void TestMediaLength::tagsAfterTheAudioAreNoDamage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("FLAC + ID3v1") << "flac.flac" << id3v1Tag();
    QTest::newRow("FLAC + APEv2") << "flac.flac" << apeTag();
    QTest::newRow("FLAC + APEv2 + ID3v1") << "flac.flac" << QByteArray(apeTag() + id3v1Tag());
    QTest::newRow("WavPack + ID3v1") << "wavpack.wv" << id3v1Tag();
    QTest::newRow("MP3 + ID3v1") << "cbr.mp3" << id3v1Tag();
    QTest::newRow("ADTS + ID3v1") << "adts.aac" << id3v1Tag();
    // A tagger's LIST chunk after the data chunk.
    QTest::newRow("WAV + LIST") << "source.wav"
                                << QByteArray("LIST\x1a\0\0\0INFOINAM\x0e\0\0\0A title here\0\0",
                                              34);
}

void TestMediaLength::tagsAfterTheAudioAreNoDamage()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, tail);
    const QString whole = made(file);
    QVERIFY(!whole.isEmpty());
    const QString row = QString::fromLatin1(QTest::currentDataTag()).remove(' ').replace('+', '-');
    const QString tagged = path(row + QStringLiteral("-") + file);
    QVERIFY(QFile::copy(whole, tagged));
    QFile out(tagged);
    QVERIFY(out.open(QIODevice::Append) && out.write(tail) == tail.size());
    out.close();

    const MeasuredAudio plain = MeasureAudio(whole);
    const MeasuredAudio m = MeasureAudio(tagged);
    QVERIFY2(m.ok && !m.truncated, qPrintable(describe(m)));
    QCOMPARE(m.samples, plain.samples);
}

void TestMediaLength::filesWithoutAudioAreNotOk_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // written as is, unless a tool makes the file
    QTest::addColumn<QStringList>("ffmpegArgs");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << "empty.mp3" << QByteArray() << QStringList() << "empty";
    QTest::newRow("missing") << "" << QByteArray() << QStringList() << "does not exist";
    QTest::newRow("text") << "notes.txt" << QByteArray("Track 1\nTrack 2\n").repeated(200)
                          << QStringList() << "";
    QTest::newRow("text named as audio")
        << "notes.flac" << QByteArray("These are not the samples you are looking for.\n")
        << QStringList() << "";
    QTest::newRow("video only") << "video.mp4" << QByteArray()
                                << QStringList{"-f",   "lavfi",
                                               "-i",   "testsrc=duration=2:size=160x120:rate=10",
                                               "-c:v", "mpeg4"}
                                << "no audio stream";
    QTest::newRow("WAV without samples")
        << "nothing.wav" << QByteArray()
        << QStringList{"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "0"} << "";
}

void TestMediaLength::filesWithoutAudioAreNotOk()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, ffmpegArgs);
    QFETCH(QString, reason);
    const QString target = path(file.isEmpty() ? QStringLiteral("not-here.wav") : file);
    if (!ffmpegArgs.isEmpty()) {
        QVERIFY(TestMedia::Run("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + ffmpegArgs +
                                             QStringList{target})
                    .exitCode == 0);
    } else if (!file.isEmpty()) {
        QFile out(target);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
    }

    const MeasuredAudio m = MeasureAudio(target);
    const QString seen = describe(m);
    QVERIFY2(!m.ok && m.samples == 0, qPrintable(seen));
    QVERIFY2(!m.error.isEmpty(), qPrintable(seen));
    if (!reason.isEmpty())
        QVERIFY2(m.error.contains(reason), qPrintable(seen));
}

// The first audio stream is measured, whatever streams come before or after it.
void TestMediaLength::measuresTheFirstAudioStreamOfAVideo()
{
    const QString video = path(QStringLiteral("two-voices.mkv"));
    QVERIFY(TestMedia::Run(
                "ffmpeg",
                {"-nostdin", "-v",    "error", "-y",
                 "-f",       "lavfi", "-i",    "testsrc=duration=6:size=160x120:rate=10",
                 "-f",       "lavfi", "-i",    "sine=frequency=300:sample_rate=48000:duration=3",
                 "-f",       "lavfi", "-i",    "sine=frequency=500:sample_rate=22050:duration=5",
                 "-map",     "0",     "-map",  "1",
                 "-map",     "2",     "-c:v",  "mpeg4",
                 "-c:a",     "flac",  video})
                .exitCode == 0);
    const MeasuredAudio m = MeasureAudio(video);
    QVERIFY2(m.ok && m.sampleRate == 48000, qPrintable(describe(m)));
    // Matroska keeps milliseconds: the length is exact to the millisecond.
    QVERIFY2(qAbs(m.seconds - 3.0) <= 0.002, qPrintable(describe(m)));
}

// Measures on worker threads at the same time give what one thread gives.
void TestMediaLength::threadsMeasuringAtOnceAgree()
{
    QStringList files;
    for (const char *file : {"source.wav", "flac.flac", "vbr.mp3", "opus.opus", "adts.aac",
                             "alac.m4a", "wma.wma", "musepack.mpc", "wavpack.wv"}) {
        const QString made = this->made(QString::fromLatin1(file));
        QVERIFY(!made.isEmpty());
        files.append(made);
    }
    QHash<QString, qint64> expected;
    for (const QString &file : files)
        expected.insert(file, MeasureAudio(file).samples);

    constexpr int kThreads = 6;
    constexpr int kRounds = 3;
    std::vector<QStringList> wrong(kThreads);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                for (int i = 0; i < files.size(); ++i) {
                    // Each thread starts at another file, so different
                    // formats are read side by side.
                    const QString &file = files.at((i + t) % files.size());
                    const MeasuredAudio m = MeasureAudio(file);
                    if (!m.ok || m.samples != expected.value(file))
                        wrong[t].append(QFileInfo(file).fileName() + ": " + describe(m));
                }
            }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        QVERIFY(thread->wait(120000));
    for (const QStringList &w : wrong)
        QVERIFY2(w.isEmpty(), qPrintable(w.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestMediaLength)
#include "tst_medialength.moc"
