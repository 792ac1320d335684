#include "engine/ConsoleReader.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

// Handed lines in a printable form: "[n]" for a new line, "[c]" for a line that
// continues the one handed over before.
static QStringList describe(const QVector<HandedLine> &lines)
{
    QStringList out;
    for (const HandedLine &line : lines)
        out.append((line.continuesPrevious ? QStringLiteral("[c]") : QStringLiteral("[n]")) +
                   line.text);
    return out;
}

static QStringList capture(const QByteArrayList &chunks)
{
    ConsoleReader reader;
    CapturedOutput output;
    for (const QByteArray &chunk : chunks) {
        for (const HandedLine &line : reader.feed(chunk))
            output.add(line);
    }
    return output.lines();
}

static constexpr int Max = int(ConsoleReader::MaxLineLength);

// A sequence of handed lines, a third of them redraws of the one before.
static QVector<HandedLine> randomLines(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QVector<HandedLine> lines;
    for (int i = 0; i < count; ++i) {
        const bool redraw = random.bounded(3) == 0;
        const QString text = QStringLiteral("line %1 ").arg(i) +
                             QString(random.bounded(40), QChar(u'\u00e9' + random.bounded(3)));
        lines.append({text, redraw});
    }
    return lines;
}

class TestConsoleReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bytesToLines_data();
    void bytesToLines();
    void chunkingDoesNotChangeCapturedOutput();
    void capturedOutputAppendsOrReplaces();
    void longLineIsBounded_data();
    void longLineIsBounded();
    void outputWithoutLineFeedIsReadInOnePass();
    void spooledCaptureMatchesTheCaptureInMemory();
    void spooledCaptureKeepsLittleInMemory();
    void clearEmptiesTheSpool();
    void captureWithoutSpoolIsBounded();
    void spoolThatFailsFallsBackToMemory();
    void unwritableSpoolKeepsTheCaptureInMemory();
};

