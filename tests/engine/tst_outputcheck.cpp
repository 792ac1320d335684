/*
 * Makes a folder of small audio files with real tools, then asks the engine for its verdict on
 * each and compares state, reason and path with table rows. The files are made once, up front, and
 * the tests share them, so a changed fixture can shift the figures of several tables. Four
 * table-driven tests follow the engine's own order: a check of an output before or after its
 * rename, confirmation of where the rename put it, comparison of samples with a reference, and
 * measurement of the source's length. In the first three an empty reason in a row means the output
 * must be verified; otherwise it must fail for that reason.
 */
#include "engine/OutputCheck.h"
#include "fixtures/LyingHeaders.h"
#include "fixtures/TestMedia.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The verdict on one output: written by this run, decodes, and holds the
// source's length (exactly its samples where the output is lossless), that
// length measured from the source's packets; and the publish step's
// confirmation that the file a rename put somewhere is the one that was
// checked. Real files made by sox, ffmpeg, flac, wavpack, opusenc and oggenc.
class TestOutputCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this slot before the tests and skips them when it fails, so a missing tool
    // shows up as one failure here and not as many odd verdicts later.
    void initTestCase();
    // Qt Test pairs each slot with the one of the same name ending in _data and runs it once per
    // row; renaming one of a pair alone loses the rows.
    void verdicts_data();
    void verdicts();
    void renameOutcome_data();
    void renameOutcome();
    void samples_data();
    void samples();
    void sourceLength_data();
    void sourceLength();

private:
    bool make(const QString &program, const QStringList &args);
    // Holds the fixtures for the whole run and is deleted with its contents when the test object
    // goes.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

