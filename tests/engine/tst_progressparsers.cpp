/*
 * Feeds sample console lines from audio encoders to the functions that turn such a line into a
 * percentage, and to SlotProgress and MergeProgress, which choose the parser by encoder kind. Each
 * slot with a _data twin runs once per row of the table that the twin fills. The parsers are
 * called directly first and through the two dispatchers afterwards, so a misread line and a
 * wrongly chosen parser show up in different tests. Some calls also write debug lines to stderr or
 * hand text to a hook, and a guard that redirects stderr makes those lines comparable.
 * initTestCase has to come first, because the expected debug lines depend on the logging rule and
 * title it sets.
 */
#include "common/Debug.h"
#include "engine/ProgressParsers.h"

#include <QLoggingCategory>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

using Parser = std::function<int(const QString &text, const QString &length)>;

// Test rows name a parser by string, and this table turns the name into a function. The lambdas
// bring parsers that need no length to the common signature by dropping the second argument. The
// fdk entry passes no hook, so the text that parser copies out is checked in a test of its own.
const std::map<QString, Parser> &parserTable()
{
    // Built on the first call and shared afterwards. parsers() calls parserTable() twice and
    // compares an iterator from one call with end() from the other, which is valid only because
    // both refer to this one map.
    static const std::map<QString, Parser> all = {
        {"clock", ParseClockProgress},
        {"bracket", [](const QString &t, const QString &) { return ParseBracketPercent(t); }},
        {"fdk", [](const QString &t, const QString &) { return ParseFdkPercent(t); }},
        {"sox", [](const QString &t, const QString &) { return ParseSoxPercent(t); }},
        {"lame", [](const QString &t, const QString &) { return ParseLamePercent(t); }},
        {"flac", [](const QString &t, const QString &) { return ParseFlacPercent(t); }},
        {"fhg", [](const QString &t, const QString &) { return ParseFhgPercent(t); }},
        {"opus", ParseOpusClock},
        {"mpc", [](const QString &t, const QString &) { return ParseMpcPercent(t); }},
        {"column", [](const QString &t, const QString &) { return ParseColumnTenPercent(t); }},
        {"tak", [](const QString &t, const QString &) { return ParseTakDots(t); }},
        {"nero", ParseNeroSeconds},
        {"wma", [](const QString &t, const QString &) { return ParseWmaPercent(t); }},
        {"lossywav", [](const QString &t, const QString &) { return ParseLossyWavPercent(t); }},
        {"dca", [](const QString &t, const QString &) { return ParseDcaPercent(t); }},
        {"wavpack", [](const QString &t, const QString &) { return ParseWavPackPercent(t); }},
    };
    return all;
}

// Collects what DebugMessage writes to stderr while it lives.
class StderrCapture
{
public:
    // The order matters: the file needs a descriptor, old text must be flushed, and the original
    // stderr must be duplicated before dup2 replaces it.
    StderrCapture()
    {
        // A QTemporaryFile has no descriptor until it is opened, so handle() below depends on
        // this.
        m_file.open();
        // Pushes out text buffered earlier, which would otherwise end up in the capture.
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        // Redirects at descriptor level, so the capture does not depend on which library call
        // writes to stderr.
        dup2(m_file.handle(), STDERR_FILENO);
    }
    // QCOMPARE and QVERIFY return from the test function on failure, so the destructor is what
    // brings stderr back on those paths.
    ~StderrCapture() { restore(); }
    // Ends the capture and then reads it, so text written after the first call is no longer
    // collected. Empty pieces are dropped: "[T]: 45" with its line feed splits into two parts, of
    // which only the first is kept.
    QStringList lines()
    {
        restore();
        // The redirected descriptor shares its file offset with m_file, so after the writes the
        // offset stands at the end of the text.
        m_file.seek(0);
        QStringList out;
        for (const QString &line : QString::fromUtf8(m_file.readAll()).split(QLatin1Char('\n')))
            if (!line.isEmpty())
                out.append(line);
        return out;
    }

private:
    // Runs a second time from the destructor when lines() was called before; the check on m_saved
    // turns that into a no-op.
    void restore()
    {
        if (m_saved < 0)
            return;
        // Must precede dup2, or text still buffered by stdio would go to the real stderr and be
        // missing from the capture.
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        // Descriptor 2 refers to the original target again, so the duplicate is closed; otherwise
        // each capture would leak one descriptor.
        close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    // Duplicate of the original stderr while capturing, -1 once there is nothing left to restore.
    int m_saved = -1;
};

// Builds the expected line for the title "T" set in initTestCase: "45" becomes "[T]: 45". Changing
// that title means changing this prefix.
QString debugLine(const QString &text)
{
    return QStringLiteral("[T]: ") + text;
}

} // namespace

