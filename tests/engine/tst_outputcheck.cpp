#include "engine/OutputCheck.h"
#include "fixtures/TestMedia.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The verdict on one output: written by this run, decodes, and holds the
// source's length (exactly its samples where both sides are lossless); and
// the publish step's confirmation that the file a rename put somewhere is the
// one that was checked. Real files made by sox and ffmpeg.
class TestOutputCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void verdicts_data();
    void verdicts();
    void renameOutcome_data();
    void renameOutcome();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

void TestOutputCheck::initTestCase()
{
    QVERIFY(TestMedia::MakeWav(path(QStringLiteral("ten.wav")), 10.0));
    QVERIFY(TestMedia::MakeWithFfmpeg(path(QStringLiteral("ten.flac")), 10.0));
    QVERIFY(TestMedia::MakeWithFfmpeg(path(QStringLiteral("ten.mp3")), 10.0));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("elsewhere")));
    QVERIFY(QFile::copy(path(QStringLiteral("ten.mp3")), path(QStringLiteral("elsewhere/ten.mp3"))));
    QFile text(path(QStringLiteral("notes.mp3")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not audio at all\n");
}

void TestOutputCheck::verdicts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("expectedMs");
    QTest::addColumn<qint64>("decodedFrames"); // -1: no decode stage
    // "intermediate" (checked before its rename), "later job", "earlier job"
    // (written in place, before or after its job started)
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("reason");       // empty: verified

    QTest::newRow("lossless, every sample") << "ten.flac" << qint64(10000) << qint64(441000)
                                            << "intermediate" << QString();
    QTest::newRow("lossless, one sample short")
        << "ten.flac" << qint64(10000) << qint64(441001) << "intermediate"
        << "holds 441000 samples, the source 441001";
    QTest::newRow("lossy output is not counted by samples")
        << "ten.mp3" << qint64(10000) << qint64(441001) << "intermediate" << QString();
    QTest::newRow("0.4 s off is within half a second")
        << "ten.wav" << qint64(10400) << qint64(-1) << "intermediate" << QString();
    QTest::newRow("0.6 s off is not") << "ten.wav" << qint64(10600) << qint64(-1) << "intermediate"
                                      << "it holds 10.0 s of audio, the source 10.6 s";
    QTest::newRow("no known length: any audio will do")
        << "ten.mp3" << qint64(-1) << qint64(-1) << "earlier job" << QString();
    QTest::newRow("older than its job") << "ten.wav" << qint64(10000) << qint64(-1) << "later job"
                                        << "the file there is older than this run";
    QTest::newRow("missing") << "gone.wav" << qint64(10000) << qint64(-1) << "intermediate"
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

    OutputVerdict verdict;
    if (writer == QLatin1String("intermediate")) {
        JobRecord job;
        job.intermediatePath = path(file);
        job.expectedMs = expectedMs;
        job.exactSamplesOf = path(QStringLiteral("ten.wav"));
        job.decodedFrames = decodedFrames;
        job.decodedRate = 44100;
        const IntermediateCheck check = CheckIntermediate(job);
        verdict = check.verdict;
        if (verdict.state == OutputVerdict::State::Verified)
            QVERIFY(check.identity == IdentityOf(job.intermediatePath));
    } else {
        OutputCheckInput input;
        input.job.finalPath = path(file);
        input.job.expectedMs = expectedMs;
        input.job.exactSamplesOf = path(QStringLiteral("ten.wav"));
        input.job.decodedFrames = decodedFrames;
        input.job.decodedRate = 44100;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        input.notBeforeMs = writer == QLatin1String("later job") ? now + 600000 : now - 600000;
        verdict = CheckOutput(input);
    }
    if (reason.isEmpty()) {
        QVERIFY2(verdict.state == OutputVerdict::State::Verified, qPrintable(verdict.reason));
        return;
    }
    QCOMPARE(verdict.state, OutputVerdict::State::Failed);
    QVERIFY2(verdict.reason.startsWith(reason), qPrintable(verdict.reason));
}

// After the rename, the output is where the rename tool says it put it, and
// only when the file there is the one that was checked.
void TestOutputCheck::renameOutcome_data()
{
    QTest::addColumn<QStringList>("toolLines"); // %I the intermediate, %D the folder
    QTest::addColumn<QString>("checked");       // the file the gate verified
    QTest::addColumn<QString>("path");          // the output's path; empty: none
    QTest::addColumn<QString>("reason");        // empty: verified

    QTest::newRow("a tool that says nothing moved it to its final path")
        << QStringList() << "ten.mp3" << "ten.mp3" << "";
    QTest::newRow("renamed to the planned name")
        << QStringList{"Renamed %I to %D/ten.mp3"} << "ten.mp3" << "ten.mp3" << "";
    QTest::newRow("renamed to another index: the check follows it")
        << QStringList{"Renamed %I.wvc to %D/x.wvc", "Renamed %I to %D/ten.wav"} << "ten.wav"
        << "ten.wav" << "";
    QTest::newRow("already in place") << QStringList{"Already in place: %D/ten.flac"}
                                      << "ten.flac" << "ten.flac" << "";
    QTest::newRow("a name the console rules changed: found in its folder by its inode")
        << QStringList{"Renamed %I to %D/ten        .wav"} << "ten.wav" << "ten.wav" << "";
    // The checked file is gone from the folder (replaced by another run).
    QTest::newRow("another run's file at the name is never vouched for")
        << QStringList{"Renamed %I to %D/ten.mp3"} << "elsewhere/ten.mp3" << ""
        << "the file at %D/ten.mp3 is not the one this run checked";
    QTest::newRow("moved where nothing is")
        << QStringList{"Renamed %I to %D/gone.mp3"} << "elsewhere/ten.mp3" << ""
        << "it is not at %D/gone.mp3, where its rename put it";
    QTest::newRow("skipped at rename time keeps the file that turned up")
        << QStringList{"%D/ten.mp3 already exists, so it is skipped."} << "ten.wav" << ""
        << "skipped: %D/ten.mp3 turned up during the run and was kept";
}

void TestOutputCheck::renameOutcome()
{
    QFETCH(QStringList, toolLines);
    QFETCH(QString, checked);
    QFETCH(QString, path);
    QFETCH(QString, reason);
    const QString folder = m_dir.path();
    JobRecord job;
    job.intermediatePath = folder + QStringLiteral("/{5D3F1A52-0000-4000-8000-00000000000A}.mp3");
    job.finalPath = this->path(QStringLiteral("ten.mp3"));
    for (QString &line : toolLines)
        line.replace(QStringLiteral("%I"), job.intermediatePath).replace(QStringLiteral("%D"), folder);
    reason.replace(QStringLiteral("%D"), folder);

    const PublishedOutput published =
        ConfirmPublished(job, IdentityOf(this->path(checked)), ReadRenameOutcome(toolLines, job));
    QCOMPARE(published.path, path.isEmpty() ? QString() : this->path(path));
    if (reason.isEmpty()) {
        QVERIFY2(published.verdict.state == OutputVerdict::State::Verified,
                 qPrintable(published.verdict.reason));
        return;
    }
    QCOMPARE(published.verdict.state, OutputVerdict::State::Failed);
    QCOMPARE(published.verdict.reason, reason);
}

QTEST_GUILESS_MAIN(TestOutputCheck)
#include "tst_outputcheck.moc"