// The order of steps matters, since later commands read files that earlier ones wrote. QVERIFY
// returns at the first failure, so nothing is built on a file that was not made.
void TestOutputCheck::initTestCase()
{
    // Ten seconds at 44100 Hz are 441000 samples, the count the rows of verdicts_data() use. The
    // file is also the reference that verdicts() names for each row.
    QVERIFY(TestMedia::MakeWav(path(QStringLiteral("ten.wav")), 10.0));
    // The FLAC holds the WAV's samples: the check compares them.
    QVERIFY(make(QStringLiteral("flac"), {"-s", "-f", "-o", path("ten.flac"), path("ten.wav")}));
    QVERIFY(TestMedia::MakeWithFfmpeg(path(QStringLiteral("ten.mp3")), 10.0));
    // As long as the other ten-second files but at 48000 Hz, so a comparison of lengths alone
    // would pass it.
    QVERIFY(make(QStringLiteral("sox"), {"-n", "-r", "48000", "-c", "2", "-b", "16",
                                         path("ten48.flac"), "synth", "10", "sine", "440"}));
    QVERIFY(make(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", "-b", "32",
                                         path("ten32.wav"), "synth", "10", "sine", "440"}));
    QVERIFY(make(QStringLiteral("flac"), {"-s", "-f", "-o", path("ten32.flac"), path("ten32.wav")}));
    QVERIFY(QFile::copy(path(QStringLiteral("ten32.flac")), path(QStringLiteral("cut32.flac"))));
    // Half the bytes are gone while the start of the file, with its headers, stays whole; only
    // decoding it through can show the damage.
    QVERIFY(QFile::resize(path(QStringLiteral("cut32.flac")),
                          QFileInfo(path(QStringLiteral("ten32.flac"))).size() / 2));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("elsewhere")));
    // The same bytes as ten.mp3 in a different file. renameOutcome() uses it to show that equal
    // content is not enough: the identity has to match too.
    QVERIFY(QFile::copy(path(QStringLiteral("ten.mp3")), path(QStringLiteral("elsewhere/ten.mp3"))));
    // An audio extension over plain text. It is flushed and closed when the variable goes out of
    // scope at the end of this function, before a test reads it.
    QFile text(path(QStringLiteral("notes.mp3")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not audio at all\n");

    // One audio in every lossless form, and the same audio with one sample
    // changed or one sample shorter.
    for (const QString bits : {QStringLiteral("16"), QStringLiteral("24")}) {
        const QString wav = path(bits + QStringLiteral(".wav"));
        // Two seconds at 44100 Hz give 88200 samples per channel, the figure samples_data()
        // expects in its message about a short file.
        QVERIFY(make(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", "-b", bits, wav,
                                             "synth", "2", "sine", "440", "vol", "0.5"}));
        QVERIFY(make(QStringLiteral("flac"), {"-s", "-f", "-o", path(bits + ".flac"), wav}));
        QVERIFY(make(QStringLiteral("wavpack"), {"-q", "-y", wav, "-o", path(bits + ".wv")}));
        QVERIFY(make(QStringLiteral("sox"), {wav, path(bits + ".aiff")}));
        QVERIFY(make(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", wav, "-c:a", "alac",
                                                path(bits + ".m4a")}));
        // The codec name is put together from the depth: pcm_s16le or pcm_s24le. Naming it keeps
        // the 24-bit copy at 24 bits, as ffmpeg's WAV default is 16.
        QVERIFY(make(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", wav, "-c:a",
                                                "pcm_s" + bits + "le", path(bits + "-again.wav")}));
    }
    // The same audio in a wider sample format, so the check has to compare values and not raw
    // bytes.
    QVERIFY(make(QStringLiteral("sox"), {path("16.wav"), "-b", "24", path("16-widened.flac")}));
    // ffmpeg's AIFF writer keeps 16 bits of any source.
    QVERIFY(make(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", path("24.wav"), "-f", "aiff",
                                            path("24-as-16.aiff")}));
    // The s suffix makes sox count samples: 88199 of the 88200 are kept. That is about 0.02 ms
    // less, far inside the half second a length may be off, so only a sample count can catch it.
    QVERIFY(make(QStringLiteral("sox"), {path("16.wav"), path("16-short.wav"), "trim", "0s",
                                         "88199s"}));
    QVERIFY(make(QStringLiteral("flac"), {"-s", "-f", "-o", path("16-short.flac"),
                                          path("16-short.wav")}));
    QVERIFY(make(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", path("16.wav"), "-c:a",
                                            "libmp3lame", path("16.mp3")}));
    QVERIFY(QFile::copy(path("16.wav"), path("16-changed.wav")));
    QFile changed(path("16-changed.wav"));
    QVERIFY(changed.open(QIODevice::ReadWrite));
    // 44 bytes of WAV header, then 4 bytes per frame (two channels of 16 bits): offset 4044. With
    // a header of another size this would hit a different sample.
    QVERIFY(changed.seek(44 + 4 * 1000)); // the left sample of frame 1000
    char sample[2];
    QCOMPARE(changed.read(sample, 2), qint64(2));
    // Flips the lowest bit of the low byte, as WAV is little-endian: the sample moves by one step,
    // while the length and header stay as they were.
    sample[0] = char(sample[0] ^ 1);
    // The read moved the position on by two bytes; without this second seek the write would land
    // on the right channel's sample.
    QVERIFY(changed.seek(44 + 4 * 1000));
    QCOMPARE(changed.write(sample, 2), qint64(2));
    // Closing flushes the change to disk. The encoders below are separate processes and could
    // otherwise read the unchanged sample.
    changed.close();
    QVERIFY(make(QStringLiteral("flac"), {"-s", "-f", "-o", path("16-changed.flac"),
                                          path("16-changed.wav")}));
    QVERIFY(make(QStringLiteral("wavpack"), {"-q", "-y", path("16-changed.wav"), "-o",
                                             path("16-changed.wv")}));

    // Sources whose headers claim another length than their packets hold.
    QVERIFY(make(QStringLiteral("sox"), {"-n", "-r", "48000", "-c", "2", "-b", "16",
                                         path("opus-in.wav"), "synth", "11.35", "sine", "440",
                                         "vol", "0.5"}));
    QVERIFY(make(QStringLiteral("opusenc"), {"--quiet", path("opus-in.wav"), path("good.opus")}));
    // Opus granule positions count at 48000 Hz, so 65760 is 1.37 s: the header figure goes from
    // 11357 ms to 12727 ms in sourceLength_data().
    QVERIFY(LyingHeaders::ShiftOggGranules(path("good.opus"), path("long-end.opus"), 65760, true));
    QVERIFY(make(QStringLiteral("oggenc"), {"-Q", path("ten.wav"), "-o", path("good.ogg")}));
    // Vorbis granules count at the stream's own rate, so this shifts by 97390 s; with the 10 s of
    // audio the header figure is 97400000 ms. The cast is needed: the product, 4294899000, does
    // not fit a 32-bit int.
    QVERIFY(LyingHeaders::ShiftOggGranules(path("good.ogg"), path("mid-stream.ogg"),
                                           qint64(97390) * 44100, false));
    QVERIFY(make(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", path("ten.wav"), "-c:a",
                                            "wmav2", path("good.wma")}));
    // Claims 1900 ms for ten seconds of audio, a header that is too short where the Ogg ones are
    // too long.
    QVERIFY(LyingHeaders::SetAsfDuration(path("good.wma"), path("short.wma"), 1900));
}

