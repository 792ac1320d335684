#include "common/Debug.h"
#include "engine/ProgressListModel.h"
#include "fixtures/EngineRig.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace EngineFakes;

// How a job ends when one of its stages fails, stalls or cannot start, and
// what the run then says of its output: fake tools (shell scripts) for the
// stages, a real WAV as what the "encoder" writes.
class TestJobFailures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void failedStageEndsItsJob_data();
    void failedStageEndsItsJob();
    void slowWriterIsNotStalled();
};

void TestJobFailures::initTestCase()
{
    SetApplicationTitle(QStringLiteral("SonicMill"));
}

void TestJobFailures::failedStageEndsItsJob_data()
{
    QTest::addColumn<QString>("encodeBody"); // writes the intermediate ($1) from the WAV ($2)
    QTest::addColumn<QString>("tagBody");
    QTest::addColumn<qint64>("stallMs");
    QTest::addColumn<QString>("ran");     // the later stages that ran
    QTest::addColumn<QString>("verdict"); // empty: verified

    const QString copy = QStringLiteral("cp \"$2\" \"$1\"\n");
    QTest::newRow("every stage works") << copy << QStringLiteral("exit 0") << qint64(0)
                                       << "tag rename " << QString();
    QTest::newRow("encoder fails after writing")
        << copy + QStringLiteral("echo 'disk full' >&2\nexit 2") << QStringLiteral("exit 0")
        << qint64(0) << "" << QStringLiteral("Encoding failed: [encode.sh] Exit code: 2");
    QTest::newRow("encoder dies from a signal")
        << copy + QStringLiteral("kill -KILL $$") << QStringLiteral("exit 0") << qint64(0) << ""
        << QStringLiteral("Encoding failed: [encode.sh] Ended by signal 9");
    QTest::newRow("encoder stalls")
        << QStringLiteral("exec sleep 600") << QStringLiteral("exit 0") << qint64(300) << ""
        << QStringLiteral("Encoding failed: [encode.sh] Stalled: no output and no progress for 0.3 s; stopped");
    // The check comes before the rename: a short output is never renamed.
    QTest::newRow("encoder writes too little")
        << QStringLiteral("head -c 44100 \"$2\" > \"$1\"") << QStringLiteral("exit 0") << qint64(0)
        << "tag " << QStringLiteral("it holds 0.2 s of audio, the source 3.0 s");
    QTest::newRow("encoder writes no file")
        << QStringLiteral("exit 0") << QStringLiteral("exit 0") << qint64(0) << "tag "
        << QStringLiteral("it was not created");
    QTest::newRow("tag stage fails after a good encode")
        << copy << QStringLiteral("echo 'bad frame'; exit 3") << qint64(0) << "tag "
        << QStringLiteral("converted, but its tags could not be written: [tag.sh] Exit code: 3");
}

