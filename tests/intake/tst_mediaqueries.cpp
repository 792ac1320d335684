/*
 * Makes small media files and checks what is read from them: duration, stream counts, channels,
 * the audio-only, ALAC and lossless answers, and the texts for a stream. make() creates a file at
 * its first request and gives the same path to later slots, which share it through one temporary
 * folder. The library is loaded in initTestCase() before any query, and the failing load is tried
 * in a process of its own. Many answers are asked for twice, by path and through an open
 * MediaInfoFile, and both must agree.
 */
#include "fixtures/IntakeMedia.h"
#include "fixtures/TestMedia.h"
#include "intake/AudioStreamTexts.h"
#include "intake/MediaInfoTexts.h"
#include "intake/MediaInfoLibrary.h"
#include "intake/MediaQueries.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <string>

class TestMediaQueries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void loadFailureMessage();
    void msFromText_data();
    void msFromText();
    void queries_data();
    void queries();
    void streamTexts_data();
    void streamTexts();
    void missingAndOddFiles();
    void fileSizeTextsAsTheLibraryWords();
    void nonAsciiNameUnderCLocale();
    void report();

private:
    QString make(const QString &name);
    QTemporaryDir m_dir;
};

void TestMediaQueries::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Loading gives an empty text on success and the message to show on failure.
    QCOMPARE(LoadMediaInfoLibrary(), QString());
    QVERIFY(MediaInfoLibraryLoaded());
}

// A library of the right name that lacks the entry points is refused with
// the fatal message; the real one loads.
void TestMediaQueries::loadFailureMessage()
{
    // This process has already loaded the real library in initTestCase(), so the failure needs a
    // fresh one. The program and the folder come from macros that must expand to string literals.
    QProcess helper;
    helper.setProgram(QStringLiteral(INTAKE_LOAD_HELPER));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The dynamic loader reads this variable when a process starts, so it has to be set in the
    // helper's environment before start().
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(INTAKE_FAKE_MEDIAINFO_DIR));
    helper.setProcessEnvironment(env);
    helper.start();
    QVERIFY(helper.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(helper.readAllStandardOutput()),
             QStringLiteral("Cannot load libmediainfo!"));
    QCOMPARE(helper.exitCode(), 1);

    // The same helper runs again without the changed search path. It must now print nothing and
    // return 0, which shows that the first failure came from the library found and not from the
    // helper.
    helper.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    helper.start();
    QVERIFY(helper.waitForFinished(30000));
    QCOMPARE(helper.readAllStandardOutput(), QByteArray());
    QCOMPARE(helper.exitCode(), 0);
}

// Files the table needs, made once each by name.
QString TestMediaQueries::make(const QString &name)
{
    const QString path = m_dir.filePath(name);
    // Encoding is done once per name; several slots ask for "a.mp3" and the FLAC file.
    if (QFile::exists(path))
        return path;
    bool ok = false;
    // The FLAC name is compared as a QStringLiteral because QLatin1String would read each byte of
    // its UTF-8 letters as a character of its own. A name with no branch here leaves ok false.
    if (name == QLatin1String("mono.wav"))
        ok = TestMedia::MakeWav(path, 2.0, 44100, 1);
    else if (name == QStringLiteral("stereo é ü.flac"))
        ok = TestMedia::MakeWithFfmpeg(path, 2.0,
                                       {"-sample_fmt", "s32", "-bits_per_raw_sample", "24"});
    else if (name == QLatin1String("a.mp3"))
        ok = TestMedia::MakeWithFfmpeg(path, 2.0, {"-c:a", "libmp3lame", "-b:a", "128k"});
    else if (name == QLatin1String("alac.m4a") || name == QLatin1String("alac.mp4") ||
             name == QLatin1String("alac.mov"))
        ok = TestMedia::MakeWithFfmpeg(path, 2.0, {"-c:a", "alac", "-ac", "1"});
    else if (name == QLatin1String("aac.m4a"))
        ok = TestMedia::MakeWithFfmpeg(path, 2.0, {"-c:a", "aac"});
    else if (name == QLatin1String("video.mkv"))
        ok = IntakeMedia::MakeVideo(path, 2, 2.0);
    else if (name == QLatin1String("video.mp4"))
        ok = IntakeMedia::MakeVideo(path, 1, 2.0, QStringLiteral("mp4"));
    // An empty path tells the caller that the file could not be made.
    return ok ? path : QString();
}