// Success is exit code 0 alone. On failure the command line goes to the test output, since the
// caller's QVERIFY would name only the expression.
bool TestOutputCheck::make(const QString &program, const QStringList &args)
{
    const TestMedia::ToolResult result = TestMedia::Run(program, args);
    if (result.exitCode != 0)
        qWarning().noquote() << program << args.join(' ') << "failed";
    return result.exitCode == 0;
}

void TestOutputCheck::verdicts_data()
{
    QTest::addColumn<QString>("file");
    // -1 stands for a length that is not known.
    QTest::addColumn<qint64>("expectedMs");
    QTest::addColumn<qint64>("decodedFrames"); // -1: no decode stage
    // "intermediate" (checked before its rename), "later job", "earlier job"
    // (written in place, before or after its job started)
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("reason");       // empty: verified

    QTest::newRow("lossless, every sample") << "ten.flac" << qint64(10000) << qint64(441000)
                                            << "intermediate" << QString();
    // The file is the same as in the row above; only the count claimed for the source is one
    // higher. Both lengths round to 10000 ms, so the count alone decides.
    QTest::newRow("lossless, one sample short")
        << "ten.flac" << qint64(10000) << qint64(441001) << "intermediate"
        << "holds 441000 samples, the source 441001";
    // FFmpeg reads no packets of a 32-bit FLAC: flac's own test measures it.
    QTest::newRow("32-bit FLAC, every sample") << "ten32.flac" << qint64(10000) << qint64(441000)
                                               << "intermediate" << QString();
    QTest::newRow("32-bit FLAC, one sample short")
        << "ten32.flac" << qint64(10000) << qint64(441001) << "intermediate"
        << "holds 441000 samples, the source 441001";
    // The reason stops after the colon because what follows is the decoder's own wording;
    // verdicts() compares only the start.
    QTest::newRow("32-bit FLAC cut short") << "cut32.flac" << qint64(10000) << qint64(441000)
                                           << "intermediate" << "it does not decode: ";
    // The duration agrees, so the rate has to be compared as well: 480000 samples at 48000 Hz last
    // as long as 441000 at 44100 Hz.
    QTest::newRow("lossless at another rate")
        << "ten48.flac" << qint64(10000) << qint64(441000) << "intermediate"
        << "holds audio at 48000 Hz, the source 44100 Hz";
    // The claimed count is off by one on purpose and must not matter, since an MP3 is held to its
    // length.
    QTest::newRow("lossy output is not counted by samples")
        << "ten.mp3" << qint64(10000) << qint64(441001) << "intermediate" << QString();
    // The file holds 10000 ms against 10400 expected: 400 ms is inside the 500 allowed, while the
    // 600 ms of the next row is not.
    QTest::newRow("0.4 s off is within half a second")
        << "ten.wav" << qint64(10400) << qint64(-1) << "intermediate" << QString();
    QTest::newRow("0.6 s off is not") << "ten.wav" << qint64(10600) << qint64(-1) << "intermediate"
                                      << "it holds 10.0 s of audio, the source 10.6 s";
    QTest::newRow("no known length: any audio will do")
        << "ten.mp3" << qint64(-1) << qint64(-1) << "earlier job" << QString();
    // The file decodes and has the right length; its time of writing alone makes it fail.
    QTest::newRow("older than its job") << "ten.wav" << qint64(10000) << qint64(-1) << "later job"
                                        << "the file there is older than this run";
    QTest::newRow("missing") << "gone.wav" << qint64(10000) << qint64(-1) << "intermediate"
                             << "it was not created";
    QTest::newRow("not audio") << "notes.mp3" << qint64(10000) << qint64(-1) << "earlier job"
                               << "it does not decode: ";
}