// Qt Test finds the private slots through the meta-object and pairs a test with its table by the
// _data suffix. Renaming one slot of a pair without the other leaves the test without its rows.
class TestProgressParsers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void clockToSeconds_data();
    void clockToSeconds();
    void countOccurrences_data();
    void countOccurrences();
    void parsers_data();
    void parsers();
    void fdkCopiesUnreadableTextToOutputList_data();
    void fdkCopiesUnreadableTextToOutputList();
    void dcaDebugMessages_data();
    void dcaDebugMessages();
    void dispatch_data();
    void dispatch();
    void mergeSideOutput_data();
    void mergeSideOutput();
};

void TestProgressParsers::initTestCase()
{
    // The debug comparisons below expect exact lines, so debug output of this category must be on
    // whatever the default is.
    QLoggingCategory::setFilterRules(QStringLiteral("sonicmill.debug.debug=true"));
    SetApplicationTitle(QStringLiteral("T"));
}

// The accepted form is exactly eight characters in three parts separated by colons; other shapes
// give 0. Within that shape a part that is not a plain number counts as 0 and the remaining parts
// still add up. For example, 01:02:03 is 3600 + 120 + 3 = 3723.
void TestProgressParsers::clockToSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("seconds") << "00:00:30" << 30;
    QTest::newRow("all parts") << "01:02:03" << 3723;
    QTest::newRow("largest") << "99:59:59" << 359999;
    QTest::newRow("seven characters") << "1:02:03" << 0;
    // Eleven characters, so the length rule rejects the text although its first eight would be
    // valid.
    QTest::newRow("with fraction") << "00:00:30.00" << 0;
    // Eight characters pass the length rule, but a single colon gives only two parts.
    QTest::newRow("two parts of eight characters") << "000:0030" << 0;
    QTest::newRow("four parts") << "0:0:0:30" << 0;
    QTest::newRow("non-numeric part counts zero") << "aa:01:02" << 62;
    QTest::newRow("blank part counts zero") << "  :01:02" << 62;
    // The sign makes the first part unreadable, so the result is 60 + 2 = 62 and not -3538.
    QTest::newRow("signed part counts zero") << "-1:01:02" << 62;
    QTest::newRow("empty") << "" << 0;
}

void TestProgressParsers::clockToSeconds()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(ClockToSeconds(text), expected);
}

// After a match the search goes on behind its end: "aaaa" matches at 0 and 2, while in "aaa" only
// one letter is left after the first match. An empty needle is defined as 0 occurrences.
void TestProgressParsers::countOccurrences_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("dots") << "." << "a.b.c." << 3;
    QTest::newRow("non-overlapping") << "aa" << "aaaa" << 2;
    QTest::newRow("overlap counts once") << "aa" << "aaa" << 1;
    QTest::newRow("absent") << "x" << "abc" << 0;
    QTest::newRow("empty text") << "x" << "" << 0;
    QTest::newRow("empty needle") << "" << "abc" << 0;
}

void TestProgressParsers::countOccurrences()
{
    QFETCH(QString, needle);
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(CountOccurrences(needle, text), expected);
}