void TestMediaQueries::msFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("ms");
    QTest::newRow("integer") << "2038" << qint64(2038);
    QTest::newRow("matroska fraction") << "20000.000000" << qint64(20000);
    // The fraction is rounded, not cut off: 1999.6 gives 2000.
    QTest::newRow("rounds") << "1999.600000" << qint64(2000);
    QTest::newRow("blank around") << " 15 " << qint64(15);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("words") << "N/A" << qint64(0);
    // A negative length is treated like text that cannot be read and gives 0.
    QTest::newRow("negative") << "-5" << qint64(0);
    // The value is larger than a qint64 can hold; it must give 0, not a wrapped or clamped number.
    QTest::newRow("huge") << "99999999999999999999999" << qint64(0);
    QTest::newRow("not a number") << "nan" << qint64(0);
}

void TestMediaQueries::msFromText()
{
    QFETCH(QString, text);
    QFETCH(qint64, ms);
    QCOMPARE(MediaInfoMsFromText(text), ms);
}

void TestMediaQueries::queries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<bool>("alac");
    QTest::addColumn<bool>("lossless");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("audioStreams");
    QTest::addColumn<int>("videoStreams");

    // PCM in a WAV file does not count as lossless here, though nothing is lost in it; the answer
    // is true only for the FLAC and ALAC rows.
    QTest::newRow("wav") << "mono.wav" << true << false << false << 1 << 1 << 0;
    QTest::newRow("flac, non-ASCII name")
        << "stereo é ü.flac" << true << false << true << 2 << 1 << 0;
    QTest::newRow("mp3") << "a.mp3" << true << false << false << 2 << 1 << 0;
    QTest::newRow("alac in m4a") << "alac.m4a" << true << true << true << 1 << 1 << 0;
    QTest::newRow("alac in mp4") << "alac.mp4" << true << true << true << 1 << 1 << 0;
    // The same ALAC stream as in the two rows above, but with the extension .mov both the ALAC and
    // the lossless answer turn to false.
    QTest::newRow("alac, extension outside the MP4 family")
        << "alac.mov" << true << false << false << 1 << 1 << 0;
    // The counterpart: the extension fits, but the codec is AAC, so the extension alone does not
    // make a file ALAC.
    QTest::newRow("aac in m4a") << "aac.m4a" << true << false << false << 2 << 1 << 0;
    // "channels" is that of the first audio stream, 1 here, not a sum over both streams.
    QTest::newRow("matroska video, two audio")
        << "video.mkv" << false << false << false << 1 << 2 << 1;
    QTest::newRow("mp4 video") << "video.mp4" << false << false << false << 1 << 1 << 1;
}

void TestMediaQueries::queries()
{
    QFETCH(QString, name);
    QFETCH(bool, audioOnly);
    QFETCH(bool, alac);
    QFETCH(bool, lossless);
    QFETCH(int, channels);
    QFETCH(int, audioStreams);
    QFETCH(int, videoStreams);

    const QString path = make(name);
    QVERIFY2(!path.isEmpty(), "the test file could not be made");
    const qint64 duration = MediaDurationMs(path);
    // The files are 2 seconds long, but lossy encoders fill whole frames and add padding. One MP3
    // frame at 44.1 kHz is 1152 samples, about 26 ms, so an exact 2000 cannot be asked for.
    QVERIFY2(duration >= 1950 && duration <= 2100, qPrintable(QString::number(duration)));
    QCOMPARE(IsAudioOnlySource(path), audioOnly);
    QCOMPARE(IsAlacSource(path), alac);
    QCOMPARE(IsLosslessSource(path), lossless);
    QCOMPARE(AudioChannelCount(path, 0), channels);

    // The same questions through one open file. The path is still passed along, since the
    // extension has a say in the ALAC answer.
    MediaInfoFile file(path);
    QVERIFY(file.isOpen());
    QCOMPARE(IsAudioOnlySource(file, path), audioOnly);
    QCOMPARE(IsAlacSource(file, path), alac);
    QCOMPARE(IsLosslessSource(file, path), lossless);
    // The flag picks the kind of stream: true counts audio, false counts video.
    QCOMPARE(MediaStreamCount(file, true), audioStreams);
    QCOMPARE(MediaStreamCount(file, false), videoStreams);
    QCOMPARE(MediaDurationMs(file), duration);
}