// Feeds one row to either entry point: CheckIntermediate() for a file not yet renamed, which also
// returns the file's identity, or CheckOutput() for one written straight to its final path.
void TestOutputCheck::verdicts()
{
    QFETCH(QString, file);
    QFETCH(qint64, expectedMs);
    QFETCH(qint64, decodedFrames);
    QFETCH(QString, writer);
    QFETCH(QString, reason);

    OutputVerdict verdict;
    if (writer == QLatin1String("intermediate")) {
        OutputCheckInput input;
        input.job.intermediatePath = path(file);
        input.job.expectedMs = expectedMs;
        input.job.exactSamplesOf = path(QStringLiteral("ten.wav"));
        input.job.decodedFrames = decodedFrames;
        input.job.decodedRate = 44100;
        const IntermediateCheck check = CheckIntermediate(input);
        verdict = check.verdict;
        // The identity is what ConfirmPublished() later compares with the renamed file, so it must
        // be that of the very file checked. Rows that fail, such as the missing file, are not held
        // to one.
        if (verdict.state == OutputVerdict::State::Verified)
            QVERIFY(check.identity == IdentityOf(input.job.intermediatePath));
    } else {
        OutputCheckInput input;
        input.job.finalPath = path(file);
        input.job.expectedMs = expectedMs;
        input.job.exactSamplesOf = path(QStringLiteral("ten.wav"));
        input.job.decodedFrames = decodedFrames;
        input.job.decodedRate = 44100;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The fixtures were written moments ago. Ten minutes (600000 ms) ahead makes them older
        // than the job, ten minutes back makes them newer, with room for slow runs and coarse file
        // times.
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

    // With no line to go by, the path falls back to the job's finalPath, which renameOutcome()
    // sets to ten.mp3.
    QTest::newRow("a tool that says nothing moved it to its final path")
        << QStringList() << "ten.mp3" << "ten.mp3" << "";
    QTest::newRow("renamed to the planned name")
        << QStringList{"Renamed %I to %D/ten.mp3"} << "ten.mp3" << "ten.mp3" << "";
    // Two files were moved. The line for the .wvc companion comes first and must not be taken for
    // the output; the path follows the line naming the intermediate itself, to ten.wav and not the
    // planned ten.mp3.
    QTest::newRow("renamed to another index: the check follows it")
        << QStringList{"Renamed %I.wvc to %D/x.wvc", "Renamed %I to %D/ten.wav"} << "ten.wav"
        << "ten.wav" << "";
    QTest::newRow("already in place") << QStringList{"Already in place: %D/ten.flac"}
                                      << "ten.flac" << "ten.flac" << "";
    // No file has the reported name with its run of spaces. The checked file's identity leads to
    // ten.wav in the same folder, and that real name is the path expected back.
    QTest::newRow("a name the console rules changed: found in its folder by its inode")
        << QStringList{"Renamed %I to %D/ten        .wav"} << "ten.wav" << "ten.wav" << "";
    // The checked file is gone from the folder (replaced by another run).
    QTest::newRow("another run's file at the name is never vouched for")
        << QStringList{"Renamed %I to %D/ten.mp3"} << "elsewhere/ten.mp3" << ""
        << "the file at %D/ten.mp3 is not the one this run checked";
    // Neither the reported name nor the checked identity is found in the folder, as the checked
    // file lies in a subfolder, so the failure names the place the tool gave.
    QTest::newRow("moved where nothing is")
        << QStringList{"Renamed %I to %D/gone.mp3"} << "elsewhere/ten.mp3" << ""
        << "it is not at %D/gone.mp3, where its rename put it";
    // The checked file still exists as ten.wav, yet a skipped rename published nothing: the row
    // expects a failure and an empty path.
    QTest::newRow("skipped at rename time keeps the file that turned up")
        << QStringList{"%D/ten.mp3 already exists, so it is skipped."} << "ten.wav" << ""
        << "skipped: %D/ten.mp3 turned up during the run and was kept";
}

// Nothing is renamed here. The tool's lines are made up and the files already lie where a rename
// would have left them, so only the reading of the lines and the comparison of identities are
// tested.
void TestOutputCheck::renameOutcome()
{
    QFETCH(QStringList, toolLines);
    QFETCH(QString, checked);
    // This local hides the member function path(), hence the this->path() calls below.
    QFETCH(QString, path);
    QFETCH(QString, reason);
    const QString folder = m_dir.path();
    JobRecord job;
    // No file of this name is created, just as none is left after a real rename; it serves only to
    // match the tool's lines.
    job.intermediatePath = folder + QStringLiteral("/{5D3F1A52-0000-4000-8000-00000000000A}.mp3");
    job.finalPath = this->path(QStringLiteral("ten.mp3"));
    for (QString &line : toolLines)
        line.replace(QStringLiteral("%I"), job.intermediatePath).replace(QStringLiteral("%D"), folder);
    reason.replace(QStringLiteral("%D"), folder);

    const PublishedOutput published =
        ConfirmPublished(job, IdentityOf(this->path(checked)), ReadRenameOutcome(toolLines, job));
    // An empty name has to stay empty: passed through this->path() it would become the folder's
    // own path.
    QCOMPARE(published.path, path.isEmpty() ? QString() : this->path(path));
    if (reason.isEmpty()) {
        QVERIFY2(published.verdict.state == OutputVerdict::State::Verified,
                 qPrintable(published.verdict.reason));
        return;
    }
    QCOMPARE(published.verdict.state, OutputVerdict::State::Failed);
    QCOMPARE(published.verdict.reason, reason);
}

// A lossless output holds exactly the samples of its reference (the source,
// or the decoded WAV its encoder read): FLAC, WavPack, AIFF, ALAC and WAV of
// one audio agree with it at 16 and 24 bits; one changed sample or one
// sample less does not. A lossy output is held to its length only.
void TestOutputCheck::samples_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("deleted"); // the reference's name is gone, its file held open
    QTest::addColumn<QString>("reason"); // empty: verified

    // Two depths times five forms give ten rows, each pairing an output with the WAV of its own
    // depth that it was made from.
    for (const QString bits : {QStringLiteral("16"), QStringLiteral("24")}) {
        const QString wav = bits + QStringLiteral(".wav");
        for (const QString form : {".flac", ".wv", ".aiff", ".m4a", "-again.wav"}) {
            QTest::addRow("%s bits, %s", qPrintable(bits), qPrintable(form))
                << bits + form << wav << false << QString();
        }
    }
    QTest::newRow("16 bits widened to 24") << "16-widened.flac" << "16.wav" << false << QString();
    // Verified although the low 8 bits are lost: the writer cannot keep them. The loss is reported
    // in the verdict's note, which samples() checks.
    QTest::newRow("24 bits kept as 16 by the writer")
        << "24-as-16.aiff" << "24.wav" << false << QString();
    QTest::newRow("FLAC, one sample changed")
        << "16-changed.flac" << "16.wav" << false << "its samples differ from the source's";
    QTest::newRow("WavPack, one sample changed")
        << "16-changed.wv" << "16.wav" << false << "its samples differ from the source's";
    // Roles swapped: the output is intact and the reference differs. The reference is a FLAC here,
    // so it too has to be decoded before the comparison.
    QTest::newRow("the source is the changed one")
        << "16.flac" << "16-changed.flac" << false << "its samples differ from the source's";
    QTest::newRow("FLAC, one sample short")
        << "16-short.flac" << "16.wav" << false << "holds 88199 samples, the source 88200";
    // 16-held.wav is not among the prepared fixtures; samples() makes it for this row and the next
    // and deletes it again.
    QTest::newRow("deleted WAV held open, same samples")
        << "16.flac" << "16-held.wav" << true << QString();
    QTest::newRow("deleted WAV held open, one sample changed")
        << "16-changed.flac" << "16-held.wav" << true << "its samples differ from the source's";
    // The reference differs from the MP3's source by one sample, which must not matter to a lossy
    // output.
    QTest::newRow("lossy output: its length only") << "16.mp3" << "16-changed.wav" << false
                                                   << QString();
}