// The parser column holds a key of parserTable(), and length stays a string because the parsers
// take it that way. An expected 0 can mean a line that is no progress line as well as a true 0 %,
// since the parsers return the same value for both.
void TestProgressParsers::parsers_data()
{
    QTest::addColumn<QString>("parser");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("length");
    QTest::addColumn<int>("expected");

    // The typed parameters fix the number and types of the values in a row at compile time; Qt
    // Test checks streamed values only at run time.
    auto row = [](const char *name, const char *parser, const QString &text,
                  const QString &length, int expected) {
        QTest::newRow(name) << QString::fromLatin1(parser) << text << length << expected;
    };

    // ffmpeg
    const QString at30 = QStringLiteral("size=  100kB time=00:00:30.00 bitrate= 128.4kbits/s");
    // 30 s * 100 / 60 s = 50.
    row("clock: half of 60 s", "clock", at30, "60", 50);
    // 30 * 100 / 1 = 3000: the result is not limited to 100, so a caller must pass the real length
    // to get a percentage.
    row("clock: length 1 gives seconds times 100, unclamped", "clock", at30, "1", 3000);
    row("clock: N/A is not 8 characters", "clock",
        "size=N/A time=N/A bitrate=N/A speed=N/A", "60", 0);
    // The fraction of the clock is dropped: 32 * 100 / 64 = 50, whereas 32.67 s would give 51.
    row("clock: real line", "clock",
        "size=  512kB time=00:00:32.67 bitrate= 128.4kbits/s speed=65.3x", "64", 50);
    row("clock: hours count", "clock", "time=01:00:00.00 bitrate=1", "7200", 50);
    row("clock: length 0", "clock", at30, "0", 0);
    // The length must be a whole number; "60.5" is not cut down to 60.
    row("clock: length not numeric", "clock", at30, "60.5", 0);
    row("clock: empty length", "clock", at30, "", 0);
    // This row and the next two show that the clock is read only when "time=" is followed later by
    // "bitrate": one of them is absent, or the order is reversed.
    row("clock: no bitrate", "clock", "size=  100kB time=00:00:30.00 speed=1x", "60", 0);
    row("clock: no time", "clock", "size=  100kB bitrate= 128.4kbits/s", "60", 0);
    row("clock: bitrate before time", "clock", "bitrate=1 time=00:00:30.00", "60", 0);
    // Even without its fraction this clock is longer than eight characters, so it yields 0 and no
    // negative percentage.
    row("clock: negative start time", "clock", "time=-577014:32:22.77 bitrate=N/A", "60", 0);

    // oggenc, qaac
    row("bracket: 100", "bracket", "[100.0%]", "", 100);
    // The part after the point is cut off, not rounded: 5.3 gives 5, and 46.6 below gives 46.
    row("bracket: one digit", "bracket", "[ 5.3%]", "", 5);
    row("bracket: oggenc line", "bracket", "[ 46.6%] [ 0m00s remaining] /", "", 46);
    row("bracket: blanks before the bracket are trimmed", "bracket", "   [ 46.6%]", "", 46);
    // The percent sign must be followed directly by the closing bracket; the blank between them is
    // enough to give 0.
    row("bracket: no closing bracket after the percent", "bracket", "[ 5.3% ]", "", 0);
    row("bracket: not starting with a bracket", "bracket", "x[ 5.3%]", "", 0);
    row("bracket: not a number", "bracket", "[ab.c%]", "", 0);
    row("bracket: too short", "bracket", "[%]", "", 0);

    // FDK AAC
    row("fdk: percent", "fdk", "[ 45%]", "", 45);
    row("fdk: 100", "fdk", "[100%]", "", 100);
    row("fdk: not starting with a bracket", "fdk", "45%]", "", 0);
    row("fdk: no number", "fdk", "[abc%]", "", 0);

    // sox: the form the rule was made for, and the Debian form
    row("sox: 100 in characters 3 to 5", "sox", "  100%", "", 100);
    // Positions are counted from 1: in "xx45.3%" characters 3 and 4 are "45".
    row("sox: two digits in characters 3 and 4", "sox", "xx45.3%", "", 45);
    // Here characters 3 and 4 are "5.", which is no number.
    row("sox: one digit is not read that way", "sox", "xx5.3%", "", 0);
    // In this form characters 3 to 5 are ":90", so the fixed positions fail and the number between
    // "In:" and the percent sign is used.
    row("sox debian: running", "sox",
        "In:90.1% 00:00:18.02 [00:00:01.98] Out:0     [      |      ]        Clip:0", "", 90);
    row("sox debian: below ten", "sox", "In:5.9% 00:00:01.18 [00:00:18.82] Out:52.9k", "", 5);
    row("sox debian: done", "sox",
        "In:100%  00:00:03.00 [00:00:00.00] Out:132k  [!=====|=====!]        Clip:10", "", 100);
    row("sox debian: start", "sox", "In:0.00% 00:00:00.00 [00:00:03.00] Out:0", "", 0);
    row("sox debian: no percent sign", "sox", "In:90.1 00:00:18.02", "", 0);
    row("sox debian: not a number", "sox", "In:9x.1% 00:00:18.02", "", 0);
    row("sox: other output", "sox", "sox WARN dither: dither clipped 10 samples", "", 0);

    // lame
    row("lame: running", "lame", "300/767    (39%)|    0:00/    0:00|    0:00/    0:00|", "", 39);
    row("lame: done", "lame", "116/116   (100%)|    0:00/    0:00|", "", 100);
    row("lame: header", "lame", "Frame          |  CPU time/estim | REAL time/estim |", "", 0);
    // Both the parenthesis and the percent sign are present, but the number has to lie between
    // them in that order.
    row("lame: percent before the parenthesis", "lame", "45%) (", "", 0);
    row("lame: no parenthesis", "lame", "45%", "", 0);
    row("lame: not numeric", "lame", "(4 5%)", "", 0);

    // flac
    row("flac: running", "flac", "long600.wav: 25% complete, ratio=0.184", "", 25);
    // The colon alone is not enough: the summary has no percent sign after it.
    row("flac: summary line", "flac", "in.wav: wrote 89862 bytes, ratio=0.170", "", 0);
    row("flac: no colon", "flac", "25% complete", "", 0);

    // Fraunhofer AAC
    row("fhg: percent", "fhg", "Progress: 45%", "", 45);
    row("fhg: no blank", "fhg", "Progress:100%", "", 100);
    row("fhg: trimmed first", "fhg", "   Progress: 7 %", "", 7);
    row("fhg: wrong case", "fhg", "progress: 45%", "", 0);

    // opusenc: the clock form and the opus-tools 0.2 form
    const QString opusClock = QStringLiteral("[|] 00:00:09.92 9.92x realtime, 132.9 kbit/s");
    // Whole seconds again: 9 * 100 / 20 = 45, although 9.92 s would give 49.
    row("opus: clock of 20 s", "opus", opusClock, "20", 45);
    row("opus: clock without length", "opus", opusClock, "", 0);
    row("opus: clock with length 0", "opus", opusClock, "0", 0);
    // A printed percentage wins over the clock in the same line, which would give 45 for this
    // length.
    row("opus debian: percent", "opus", "[|] 49% 00:00:09.92 9.92x realtime, 132.9 kbit/s", "20",
        49);
    row("opus debian: percent needs no length", "opus",
        "[/] 60% 00:01:48.16 54.1x realtime, 171.6 kbit/s", "", 60);
    row("opus debian: start", "opus", "[|]  0% 00:00:00.00    0x realtime,     0 kbit/s", "20",
        0);
    row("opus: summary line", "opus", "Encoding complete", "20", 0);
    row("opus: no bracket", "opus", "49% 00:00:09.92", "20", 0);

    // mpcenc
    row("mpc: running", "mpc", "42.6   76.0 kbps 115.64x     0:01.2    0:03.0", "", 42);
    row("mpc: done", "mpc", "100.0   42.7 kbps 114.69x     0:03.0    0:03.0", "", 100);
    // 100 is the one three-digit value accepted.
    row("mpc: three digits other than 100", "mpc", "123 abc", "", 0);
    row("mpc: one digit and a blank", "mpc", "9 x", "", 9);
    row("mpc debian: below ten", "mpc", "4.2    76.0 kbps 50.72x     0:00.1    0:03.0", "", 4);
    row("mpc debian: below one", "mpc", "0.9  372.3 kbps 44.88x     0:00.0    0:03.0", "", 0);
    row("mpc: not started", "mpc", "-.-    -.- kbps  -.--x     -:--.-    -:--.-", "", 0);
    row("mpc: banner", "mpc", "MPC Encoder 1.30.1 --stable-- (C) 1999-2009", "", 0);
    // Starts with a digit and a point like a progress line, yet must not be taken for 1 %.
    row("mpc: version number", "mpc", "1.30.1 build", "", 0);

    // Monkey's Audio, TTA
    row("column: 100", "column", "Progress:100% done", "", 100);
    // Reads characters 10 to 12, here "045". All three must be digits, so the blank in the next
    // row gives 0.
    row("column: three digits", "column", "abcdefghi045", "", 45);
    row("column: blank is not numeric", "column", "abcdefghi 45%", "", 0);
    row("column: too short", "column", "short", "", 0);

    // TAK
    row("tak: eight dots", "tak", "song.wav........", "", 80);
    // Each dot after "wav" counts as 10 %; the dot inside the file name is not counted.
    row("tak: name only", "tak", "song.wav", "", 0);
    row("tak: dots after blanks", "tak", "song.wav ...", "", 30);
    // Without "wav" the count starts at the third character, which leaves three of the four dots.
    row("tak: without wav counts from position 3", "tak", "a....", "", 30);
    // Upper case does not match "wav", so counting starts at the third character and includes the
    // dot of the extension: 6 dots, not 5.
    row("tak: case-sensitive", "tak", "SONG.WAV.....", "", 60);

    // Nero AAC
    row("nero: half", "nero", "Processed 12 seconds...", "24", 50);
    row("nero: length 0", "nero", "Processed 12 seconds...", "0", 0);
    row("nero: not numeric", "nero", "Processed 1.5 seconds...", "24", 0);

    // WMA encoder
    row("wma: percent", "wma", "Start encoding... 45%", "", 45);
    row("wma: any case", "wma", "START ENCODING...45%", "", 45);
    row("wma: plain", "wma", " 45 %", "", 45);
    row("wma: other text", "wma", "Encoding done", "", 0);

    // lossyWAV
    row("lossywav: percent", "lossywav", "Progress  : 45.2%", "", 45);
    row("lossywav: 100", "lossywav", "Progress  :100.0%", "", 100);
    // The text before the colon must match exactly, with two blanks.
    row("lossywav: one blank", "lossywav", "Progress : 45.2%", "", 0);

    // dcaenc
    row("dca: percent", "dca", "[45.0%]", "", 45);
    row("dca: empty", "dca", "", "", 0);
    row("dca: brackets reversed", "dca", "]45.0%[", "", 0);

    // wavpack (Debian form)
    row("wavpack: running", "wavpack", "creating {0A1B}.wv,  31% done...", "", 31);
    row("wavpack: done", "wavpack", "creating o.wv, 100% done...", "", 100);
    // The percentage in the summary is a compression ratio and must not be read as progress.
    row("wavpack: summary", "wavpack", "created o.wv in 0.02 secs (lossless, 77.90%)", "", 0);
    row("wavpack: no number", "wavpack", "% done", "", 0);
}

