#include "fixtures/BatchHome.h"
#include "fixtures/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTest>

// An entry the run cannot build a job for is named on stderr with the main
// log's reason, not only in the main log.
class TestBatchLeftOut : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void streamThatCannotBeCopied();
    void skippedOutputIsNamed();
};

void TestBatchLeftOut::streamThatCannotBeCopied()
{
    BatchHome home;
    const QString speex = home.path(QStringLiteral("voice.spx"));
    QProcess make;
    make.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                          "sine=f=440:d=1:sample_rate=16000", "-c:a", "libspeex",
                                          speex});
    QVERIFY(make.waitForFinished(30000));
    if (make.exitCode() != 0)
        QSKIP("ffmpeg cannot write Speex here");
    const QString wav = home.path(QStringLiteral("tone.wav"));
    QVERIFY(TestMedia::MakeWav(wav, 1.0));
    const QString out = home.path(QStringLiteral("out"));
    home.writeSettings(QStringLiteral("[Settings]\nfolder=0\n"));

    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--method"),
                                    QStringLiteral("copy"), QStringLiteral("--out"), out, speex,
                                    wav});
    // The other file is still copied; the one left out fails the run.
    QVERIFY2(r.exitCode == 1, qPrintable(r.all()));
    const QString named = QStringLiteral("Left out: ") + speex + QStringLiteral(": the audio stream ");
    QVERIFY2(r.err.contains(named) && r.err.contains(QStringLiteral("cannot be copied")),
             qPrintable(r.all()));
    QCOMPARE(BatchHome::filesUnder(out), QStringList{out + QStringLiteral("/tone.wav")});

    // Alone, the run names it before it says nothing was made.
    const BatchResult alone = home.run({QStringLiteral("--batch"), QStringLiteral("--method"),
                                        QStringLiteral("copy"), QStringLiteral("--out"),
                                        home.path(QStringLiteral("alone")), speex});
    QCOMPARE(alone.exitCode, 1);
    QVERIFY2(alone.err.contains(named) && alone.err.contains(QStringLiteral("No commands created")),
             qPrintable(alone.all()));
}

void TestBatchLeftOut::skippedOutputIsNamed()
{
    BatchHome home;
    const QString a = home.path(QStringLiteral("a.wav"));
    const QString b = home.path(QStringLiteral("b.wav"));
    QVERIFY(TestMedia::MakeWav(a, 1.0));
    QVERIFY(TestMedia::MakeWav(b, 1.0));
    const QString out = home.path(QStringLiteral("out"));
    QDir().mkpath(out);
    QFile existing(out + QStringLiteral("/a.wav"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    // "Skip it": the user's choice leaves the existing output alone.
    home.writeSettings(QStringLiteral("[Settings]\nCodec=20\nfolder=0\nskiplist=1\n"));

    const BatchResult r = home.run({QStringLiteral("--batch"), QStringLiteral("--out"), out, a, b});
    QVERIFY2(r.exitCode == 0, qPrintable(r.all()));
    QVERIFY2(r.err.contains(QStringLiteral("Left out: ") + out +
                            QStringLiteral("/a.wav already exists, so it is skipped.")),
             qPrintable(r.all()));
    QVERIFY(QFileInfo(out + QStringLiteral("/b.wav")).isFile());
}

QTEST_GUILESS_MAIN(TestBatchLeftOut)
#include "tst_batchleftout.moc"