void TestOutputCheck::samples()
{
    QFETCH(QString, file);
    QFETCH(QString, reference);
    QFETCH(bool, deleted);
    QFETCH(QString, reason);

    OutputCheckInput input;
    input.job.finalPath = path(file);
    // The nominal length of these fixtures, 88200 / 44100 s. The file that is one sample short
    // also passes as 2000 ms, so its failure comes from the samples.
    input.job.expectedMs = 2000;
    input.job.exactSamplesOf = path(reference);
    input.notBeforeMs = QDateTime::currentMSecsSinceEpoch() - 600000;
    if (deleted) {
        // QFile::copy does not overwrite, so a leftover would make the next line fail. Normally
        // there is none, hence the unchecked result.
        QFile::remove(path(reference));
        QVERIFY(QFile::copy(path(QStringLiteral("16.wav")), path(reference)));
        // The file must be held before its name is removed: on POSIX systems the data of a deleted
        // file lives on only while something has it open. exactSamplesOf still gives the old path,
        // where nothing can be opened any more.
        input.exactSamplesFile = std::make_shared<const HeldFile>(path(reference));
        QVERIFY(QFile::remove(path(reference)));
    }
    const OutputVerdict verdict = CheckOutput(input);
    // Bits the writer dropped are said in the main log.
    QCOMPARE(verdict.note.contains(QStringLiteral("its encoder keeps 16 bits of the 24")),
             file.contains(QStringLiteral("as-16")));
    if (reason.isEmpty()) {
        QVERIFY2(verdict.state == OutputVerdict::State::Verified, qPrintable(verdict.reason));
        return;
    }
    QCOMPARE(verdict.state, OutputVerdict::State::Failed);
    QCOMPARE(verdict.reason, reason);
}

