/*
 * Runs a table of cases through CheckOutput and compares the verdict's state and reason with those
 * expected. The audio files are made once, before the first row, in a temporary folder that every
 * row reads from. Each row names a file, the length and sample count it should hold, and a word
 * for who wrote it, which verdicts() turns into a file identity and a time limit. An empty
 * expected reason stands for a verified output.
 */
#include "engine/OutputCheck.h"
#include "fixtures/TestMedia.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The verdict on one output: written by this run, decodes, and holds the
// source's length (exactly its samples where both sides are lossless).
// Real files made by sox and ffmpeg.
class TestOutputCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void verdicts_data();
    void verdicts();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

void TestOutputCheck::initTestCase()
{
    QVERIFY(TestMedia::MakeWav(path(QStringLiteral("ten.wav")), 10.0));
    QVERIFY(TestMedia::MakeWithFfmpeg(path(QStringLiteral("ten.flac")), 10.0));
    QVERIFY(TestMedia::MakeWithFfmpeg(path(QStringLiteral("ten.mp3")), 10.0));
    // The text carries an audio extension, so the "not audio" row can only fail on the content.
    // The file is closed, and its buffer written out, when this object leaves scope.
    QFile text(path(QStringLiteral("notes.mp3")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not audio at all\n");
}

void TestOutputCheck::verdicts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("expectedMs");
    QTest::addColumn<qint64>("decodedFrames"); // -1: no decode stage
    QTest::addColumn<QString>("writer");       // "rename", "other file", "later job", "earlier job"
    QTest::addColumn<QString>("reason");       // empty: verified

    QTest::newRow("lossless, every sample") << "ten.flac" << qint64(10000) << qint64(441000)
                                            << "rename" << QString();
    // Ten seconds at 44100 Hz are 441000 samples, so asking for 441001 must fail although the
    // length in milliseconds agrees.
    QTest::newRow("lossless, one sample short")
        << "ten.flac" << qint64(10000) << qint64(441001) << "rename"
        << "holds 441000 samples, the source 441001";
    QTest::newRow("lossy output is not counted by samples")
        << "ten.mp3" << qint64(10000) << qint64(441001) << "rename" << QString();
    QTest::newRow("0.4 s off is within half a second")
        << "ten.wav" << qint64(10400) << qint64(-1) << "rename" << QString();
    // Together with the row above this brackets the tolerance: 10400 ms against a 10000 ms file
    // passes, 10600 ms does not.
    QTest::newRow("0.6 s off is not") << "ten.wav" << qint64(10600) << qint64(-1) << "rename"
                                      << "it holds 10.0 s of audio, the source 10.6 s";
    QTest::newRow("no known length: any audio will do")
        << "ten.mp3" << qint64(-1) << qint64(-1) << "earlier job" << QString();
    QTest::newRow("the renamed file is not there")
        << "ten.wav" << qint64(10000) << qint64(-1) << "other file"
        << "the file there was not written by this run";
    QTest::newRow("older than its job") << "ten.wav" << qint64(10000) << qint64(-1) << "later job"
                                        << "the file there is older than this run";
    QTest::newRow("missing") << "gone.wav" << qint64(10000) << qint64(-1) << "rename"
                             << "it was not created";
    QTest::newRow("not audio") << "notes.mp3" << qint64(10000) << qint64(-1) << "earlier job"
                               << "it does not decode: ";
}

void TestOutputCheck::verdicts()
{
    QFETCH(QString, file);
    QFETCH(qint64, expectedMs);
    QFETCH(qint64, decodedFrames);
    QFETCH(QString, writer);
    QFETCH(QString, reason);

    OutputCheckInput input;
    input.job.finalPath = path(file);
    input.job.expectedMs = expectedMs;
    input.job.exactSamplesOf = path(QStringLiteral("ten.wav"));
    input.job.decodedFrames = decodedFrames;
    input.job.decodedRate = 44100;
    // The two job words leave this false, so those rows have no rename to go by.
    input.hasRename = writer == QLatin1String("rename") || writer == QLatin1String("other file");
    // For "other file" the identity comes from ten.mp3 while finalPath is ten.wav, so the two
    // cannot match.
    input.renamed = IdentityOf(writer == QLatin1String("other file") ? path(QStringLiteral("ten.mp3"))
                                                                     : input.job.finalPath);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Ten minutes either way keeps the time it took to make the files from affecting the result:
    // only "later job" puts the limit after they were written.
    input.notBeforeMs = writer == QLatin1String("later job") ? now + 600000 : now - 600000;

    const OutputVerdict verdict = CheckOutput(input);
    if (reason.isEmpty()) {
        QVERIFY2(verdict.state == OutputVerdict::State::Verified, qPrintable(verdict.reason));
        return;
    }
    QCOMPARE(verdict.state, OutputVerdict::State::Failed);
    // Only the start is compared, because the "not audio" row gives just the fixed beginning of
    // its message.
    QVERIFY2(verdict.reason.startsWith(reason), qPrintable(verdict.reason));
}

QTEST_GUILESS_MAIN(TestOutputCheck)
#include "tst_outputcheck.moc"