void TestProgressParsers::parsers()
{
    QFETCH(QString, parser);
    QFETCH(QString, text);
    QFETCH(QString, length);
    QFETCH(int, expected);
    const auto found = parserTable().find(parser);
    // An unknown name gives end(), which must not be dereferenced below.
    QVERIFY2(found != parserTable().end(), qPrintable(parser));
    StderrCapture capture; // the dcaenc parser writes debug lines
    QCOMPARE(found->second(text, length), expected);
}

// The copied column lists what the hook receives, one entry per call. For "[4x5%]" that is the
// unreadable text between the bracket and "%]".
void TestProgressParsers::fdkCopiesUnreadableTextToOutputList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QStringList>("copied");
    QTest::newRow("readable") << "[ 45%]" << 45 << QStringList{};
    QTest::newRow("not a number") << "[4x5%]" << 0 << QStringList{"4x5"};
    // Without "%]" the hook is still called, with an empty string: a list of one empty entry,
    // unlike the empty list in the next row.
    QTest::newRow("no closing pair") << "[ 45%" << 0 << QStringList{""};
    QTest::newRow("no bracket: nothing copied") << "45%]" << 0 << QStringList{};
}

void TestProgressParsers::fdkCopiesUnreadableTextToOutputList()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QFETCH(QStringList, copied);
    QStringList outputList;
    const OutputListHook hook = [&](const QString &s) { outputList.append(s); };
    QCOMPARE(ParseFdkPercent(text, hook), expected);
    QCOMPARE(outputList, copied);
    // The hook appends to the same list, so without clearing it the second comparison would also
    // see the entries of the first call.
    outputList.clear();
    QCOMPARE(SlotProgress(etFDKAAC, text, QString(), hook), expected);
    QCOMPARE(outputList, copied);
}