void TestMediaQueries::streamTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("stream");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("channels");
    QTest::addColumn<QString>("bitDepth");

    QTest::newRow("pcm") << "mono.wav" << 0 << "PCM"
                         << "1 channel"
                         << "16";
    // 24 is the raw sample size given to the encoder; the s32 sample format it is carried in must
    // not show up as 32.
    QTest::newRow("flac") << "stereo é ü.flac" << 0 << "FLAC"
                          << "2 channels"
                          << "24";
    // MP3 has no fixed bit depth, so the text is "unk".
    QTest::newRow("mp3 names its layer") << "a.mp3" << 0 << "MPEG Audio Layer 3"
                                         << "2 channels"
                                         << "unk";
    QTest::newRow("alac") << "alac.m4a" << 0 << "ALAC"
                          << "1 channel"
                          << "16";
    // Stream numbers start at 0, so 1 is the second audio stream.
    QTest::newRow("second stream of a video") << "video.mkv" << 1 << "AAC"
                                              << "1 channel"
                                              << "unk";
}

void TestMediaQueries::streamTexts()
{
    QFETCH(QString, name);
    QFETCH(int, stream);
    QFETCH(QString, codec);
    QFETCH(QString, channels);
    QFETCH(QString, bitDepth);

    MediaInfoFile file(make(name));
    QVERIFY(file.isOpen());
    const AudioStreamTexts t = ReadAudioStreamTexts(file, stream);
    QCOMPARE(t.codec, codec);
    QCOMPARE(t.channels, channels);
    QCOMPARE(t.bitDepth, bitDepth);
    QCOMPARE(t.samplingRate, QStringLiteral("44.1 kHz"));
    QCOMPARE(t.language, QStringLiteral("unk"));
    QVERIFY(!FileSizeText(file).isEmpty());
    // The Matroska file is left out, so nothing is laid down here about the bit rate text of its
    // streams.
    if (name != QLatin1String("video.mkv"))
        QVERIFY(t.bitRate.endsWith(QLatin1String("kb/s")) ||
                t.bitRate.endsWith(QLatin1String("Mb/s")));

    // A stream that does not exist reads as the defaults.
    const AudioStreamTexts none = ReadAudioStreamTexts(file, 7);
    // The defaults come in two kinds: "0" for rate, channels and sampling rate, "unk" for codec
    // and language.
    QCOMPARE(none.bitRate, QStringLiteral("0"));
    QCOMPARE(none.codec, QStringLiteral("unk"));
    QCOMPARE(none.channels, QStringLiteral("0"));
    QCOMPARE(none.samplingRate, QStringLiteral("0"));
    QCOMPARE(none.language, QStringLiteral("unk"));
}

// The size text made without the library is the library's own wherever it
// gives one (the library writes "50.0 Bytes" but "100 Bytes").
void TestMediaQueries::fileSizeTextsAsTheLibraryWords()
{
    // The sizes sit on both sides of the points where the wording can change, such as 99 and 100,
    // 1023 and 1024, or 1048575 and 1048576.
    for (const qint64 bytes : {2, 9, 10, 50, 99, 100, 999, 1000, 1023, 1024, 1536, 10239, 10240,
                               102400, 1048575, 1048576, 5000000}) {
        const QString path = m_dir.filePath(QStringLiteral("size%1.bin").arg(bytes));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The size is set without writing any content, as only the length matters.
        QVERIFY(file.resize(bytes));
        file.close();
        MediaInfoFile info(path);
        QVERIFY(info.isOpen());
        const QString made = FileSizeTextFromBytes(QString::number(bytes));
        // A null text means that none is made for this size; such a size passes without a
        // comparison.
        if (!made.isNull())
            QCOMPARE(made, info.get(MediaStream::General, 0, QStringLiteral("FileSize/String")));
    }
}