// Encode, tag and rename stages; a failed encode skips the tag and rename
// stages (they count as steps but never run), removes the half-written
// intermediate and the temporary WAV, and fails the output. An output that
// fails its check, or whose tags could not be written, is not renamed: the
// file already at its final name stays as it was.
void TestJobFailures::failedStageEndsItsJob()
{
    QFETCH(QString, encodeBody);
    QFETCH(QString, tagBody);
    QFETCH(qint64, stallMs);
    QFETCH(QString, ran);
    QFETCH(QString, verdict);

    EngineRig rig;
    QDir().mkpath(rig.path(QStringLiteral("out")));
    QDir().mkpath(rig.path(QStringLiteral("work")));
    const QString wav = rig.path(QStringLiteral("work/decoded.wav"));
    QVERIFY(TestMedia::MakeWav(wav, 3.0));
    const qint64 wavSize = QFileInfo(wav).size();
    const QString intermediate = rig.path(QStringLiteral("out/{GUID}.wav"));
    const QString output = rig.path(QStringLiteral("out/song.wav"));
    const QString encode = rig.script(QStringLiteral("encode.sh"), encodeBody);
    const QString ranFile = rig.path(QStringLiteral("ran"));
    const QString tag = rig.script(QStringLiteral("tag.sh"), QStringLiteral("printf 'tag ' >> \"") +
                                                                 ranFile + QStringLiteral("\"\n") + tagBody);
    const QString rename = rig.script(QStringLiteral("rename.sh"),
                                      QStringLiteral("printf 'rename ' >> \"") + ranFile +
                                          QStringLiteral("\"\nmv \"$1\" \"$2\""));
    // A file of the user's where the output goes ("Overwrite it").
    {
        QFile old(output);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the user's file");
    }

    FakeJob job;
    EncoderStage encodeStage = Stage(encode, ArgumentString({intermediate, wav}));
    encodeStage.tempFiles = wav + QLatin1Char('|');
    job.stages = {encodeStage,
                  Stage(tag, ArgumentString({intermediate}), QStringLiteral("Writing Tags"),
                        QStringLiteral("entry"), etLabelwright),
                  Stage(rename, ArgumentString({intermediate, output}), QStringLiteral("Renaming"),
                        QStringLiteral("entry"), etRenameTool)};
    job.expectedOutput = output;
    job.intermediate = intermediate;
    job.expectedMs = 3000;
    job.duration = 3;
    rig.builder.jobs = {job};

    RunSettings settings = rig.settings(1);
    settings.stallTimeoutMs = stallMs;
    QVERIFY(rig.scheduler.Start(settings, rig.builder));
    QVERIFY(rig.waitIdle());

    QCOMPARE(rig.scheduler.position(), 0); // the run completed: every step counted
    QFile ranStages(ranFile);
    QCOMPARE(ranStages.open(QIODevice::ReadOnly) ? QString::fromUtf8(ranStages.readAll()) : QString(),
             ran);
    QVERIFY(!QFileInfo::exists(intermediate));
    QFile atOutput(output);
    QVERIFY(atOutput.open(QIODevice::ReadOnly));
    QVERIFY(!QFileInfo::exists(wav));
    const JobRecord &record = rig.scheduler.runData().jobs.at(0);
    if (verdict.isEmpty()) {
        QCOMPARE(record.verdict.state, OutputVerdict::State::Verified);
        QCOMPARE(atOutput.size(), wavSize);
        QVERIFY(rig.log.main.contains(QStringLiteral("SonicMill could locate all the output files")));
        return;
    }
    QCOMPARE(record.verdict.state, OutputVerdict::State::Failed);
    QCOMPARE(record.verdict.reason, verdict);
    QCOMPARE(atOutput.readAll(), QByteArray("the user's file"));
    QVERIFY(rig.log.main.filter(QStringLiteral("could locate all the output files")).isEmpty());
    QVERIFY2(!rig.log.main.filter(verdict).isEmpty(), qPrintable(rig.log.main.join('\n')));
    QCOMPARE(rig.prompt.calls.size(), 1);
    QVERIFY2(rig.prompt.calls.first().contains(QStringLiteral("song.wav")),
             qPrintable(rig.prompt.calls.first()));
}

// A tool that prints nothing but keeps writing its output is working.
void TestJobFailures::slowWriterIsNotStalled()
{
    EngineRig rig;
    QDir().mkpath(rig.path(QStringLiteral("out")));
    const QString output = rig.path(QStringLiteral("out/{GUID}.wav"));
    const QString slow = rig.script(
        QStringLiteral("slow.sh"),
        QStringLiteral("for i in 1 2 3 4 5 6 7 8 9 10; do printf x >> \"$1\"; sleep 0.1; done"));
    FakeJob job = EngineRig::job(slow, {output}, output);
    job.intermediate = output;
    rig.builder.jobs = {job};
    RunSettings settings = rig.settings(1);
    settings.stallTimeoutMs = 400;
    QVERIFY(rig.scheduler.Start(settings, rig.builder));
    QVERIFY(rig.waitIdle());
    QCOMPARE(rig.scheduler.progressList()->status(0), QStringLiteral("Done encoding"));
    QCOMPARE(QFileInfo(output).size(), 10);
}

QTEST_MAIN(TestJobFailures)
#include "tst_jobfailures.moc"