// Each call writes exactly one line, on success as well: the value read. Absent and reversed
// brackets share one message.
void TestProgressParsers::dcaDebugMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("message");
    QTest::newRow("numeric") << "[45.0%]" << 45 << "45";
    QTest::newRow("empty") << "" << 0 << "dcaenc output is too short";
    QTest::newRow("no brackets") << "encoding" << 0 << "dcaenc output index";
    QTest::newRow("closing first") << "]45.0%[" << 0 << "dcaenc output index";
    QTest::newRow("not numeric") << "[4x.0%]" << 0 << "dcaenc output not numeric";
}

void TestProgressParsers::dcaDebugMessages()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QFETCH(QString, message);
    StderrCapture capture;
    QCOMPARE(ParseDcaPercent(text), expected);
    QCOMPARE(capture.lines(), QStringList{debugLine(message)});
}

// Every line is evaluated against two lengths, which separates the two sorts of parser. A result
// computed from a clock halves with the doubled total (50 and 25), while a percentage printed by
// the tool stays the same (46 and 46).
void TestProgressParsers::dispatch_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("merge"); // the merge total is twice the stage duration

    const QString ffmpeg = QStringLiteral("size=  100kB time=00:00:30.00 bitrate= 128.4kbits/s");
    auto row = [](const char *name, TEncoderType kind, const QString &line,
                  const QString &duration, int slot, int merge) {
        QTest::newRow(name) << int(kind) << line << duration << slot << merge;
    };
    row("ffmpeg decode", etFFMpeg, ffmpeg, "60", 50, 25);
    row("ffmpeg ac3", etFFMpegAC3, ffmpeg, "60", 50, 25);
    row("qaac", etQAAC, "[ 46.6%]", "1", 46, 46);
    row("oggenc", etOgg, "[ 46.6%] [ 0m00s remaining] /", "1", 46, 46);
    row("fdk", etFDKAAC, "[ 45%]", "1", 45, 45);
    row("sox", etSox, "In:90.1% 00:00:18.02 [00:00:01.98]", "1", 90, 90);
    row("lame", etLAME, "300/767    (39%)|", "1", 39, 39);
    row("flac", etFLAC, "x.wav: 25% complete, ratio=0.184", "1", 25, 25);
    row("fhg", etFHGAAC, "Progress: 45%", "1", 45, 45);
    // 10 * 100 / 20 = 50 for the slot and 10 * 100 / 40 = 25 for the merge.
    row("opus clock", etOpus, "[|] 00:00:10.00 9.92x realtime", "20", 50, 25);
    row("opus percent", etOpus, "[|] 49% 00:00:09.92 9.92x realtime", "20", 49, 49);
    row("mpc", etMPC, "42.6   76.0 kbps", "1", 42, 42);
    row("ape", etAPE, "abcdefghi045", "1", 45, 45);
    row("tta", etTTA, "abcdefghi100", "1", 100, 100);
    row("tak", etTAK, "a.wav.....", "1", 50, 50);
    row("nero", etNeroAAC, "Processed 12 seconds...", "24", 50, 25);
    row("wma", etWMA, "Start encoding... 45%", "1", 45, 45);
    row("lossywav", etLossyWAV, "Progress  : 45.2%", "1", 45, 45);
    row("dca", etDCA, "[45.0%]", "1", 45, 45);
    row("wavpack", etWavPack, "creating a.wv,  31% done...", "1", 31, 31);
    // Apple Lossless carries the length "1" in a slot: its clock is no percentage
    // there; the merge total is a real length.
    row("alac", etFFmpegALAC, ffmpeg, "1", 0, 1500);
    // The merge total is 120 here, so 30 * 100 / 120 = 25; in the row above it is 2, which gives
    // 1500. The slot result is 0 for both lengths.
    row("alac with a real length", etFFmpegALAC, ffmpeg, "60", 0, 25);
    row("ffmpeg aac has no parser", etFFMpegAAC, ffmpeg, "60", 0, 0);
    row("aiff has no parser", etAIFF, ffmpeg, "60", 0, 0);
    row("flaccl has no parser", etFLACCL, "x.wav: 25% complete", "60", 0, 0);
    row("wav has no parser", etWAV, ffmpeg, "60", 0, 0);
    row("tag tool", etLabelwright, "[ 46.6%]", "1", 0, 0);
    row("mp3 gain", etMP3Gain, "300/767    (39%)|", "1", 0, 0);
    row("rename tool", etRenameTool, "45%", "1", 0, 0);
    // The line is valid for lame but belongs to an oggenc stage, so it gives 0: the content of a
    // line does not select the parser.
    row("parser follows the kind", etOgg, "300/767    (39%)|", "1", 0, 0);
    row("empty line", etLAME, "", "1", 0, 0);
    row("empty line for dcaenc", etDCA, "", "1", 0, 0);
}