// The source's length comes from its packets (the part a cue track or a
// trim takes), whatever its header claims; where the two disagree, the note
// for the main log names both figures.
void TestOutputCheck::sourceLength_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("startMs");
    // -1 means up to the end of the source.
    QTest::addColumn<qint64>("endMs");
    QTest::addColumn<qint64>("headerMs"); // what libmediainfo reads there
    QTest::addColumn<qint64>("heldMs");
    QTest::addColumn<bool>("note"); // the main log is told of a disagreement

    QTest::newRow("Opus whose last page claims 1.37 s more")
        << "long-end.opus" << qint64(0) << qint64(-1) << qint64(12727) << qint64(11350) << true;
    // Header and packets differ by 7 ms here, which is too little to be worth a note.
    QTest::newRow("the same Opus, healthy")
        << "good.opus" << qint64(0) << qint64(-1) << qint64(11357) << qint64(11350) << false;
    QTest::newRow("Ogg Vorbis recorded from mid-stream")
        << "mid-stream.ogg" << qint64(0) << qint64(-1) << qint64(97400000) << qint64(10000) << true;
    QTest::newRow("WMA whose header claims 1.9 s")
        << "short.wma" << qint64(0) << qint64(-1) << qint64(1900) << qint64(10000) << true;
    // The packets end at 11350 ms, so a part from 10000 ms holds 1350 ms, not the 12727 - 10000 =
    // 2727 ms the header promises.
    QTest::newRow("a part ending past the audio's end")
        << "long-end.opus" << qint64(10000) << qint64(12727) << qint64(2727) << qint64(1350) << true;
    QTest::newRow("a part inside")
        << "16.flac" << qint64(500) << qint64(1500) << qint64(1000) << qint64(1000) << false;
}

// Measures the source, then applies the result to the job: expectedMs starts as the header's
// figure and must end as the measured one, with the job marked as measured.
void TestOutputCheck::sourceLength()
{
    QFETCH(QString, file);
    QFETCH(qint64, startMs);
    QFETCH(qint64, endMs);
    QFETCH(qint64, headerMs);
    QFETCH(qint64, heldMs);
    QFETCH(bool, note);

    JobRecord job;
    job.source = path(file);
    job.sourceStartMs = startMs;
    job.sourceEndMs = endMs;
    job.expectedMs = headerMs;
    job.lengthFromSource = true;
    const SourceLength length = MeasureSourceLength(job);
    // A negative length means the measuring failed, with the cause in error; it is ruled out
    // before the figure is used.
    QVERIFY2(length.ms >= 0, qPrintable(length.error));
    // Packets hold whole codec frames, so a measured length can be slightly off the nominal one.
    // 60 ms allows for that and stays far below the smallest gap that must be noted, 12727 - 11350
    // = 1377 ms.
    QVERIFY2(qAbs(length.ms - heldMs) <= 60, qPrintable(QString::number(length.ms)));
    const QString line = ApplySourceLength(job, length);
    QCOMPARE(job.expectedMs, length.ms);
    QVERIFY(job.sourceMeasured);
    if (!note) {
        QVERIFY2(line.isEmpty(), qPrintable(line));
        return;
    }
    // Two decimals, so 12727 ms reads "12.73 s". The explicit return type forces a real QString;
    // where Qt's string builder is enabled, + would otherwise return an expression that refers to
    // temporaries already destroyed.
    const auto figure = [](qint64 ms) -> QString { return QString::number(ms / 1000.0, 'f', 2) + " s"; };
    // The header figure comes from the row because the job's expectedMs has been overwritten by
    // now. The packet figure is the measured one, not heldMs, since a few milliseconds could
    // change the printed decimals.
    QVERIFY2(line.startsWith(job.source + QStringLiteral(": ")) &&
                 line.contains(QStringLiteral("header gives a length of ") + figure(headerMs)) &&
                 line.contains(QStringLiteral("audio packets hold ") + figure(length.ms)),
             qPrintable(line));
}

// Runs on a QCoreApplication, so no display is needed. The moc include that follows is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestOutputCheck)
#include "tst_outputcheck.moc"