void TestConsoleReader::bytesToLines_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QStringList>("handed");
    QTest::addColumn<QStringList>("captured");

    QTest::newRow("line feed ends the line, then the empty current line")
        << QByteArrayList{"abc\n"} << QStringList{"[n]abc", "[n]"} << QStringList{"abc", ""};
    QTest::newRow("chunk without line feed hands the current line")
        << QByteArrayList{"abc"} << QStringList{"[n]abc"} << QStringList{"abc"};
    QTest::newRow("line completed in the next chunk continues")
        << QByteArrayList{"ab", "c\n"} << QStringList{"[n]ab", "[c]abc", "[n]"}
        << QStringList{"abc", ""};
    QTest::newRow("line feed at chunk end, then a new line")
        << QByteArrayList{"a\n", "b"} << QStringList{"[n]a", "[n]", "[c]b"}
        << QStringList{"a", "b"};
    QTest::newRow("several lines in one chunk")
        << QByteArrayList{"one\ntwo\nthr"} << QStringList{"[n]one", "[n]two", "[n]thr"}
        << QStringList{"one", "two", "thr"};
    QTest::newRow("empty lines")
        << QByteArrayList{"\n\n"} << QStringList{"[n]", "[n]", "[n]"}
        << QStringList{"", "", ""};
    QTest::newRow("carriage returns within one chunk keep the last redraw")
        << QByteArrayList{"10%\r20%\r30%\n"} << QStringList{"[n]30%", "[n]"}
        << QStringList{"30%", ""};
    QTest::newRow("redraws across chunks: status follows each, one captured line")
        << QByteArrayList{"\r10%", "\r20%", "\r100%\n"}
        << QStringList{"[n]10%", "[c]20%", "[c]100%", "[n]"} << QStringList{"100%", ""};
    QTest::newRow("shorter redraw overwrites in place and keeps the tail")
        << QByteArrayList{"abcdef\rXY\n"} << QStringList{"[n]XYcdef", "[n]"}
        << QStringList{"XYcdef", ""};
    QTest::newRow("carriage return then line feed keeps the line")
        << QByteArrayList{"abc\r\n"} << QStringList{"[n]abc", "[n]"} << QStringList{"abc", ""};
    QTest::newRow("carriage return alone only moves the position")
        << QByteArrayList{"abc\r"} << QStringList{"[n]abc"} << QStringList{"abc"};
    QTest::newRow("backspace moves back one character")
        << QByteArrayList{"abc\b\bX\n"} << QStringList{"[n]aXc", "[n]"}
        << QStringList{"aXc", ""};
    QTest::newRow("backspace stops at the start")
        << QByteArrayList{"ab\b\b\b\bX\n"} << QStringList{"[n]Xb", "[n]"}
        << QStringList{"Xb", ""};
    QTest::newRow("backspace at the very start")
        << QByteArrayList{"\bX"} << QStringList{"[n]X"} << QStringList{"X"};
    QTest::newRow("backspace redraw split between chunks")
        << QByteArrayList{"creating a.wv,  33% done...",
                          "\b\b\b\b\b\b\b\b\b\b\b\b 83% done..."}
        << QStringList{"[n]creating a.wv,  33% done...", "[c]creating a.wv,  83% done..."}
        << QStringList{"creating a.wv,  83% done..."};
    QTest::newRow("tab writes eight blanks")
        << QByteArrayList{"\tx\n"} << QStringList{"[n]        x", "[n]"}
        << QStringList{"        x", ""};
    QTest::newRow("tab overwrites after a carriage return")
        << QByteArrayList{"abcdefghij\r\tZ"} << QStringList{"[n]        Zj"}
        << QStringList{"        Zj"};
    QTest::newRow("NUL and BEL become blanks")
        << QByteArrayList{QByteArray("a\0b\x07" "c\n", 6)} << QStringList{"[n]a b c", "[n]"}
        << QStringList{"a b c", ""};
    QTest::newRow("UTF-8 sequence split between chunks")
        << QByteArrayList{"caf\xC3", "\xA9\n"} << QStringList{"[n]caf", "[c]caf\u00e9", "[n]"}
        << QStringList{"caf\u00e9", ""};
    QTest::newRow("four-byte character split three ways")
        << QByteArrayList{"x\xF0\x9F", "\x8E", "\xB5y"}
        << QStringList{"[n]x", "[c]x", "[c]x\U0001F3B5y"} << QStringList{"x\U0001F3B5y"};
    QTest::newRow("backspace removes a whole character outside the basic plane")
        << QByteArrayList{"a\xF0\x9F\x8E\xB5\bb\n"} << QStringList{"[n]ab", "[n]"}
        << QStringList{"ab", ""};
    QTest::newRow("overwriting a character outside the basic plane")
        << QByteArrayList{"\xF0\x9F\x8E\xB5z\rA\n"} << QStringList{"[n]Az", "[n]"}
        << QStringList{"Az", ""};
}

void TestConsoleReader::bytesToLines()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QStringList, handed);
    QFETCH(QStringList, captured);

    ConsoleReader reader;
    CapturedOutput output;
    QVector<HandedLine> all;
    for (const QByteArray &chunk : chunks) {
        const QVector<HandedLine> lines = reader.feed(chunk);
        QVERIFY(!lines.isEmpty()); // the current line comes after every chunk
        for (const HandedLine &line : lines)
            output.add(line);
        all += lines;
    }
    QCOMPARE(describe(all), handed);
    QCOMPARE(output.lines(), captured);
}

