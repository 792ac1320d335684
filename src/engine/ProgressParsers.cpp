#include "engine/ProgressParsers.h"

#include "common/Debug.h"
#include "common/TextHelpers.h"

namespace {

// count characters from the 1-based position pos; nothing when pos is past the
// end or count is not positive (a negative count must not mean "to the end").
QString copyAt(const QString &text, qsizetype pos, qsizetype count)
{
    if (pos < 1)
        pos = 1;
    if (count <= 0 || pos > text.size())
        return QString();
    return text.mid(pos - 1, count);
}

// The text between the first open and the first close (after the open); empty
// when either is missing.
QString between(const QString &text, QStringView open, QStringView close)
{
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return QString();
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(close);
    if (end < from)
        return QString();
    return text.mid(from, end - from);
}

// Integer conversion that gives 0 when the text is no integer (blanks around it
// are allowed, as a sign is).
int toIntOrZero(const QString &text, bool *isInteger = nullptr)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (isInteger)
        *isInteger = ok;
    return ok ? value : 0;
}

// Value of a numeric text, 0 otherwise.
int digitsValue(const QString &text)
{
    return IsDigits(text) ? toIntOrZero(text) : 0;
}

// A length in whole seconds as text, or 0 when it is no positive number.
qint64 lengthSeconds(const QString &length)
{
    if (!IsDigits(length))
        return 0;
    bool ok = false;
    const qint64 value = length.toLongLong(&ok);
    return ok ? value : 0;
}

int percentOfLength(qint64 seconds, const QString &length)
{
    const qint64 total = lengthSeconds(length);
    return total > 0 ? int(seconds * 100 / total) : 0;
}

// The whole part of a plain decimal number such as "90.1" or "100"; -1 when the
// text is not one.
int floorOfDecimal(const QString &text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    if (!IsDigits(whole) || (dot >= 0 && !IsDigits(fraction)))
        return -1;
    bool ok = false;
    const int value = whole.toInt(&ok);
    return ok ? value : -1;
}

// The text from position 2 up to and including the first "%]" of a line that
// starts with "[", as the bracket parsers cut it.
QString bracketPart(const QString &trimmed)
{
    const qsizetype closePos = trimmed.indexOf(QStringLiteral("%]")) + 1; // 1-based, 0 when absent
    return copyAt(trimmed, 2, closePos);
}

} // namespace

int ClockToSeconds(const QString &text)
{
    if (text.size() != 8)
        return 0;
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return 0;
    return digitsValue(parts[0]) * 3600 + digitsValue(parts[1]) * 60 + digitsValue(parts[2]);
}

int CountOccurrences(const QString &needle, const QString &text)
{
    if (needle.isEmpty())
        return 0;
    int count = 0;
    for (qsizetype at = text.indexOf(needle); at >= 0;
         at = text.indexOf(needle, at + needle.size()))
        ++count;
    return count;
}

// ffmpeg: "size=  512kB time=00:00:32.67 bitrate= 128.4kbits/s ..."
int ParseClockProgress(const QString &text, const QString &length)
{
    const QString clock = between(text, u"time=", u"bitrate=").trimmed().left(8);
    return percentOfLength(ClockToSeconds(clock), length);
}

// oggenc, qaac: "[ 46.6%] [ 0m00s remaining] /"
int ParseBracketPercent(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return 0;
    QString s = bracketPart(trimmed);
    s.chop(4); // ".6%]"
    return toIntOrZero(s);
}

int ParseFdkPercent(const QString &text, const OutputListHook &toOutputList)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return 0;
    QString s = bracketPart(trimmed);
    s.remove(QStringLiteral("%]"));
    bool isInteger = false;
    const int value = toIntOrZero(s, &isInteger);
    if (!isInteger) {
        if (toOutputList)
            toOutputList(s);
        return 0;
    }
    return value;
}