void TestProgressParsers::dispatch()
{
    QFETCH(int, kind);
    QFETCH(QString, line);
    QFETCH(QString, duration);
    QFETCH(int, slot);
    QFETCH(int, merge);
    const QString mergeTotal = QString::number(duration.toInt() * 2);
    StderrCapture capture; // keeps the debug copies out of the test's output
    QCOMPARE(SlotProgress(TEncoderType(kind), line, duration), slot);
    QCOMPARE(MergeProgress(TEncoderType(kind), line, mergeTotal), merge);
}

// Some kinds have side effects only in the merge path: ape and tta write a debug line there, and
// wavpack also passes the line to the output list.
void TestProgressParsers::mergeSideOutput_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("slotDebug");
    QTest::addColumn<QStringList>("mergeDebug");
    QTest::addColumn<QStringList>("mergeOutputList");

    QTest::newRow("ape") << int(etAPE) << "abcdefghi045" << QStringList{}
                         << QStringList{debugLine("APE : abcdefghi045")} << QStringList{};
    QTest::newRow("tta") << int(etTTA) << "abcdefghi045" << QStringList{}
                         << QStringList{debugLine("TTA : abcdefghi045")} << QStringList{};
    QTest::newRow("wavpack") << int(etWavPack) << "creating a.wv,  31% done..." << QStringList{}
                             << QStringList{debugLine("Wavpack : creating a.wv,  31% done...")}
                             << QStringList{"creating a.wv,  31% done..."};
    // The dcaenc parser writes this message itself, so it appears whichever dispatcher calls it.
    QTest::newRow("dcaenc in both") << int(etDCA) << "[45.0%]" << QStringList{debugLine("45")}
                                    << QStringList{debugLine("45")} << QStringList{};
    QTest::newRow("lame: nothing") << int(etLAME) << "300/767    (39%)|" << QStringList{}
                                   << QStringList{} << QStringList{};
}

void TestProgressParsers::mergeSideOutput()
{
    QFETCH(int, kind);
    QFETCH(QString, line);
    QFETCH(QStringList, slotDebug);
    QFETCH(QStringList, mergeDebug);
    QFETCH(QStringList, mergeOutputList);

    QStringList outputList;
    const OutputListHook hook = [&](const QString &s) { outputList.append(s); };
    {
        // The block ends this capture before the next one begins, so the debug lines of the two
        // dispatchers are compared separately.
        StderrCapture capture;
        SlotProgress(TEncoderType(kind), line, QStringLiteral("1"), hook);
        QCOMPARE(capture.lines(), slotDebug);
        // Also guarantees that the entries checked after MergeProgress come from that call alone.
        QVERIFY(outputList.isEmpty());
    }
    StderrCapture capture;
    MergeProgress(TEncoderType(kind), line, QStringLiteral("1"), hook);
    QCOMPARE(capture.lines(), mergeDebug);
    QCOMPARE(outputList, mergeOutputList);
}

// Creates a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProgressParsers)
#include "tst_progressparsers.moc"