// Whatever the pipe's chunk sizes, the captured output ends the same: every
// line feed leaves one line as last drawn, and the current line comes last.
void TestConsoleReader::chunkingDoesNotChangeCapturedOutput()
{
    const QByteArray bytes = QByteArrayLiteral(
        "banner\r\n\tstart\n\r 10%\r 55%\b\b\b80%\nna\xC3\xAFve \xF0\x9F\x8E\xB5\x07"
        "\0end\rE\n\n[ 99.0%]\0tail");

    auto capture = [&](const QList<int> &sizes) {
        ConsoleReader reader;
        CapturedOutput output;
        int at = 0;
        for (int i = 0; at < bytes.size(); ++i) {
            const int size = sizes.isEmpty() ? int(bytes.size()) : sizes[i % sizes.size()];
            for (const HandedLine &line : reader.feed(bytes.mid(at, size)))
                output.add(line);
            at += size;
        }
        return output.lines();
    };

    const QStringList whole = capture({});
    QCOMPARE(whole.first(), QStringLiteral("banner"));
    QCOMPARE(whole.at(1), QStringLiteral("        start"));
    QCOMPARE(whole.at(2), QStringLiteral(" 80%"));
    QCOMPARE(whole.at(3), QString::fromUtf8("Ea\u00efve \U0001F3B5  end"));
    QCOMPARE(whole.at(4), QString());
    QCOMPARE(whole.last(), QStringLiteral("[ 99.0%] tail"));
    QCOMPARE(whole.size(), 6);
    QCOMPARE(capture({1}), whole);
    QCOMPARE(capture({2, 3}), whole);
    QRandomGenerator random(4711);
    for (int round = 0; round < 50; ++round) {
        QList<int> sizes;
        for (int i = 0; i < 8; ++i)
            sizes.append(random.bounded(1, 9));
        QCOMPARE(capture(sizes), whole);
    }
}

void TestConsoleReader::capturedOutputAppendsOrReplaces()
{
    CapturedOutput output;
    output.add({QStringLiteral("first"), true}); // nothing to continue: appended
    output.add({QStringLiteral("second"), false});
    output.add({QStringLiteral("second, redrawn"), true});
    output.add({QStringLiteral("third"), false});
    QCOMPARE(output.lines(),
             (QStringList{"first", "second, redrawn", "third"}));
    output.clear();
    QVERIFY(output.lines().isEmpty());
}

// A line longer than the bound keeps its first characters; carriage return,
// backspace and tab still act on the kept part as on a console, and what
// would land beyond it is dropped.
void TestConsoleReader::longLineIsBounded_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QStringList>("captured");

    const QByteArray a = "a";
    const QString A = QStringLiteral("a");
    QTest::newRow("characters beyond the bound are dropped")
        << QByteArrayList{a.repeated(Max), a.repeated(100)} << QStringList{A.repeated(Max)};
    QTest::newRow("carriage return overwrites the kept start")
        << QByteArrayList{a.repeated(Max + 5), "\rXY\n"}
        << QStringList{QStringLiteral("XY") + A.repeated(Max - 2), QString()};
    QTest::newRow("backspaces among the dropped characters change nothing")
        << QByteArrayList{a.repeated(Max + 3) + "\b\b\bZ\n"}
        << QStringList{A.repeated(Max), QString()};
    QTest::newRow("backspaces back into the kept part")
        << QByteArrayList{a.repeated(Max + 1), "\b\bZ\n"}
        << QStringList{A.repeated(Max - 1) + QLatin1Char('Z'), QString()};
    QTest::newRow("a tab at the bound keeps the blanks that fit")
        << QByteArrayList{a.repeated(Max - 3) + "\tB"}
        << QStringList{A.repeated(Max - 3) + QStringLiteral("   ")};
    QTest::newRow("the bound counts characters, not bytes")
        << QByteArrayList{QByteArray("\xC3\xA9").repeated(Max + 1)}
        << QStringList{QStringLiteral("\u00e9").repeated(Max)};
    QTest::newRow("a character outside the basic plane counts once")
        << QByteArrayList{QByteArray("\xF0\x9F\x8E\xB5").repeated(Max + 1)}
        << QStringList{QString::fromUtf8("\xF0\x9F\x8E\xB5").repeated(Max)};
    QTest::newRow("the next line starts empty")
        << QByteArrayList{a.repeated(Max + 5) + "\nB"} << QStringList{A.repeated(Max), "B"};
}

void TestConsoleReader::longLineIsBounded()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QStringList, captured);
    const QStringList got = capture(chunks);
    QCOMPARE(got.size(), captured.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(got.at(i) == captured.at(i),
                 qPrintable(QStringLiteral("line %1: %2 characters, ending \"%3\"; expected %4")
                                .arg(i)
                                .arg(got.at(i).size())
                                .arg(got.at(i).right(8))
                                .arg(captured.at(i).size())));
}