// sox. The console form this rule was made for carries the percentage in
// characters 3 to 5; the Debian build prints "In:90.1% 00:00:18.02 [...] Out:..."
// instead, read as the number between "In:" and the first "%", floored.
int ParseSoxPercent(const QString &text)
{
    if (copyAt(text, 3, 3) == QLatin1String("100"))
        return 100;
    const QString twoDigits = copyAt(text, 3, 2);
    if (IsDigits(twoDigits))
        return toIntOrZero(twoDigits);
    if (text.startsWith(QLatin1String("In:"))) {
        const int floored = floorOfDecimal(between(text, u"In:", u"%"));
        if (floored >= 0)
            return floored;
    }
    return 0;
}

// lame: "300/767    (39%)|    0:00/    0:00|..."
int ParseLamePercent(const QString &text)
{
    return digitsValue(between(text, u"(", u"%").trimmed());
}

// flac: "long600.wav: 25% complete, ratio=0.184"
int ParseFlacPercent(const QString &text)
{
    return digitsValue(between(text, u":", u"%").trimmed());
}

// Fraunhofer AAC: "Progress: 45%"
int ParseFhgPercent(const QString &text)
{
    QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1String("Progress:")))
        return 0;
    trimmed = trimmed.remove(QLatin1Char('%')).trimmed();
    return toIntOrZero(copyAt(trimmed, 10, trimmed.size()).trimmed());
}

// opusenc. The form this rule was made for shows only the encoded time
// ("[|] 00:00:09.92 9.92x realtime"); opus-tools 0.2 prints a percentage before
// it ("[|] 49% 00:00:09.92 ..."), read as the integer between "]" and "%".
int ParseOpusClock(const QString &text, const QString &length)
{
    const QString clock = between(text, u"]", u".").trimmed();
    const int byClock = percentOfLength(ClockToSeconds(clock), length);
    if (byClock != 0)
        return byClock;
    return digitsValue(between(text, u"]", u"%").trimmed());
}

// mpcenc: "42.6   76.0 kbps 115.64x ...". Below 10 % the trimmed line starts
// with "4.2", which the two-character rule cannot read; the leading decimal
// number is then read and floored.
int ParseMpcPercent(const QString &text)
{
    const QString three = copyAt(text, 1, 3).trimmed();
    if (IsDigits(three))
        return three == QLatin1String("100") ? 100 : 0;
    const QString two = copyAt(text, 1, 2).trimmed();
    if (IsDigits(two))
        return toIntOrZero(two);
    const QString leading = text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    return qMax(0, floorOfDecimal(leading));
}

// Monkey's Audio, TTA: the percentage in characters 10 to 12.
int ParseColumnTenPercent(const QString &text)
{
    const QString s = copyAt(text, 10, 3);
    if (s == QLatin1String("100"))
        return 100;
    return digitsValue(s);
}

// TAK: the file name, then one dot per ten percent.
int ParseTakDots(const QString &text)
{
    const qsizetype wav = text.indexOf(QLatin1String("wav"));
    const qsizetype from = wav >= 0 ? wav + 1 + 3 : 3; // 1-based
    const QString rest = copyAt(text, from, text.size()).trimmed();
    if (rest.isEmpty())
        return 0;
    return 10 * CountOccurrences(QStringLiteral("."), rest);
}

// Nero AAC: "Processed 12 seconds..."
int ParseNeroSeconds(const QString &text, const QString &length)
{
    QString rest = text.trimmed();
    rest = rest.remove(QStringLiteral("Processed")).trimmed();
    rest = rest.remove(QStringLiteral("seconds...")).trimmed();
    if (!IsDigits(rest))
        return 0;
    bool ok = false;
    const qint64 seconds = rest.toLongLong(&ok);
    return ok ? percentOfLength(seconds, length) : 0;
}

// WMA encoder: "Start encoding... 45%"
int ParseWmaPercent(const QString &text)
{
    QString rest = text;
    rest.remove(QStringLiteral("Start encoding..."), Qt::CaseInsensitive);
    rest.remove(QLatin1Char('%'));
    return digitsValue(rest.trimmed());
}

// lossyWAV: "Progress  : 45.2%"
int ParseLossyWavPercent(const QString &text)
{
    static const QString prefix = QStringLiteral("Progress  :");
    if (!text.startsWith(prefix))
        return 0;
    return toIntOrZero(copyAt(text, prefix.size() + 1, 3).trimmed());
}

