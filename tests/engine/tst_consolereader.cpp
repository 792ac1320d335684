#include "engine/ConsoleReader.h"

#include <QRandomGenerator>
#include <QTest>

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

class TestConsoleReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bytesToLines_data();
    void bytesToLines();
    void chunkingDoesNotChangeCapturedOutput();
    void capturedOutputAppendsOrReplaces();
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

QTEST_GUILESS_MAIN(TestConsoleReader)
#include "tst_consolereader.moc"