// 50 MB without a line break, in small chunks as a pipe may give them. Read
// line by line again after every chunk this would take hours; the deadline is
// only there to fail instead of hanging.
void TestConsoleReader::outputWithoutLineFeedIsReadInOnePass()
{
    const QByteArray start = QByteArray("0123456789").repeated(Max / 10 + 1);
    const QByteArray chunk = QByteArray("x").repeated(1024);
    const qint64 total = 50LL * 1024 * 1024;
    const QDeadlineTimer deadline(std::chrono::minutes(2));

    ConsoleReader reader;
    CapturedOutput output;
    qint64 fed = 0;
    for (const HandedLine &line : reader.feed(start))
        output.add(line);
    fed += start.size();
    while (fed < total) {
        const QVector<HandedLine> lines = reader.feed(chunk);
        QCOMPARE(lines.size(), 1);
        output.add(lines.first());
        fed += chunk.size();
        if (deadline.hasExpired())
            QFAIL(qPrintable(QStringLiteral("still reading after %1 of %2 bytes").arg(fed).arg(total)));
    }
    for (const HandedLine &line : reader.feed("\n"))
        output.add(line);

    const QStringList lines = output.lines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first().size(), Max);
    QVERIFY(lines.first() == QString::fromLatin1(start.left(Max)));
    QCOMPARE(lines.last(), QString());
}

// Whatever the order of new lines and redraws, a spooled capture gives back
// what the same capture kept in memory gives: a redraw replaces the last line
// even when the lines before it have just gone to the file.
void TestConsoleReader::spooledCaptureMatchesTheCaptureInMemory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (quint32 seed : {1u, 2u, 3u}) {
        const QVector<HandedLine> added = randomLines(3000, seed);
        CapturedOutput memory;
        CapturedOutput spooled;
        spooled.setSpoolFile(dir.filePath(QStringLiteral("spool%1.txt").arg(seed)));
        for (const HandedLine &line : added) {
            memory.add(line);
            spooled.add(line);
        }
        QVERIFY(QFileInfo(spooled.spoolFile()).size() > 0);
        QCOMPARE(spooled.lines(), memory.lines());
        QCOMPARE(spooled.tail(5), memory.lines().mid(memory.lines().size() - 5));
    }

    // A redraw right after the lines before it went to the file.
    CapturedOutput edge;
    edge.setSpoolFile(dir.filePath(QStringLiteral("edge.txt")));
    for (int i = 0; i <= CapturedOutput::SpoolBatchLines; ++i)
        edge.add({QString::number(i), false});
    QCOMPARE(edge.spooled().spoolLines, CapturedOutput::SpoolBatchLines);
    edge.add({QStringLiteral("redrawn"), true});
    const QStringList lines = edge.lines();
    QCOMPARE(lines.size(), CapturedOutput::SpoolBatchLines + 1);
    QCOMPARE(lines.at(lines.size() - 2), QString::number(CapturedOutput::SpoolBatchLines - 1));
    QCOMPARE(lines.last(), QStringLiteral("redrawn"));
}

void TestConsoleReader::spooledCaptureKeepsLittleInMemory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ConsoleReader reader;
    CapturedOutput output;
    output.setSpoolFile(dir.filePath(QStringLiteral("slot1.txt")));
    const int count = 200000;
    qsizetype most = 0;
    QByteArray pending;
    for (int i = 0; i < count; ++i) {
        // Each line redrawn once before it ends, the chunks cutting across.
        pending += "w " + QByteArray::number(i) + "\rline " + QByteArray::number(i) + '\n';
        if (pending.size() > 700 || i == count - 1) {
            const qsizetype cut = pending.size() / 2;
            for (const QByteArray &part : {pending.left(cut), pending.mid(cut)}) {
                for (const HandedLine &line : reader.feed(part))
                    output.add(line);
            }
            pending.clear();
            most = qMax(most, output.linesInMemory());
        }
    }
    QVERIFY2(most <= CapturedOutput::SpoolBatchLines + CapturedOutput::TailLines + 1,
             qPrintable(QString::number(most)));

    const QStringList lines = output.lines();
    QCOMPARE(lines.size(), count + 1); // and the empty current line
    for (int i = 0; i < count; ++i) {
        if (lines.at(i) != QStringLiteral("line %1").arg(i))
            QFAIL(qPrintable(QStringLiteral("line %1 reads %2").arg(i).arg(lines.at(i))));
    }
    QCOMPARE(output.tail(3), (QStringList{QStringLiteral("line %1").arg(count - 2),
                                          QStringLiteral("line %1").arg(count - 1), QString()}));
    QCOMPARE(output.tail(CapturedOutput::TailLines + 50).size(), CapturedOutput::TailLines + 1);
    QVERIFY(output.tail(0).isEmpty());
}