// dcaenc: "[45.0%]"
int ParseDcaPercent(const QString &text)
{
    if (text.isEmpty()) {
        DebugMessage(QStringLiteral("dcaenc output is too short"));
        return 0;
    }
    const qsizetype open = text.indexOf(QLatin1Char('['));
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    if (open < 0 || close < 0 || open >= close) {
        DebugMessage(QStringLiteral("dcaenc output index"));
        return 0;
    }
    QString s = text.mid(open + 1, close - open - 1);
    s.chop(3);
    s = s.trimmed();
    if (!IsDigits(s)) {
        DebugMessage(QStringLiteral("dcaenc output not numeric"));
        return 0;
    }
    DebugMessage(s);
    return toIntOrZero(s);
}

// wavpack: "creating {GUID}.wv,  31% done..." (backspaces redraw the number)
int ParseWavPackPercent(const QString &text)
{
    const qsizetype mark = text.indexOf(QLatin1String("% done"));
    if (mark < 0)
        return 0;
    qsizetype start = mark;
    while (start > 0 && text.at(start - 1) >= QLatin1Char('0') &&
           text.at(start - 1) <= QLatin1Char('9'))
        --start;
    return digitsValue(text.mid(start, mark - start));
}

namespace {

// The parsers both dispatches share; the length is the stage's or the merge's.
int commonProgress(TEncoderType kind, const QString &line, const QString &length,
                   const OutputListHook &toOutputList)
{
    switch (kind) {
    case etFFMpeg:
    case etFFMpegAC3:
        return ParseClockProgress(line, length);
    case etQAAC:
    case etOgg:
        return ParseBracketPercent(line);
    case etFDKAAC:
        return ParseFdkPercent(line, toOutputList);
    case etSox:
        return ParseSoxPercent(line);
    case etLAME:
        return ParseLamePercent(line);
    case etFLAC:
        return ParseFlacPercent(line);
    case etFHGAAC:
        return ParseFhgPercent(line);
    case etOpus:
        return ParseOpusClock(line, length);
    case etMPC:
        return ParseMpcPercent(line);
    case etAPE:
    case etTTA:
        return ParseColumnTenPercent(line);
    case etTAK:
        return ParseTakDots(line);
    case etNeroAAC:
        return ParseNeroSeconds(line, length);
    case etWMA:
        return ParseWmaPercent(line);
    case etLossyWAV:
        return ParseLossyWavPercent(line);
    case etDCA:
        return ParseDcaPercent(line);
    case etWavPack:
        return ParseWavPackPercent(line);
    default:
        return 0;
    }
}

} // namespace

int SlotProgress(TEncoderType kind, const QString &lastLine, const QString &stageDuration,
                 const OutputListHook &toOutputList)
{
    if (lastLine.isEmpty())
        return 0;
    // The Apple Lossless stage carries the length "1", so its elapsed time cannot
    // become a percentage here; it shows 0 % like the other ffmpeg encoders.
    if (kind == etFFmpegALAC)
        return 0;
    return commonProgress(kind, lastLine, stageDuration, toOutputList);
}

int MergeProgress(TEncoderType kind, const QString &lastLine, const QString &mergeTotalDuration,
                  const OutputListHook &toOutputList)
{
    if (lastLine.isEmpty())
        return 0;
    switch (kind) {
    case etAPE:
        DebugMessage(QStringLiteral("APE : ") + lastLine);
        return ParseColumnTenPercent(lastLine);
    case etTTA: {
        const int percent = ParseColumnTenPercent(lastLine);
        DebugMessage(QStringLiteral("TTA : ") + lastLine);
        return percent;
    }
    case etWavPack:
        DebugMessage(QStringLiteral("Wavpack : ") + lastLine);
        if (toOutputList)
            toOutputList(lastLine);
        return ParseWavPackPercent(lastLine);
    case etFFmpegALAC:
        // The merge stage's length is the merge total, so ffmpeg's clock reads.
        return ParseClockProgress(lastLine, mergeTotalDuration);
    default:
        return commonProgress(kind, lastLine, mergeTotalDuration, toOutputList);
    }
}