void TestMediaQueries::missingAndOddFiles()
{
    const QString missing = m_dir.filePath(QStringLiteral("missing.flac"));
    QCOMPARE(MediaDurationMs(missing), qint64(0));
    QVERIFY(!IsAudioOnlySource(missing));
    QVERIFY(!IsAlacSource(missing));
    QVERIFY(IsLosslessSource(missing)); // by its extension alone
    // 2 is the answer when the channels cannot be read; the text file below gets it too.
    QCOMPARE(AudioChannelCount(missing, 0), 2);

    // An AviSynth script is never an audio-only source, whatever it holds.
    const QString avs = m_dir.filePath(QStringLiteral("script.avs"));
    // The content is a real MP3 file, so only the extension can turn the answer to false.
    QVERIFY(QFile::copy(make(QStringLiteral("a.mp3")), avs));
    QVERIFY(!IsAudioOnlySource(avs));

    // Not media at all, and a folder.
    const QString text = m_dir.filePath(QStringLiteral("notes.mp3"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not audio at all\n");
    // Closed before the queries, so that the text is on disk when they read it.
    f.close();
    QCOMPARE(MediaDurationMs(text), qint64(0));
    QCOMPARE(AudioChannelCount(text, 0), 2);
    QCOMPARE(MediaDurationMs(m_dir.path()), qint64(0));
    QVERIFY(!IsAudioOnlySource(m_dir.path()));
    MediaInfoFile folder(m_dir.path());
    QVERIFY(!folder.isOpen());

    // Empty and truncated files read as far as they go.
    const QString empty = m_dir.filePath(QStringLiteral("empty.wav"));
    // The unnamed QFile creates the file and closes it again at the end of the statement.
    QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
    QCOMPARE(MediaDurationMs(empty), qint64(0));
    const QString truncated = m_dir.filePath(QStringLiteral("cut.flac"));
    QFile whole(make(QStringLiteral("stereo é ü.flac")));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile cut(truncated);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // 300 bytes keep the start of the FLAC file and drop nearly all of its audio. The two calls
    // below have no expected values; they only have to return.
    cut.write(whole.read(300));
    cut.close();
    MediaDurationMs(truncated);
    AudioChannelCount(truncated, 0);
}

// File names are UTF-8 even when the user's locale is plain "C".
void TestMediaQueries::nonAsciiNameUnderCLocale()
{
    // The file is made before the locale changes, so only the reading runs under "C".
    const QString path = make(QStringLiteral("stereo é ü.flac"));
    // setlocale() returns a pointer to storage that the next call may overwrite, so the name is
    // copied into a string before switching.
    const std::string previous = setlocale(LC_ALL, nullptr);
    setlocale(LC_ALL, "C");
    const qint64 duration = MediaDurationMs(path);
    // The locale is put back before the check, because a failing QVERIFY2 returns at once and
    // would leave "C" in force for the slots that follow.
    setlocale(LC_ALL, previous.c_str());
    QVERIFY2(duration >= 1950 && duration <= 2100, qPrintable(QString::number(duration)));
}

void TestMediaQueries::report()
{
    MediaInfoFile file(make(QStringLiteral("a.mp3")));
    const QString report = file.inform();
    QVERIFY(report.startsWith(QLatin1String("General")));
    QVERIFY(!report.contains(QLatin1Char('\r')));
    // The report pads names with blanks before the colon, hence " +". The breaks on both sides tie
    // the match to a whole line, so "Format version" or a longer value does not fit.
    QVERIFY(report.contains(QRegularExpression(QStringLiteral("\nFormat +: MPEG Audio\n"))));
}

QTEST_GUILESS_MAIN(TestMediaQueries)
#include "tst_mediaqueries.moc"