void TestConsoleReader::clearEmptiesTheSpool()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("slot2.txt"));
    CapturedOutput output;
    output.setSpoolFile(path);
    for (const HandedLine &line : randomLines(1000, 7))
        output.add(line);
    QVERIFY(QFileInfo(path).size() > 0);
    output.clear();
    QCOMPARE(QFileInfo(path).size(), 0);
    QVERIFY(output.lines().isEmpty());
    QVERIFY(output.tail(5).isEmpty());

    // The next stage spools to the same file again, from its start; one whose
    // file was removed with its folder meanwhile gets a new one.
    QVERIFY(QFile::remove(path));
    output.clear();
    QStringList expected;
    for (int i = 0; i < 600; ++i) {
        output.add({QStringLiteral("again %1").arg(i), false});
        expected.append(QStringLiteral("again %1").arg(i));
    }
    QVERIFY(QFileInfo(path).size() > 0);
    QCOMPARE(output.lines(), expected);
}

// Without a spool file the capture keeps its newest lines within its budget
// and one line says how many older ones went.
void TestConsoleReader::captureWithoutSpoolIsBounded()
{
    CapturedOutput output;
    const QString body(200, QLatin1Char('b'));
    const int count = int(3 * CapturedOutput::MemoryBudget / body.size());
    for (int i = 0; i < count; ++i)
        output.add({QString::number(i) + body, false});
    QVERIFY(output.linesInMemory() < count / 2);

    const QStringList lines = output.lines();
    const QString first = lines.first();
    QVERIFY2(first.startsWith(QStringLiteral("[... ")) &&
                 first.endsWith(QStringLiteral(" earlier lines not kept ...]")),
             qPrintable(first));
    const int dropped = first.mid(5).section(QLatin1Char(' '), 0, 0).toInt();
    QCOMPARE(dropped + lines.size() - 1, count);
    for (int i = 1; i < lines.size(); ++i)
        QCOMPARE(lines.at(i), QString::number(dropped + i - 1) + body);
}

// A spool that stops taking lines part-way (here the file size limit) keeps
// what it holds, cuts off the batch written in part, and the capture goes on
// in memory: nothing is lost or doubled.
void TestConsoleReader::spoolThatFailsFallsBackToMemory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("small.txt"));
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 20000;

    CapturedOutput output;
    output.setSpoolFile(path);
    QStringList expected;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int i = 0; i < 5000; ++i) {
        const QString text = QStringLiteral("line %1").arg(i, 5, 10, QLatin1Char('0'));
        output.add({text, false});
        expected.append(text);
    }
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, previousHandler);

    const SpooledLines spooled = output.spooled();
    QVERIFY(spooled.spoolLines > 0);
    QVERIFY(spooled.spoolBytes <= 20000);
    QCOMPARE(QFileInfo(path).size(), spooled.spoolBytes);
    QCOMPARE(output.lines(), expected);
}

void TestConsoleReader::unwritableSpoolKeepsTheCaptureInMemory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CapturedOutput output;
    output.setSpoolFile(dir.filePath(QStringLiteral("no such folder/slot.txt")));
    QStringList expected;
    for (int i = 0; i < 1000; ++i) {
        output.add({QString::number(i), false});
        expected.append(QString::number(i));
    }
    QCOMPARE(output.spooled().spoolLines, 0);
    QCOMPARE(output.lines(), expected);
}

QTEST_GUILESS_MAIN(TestConsoleReader)
#include "tst_consolereader.moc"
