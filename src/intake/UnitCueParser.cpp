#include "intake/UnitCueParser.h"

#include "common/TextHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

const QString kRem = QStringLiteral("REM");
const QString kPerformer = QStringLiteral("PERFORMER");
const QString kTitle = QStringLiteral("TITLE");
const QString kFile = QStringLiteral("FILE");
const QString kTrack = QStringLiteral("TRACK");
const QString kIndex = QStringLiteral("INDEX");

const QChar kQuote = QLatin1Char('"');

// Keywords are recognised in any letter case at the start of a trimmed line,
// followed by a blank, a tab, a quote or the line's end ("TRACKS" is not
// "TRACK").
bool startsWithKeyword(const QString &trimmedLine, const QString &keyword)
{
    if (trimmedLine.left(keyword.size()).toUpper() != keyword)
        return false;
    if (trimmedLine.size() == keyword.size())
        return true;
    const QChar next = trimmedLine.at(keyword.size());
    return next.isSpace() || next == kQuote;
}

QString afterKeyword(const QString &trimmedLine, const QString &keyword)
{
    return trimmedLine.mid(keyword.size()).trimmed();
}

QStringList words(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

QString withoutEnclosingQuotes(QString text)
{
    if (text.startsWith(kQuote))
        text.remove(0, 1);
    if (text.endsWith(kQuote))
        text.chop(1);
    return text;
}

// A quoted value runs from its first quote to the last quote of the line, so
// quotes inside it stay ("Say "Hi" Now"); what follows the last quote (a
// FILE's type) goes. Without a closing quote the rest of the line is the
// value; an unquoted value is the whole text.
QString quotedValue(const QString &text)
{
    if (!text.startsWith(kQuote))
        return text.trimmed();
    const int close = text.lastIndexOf(kQuote);
    return (close > 0 ? text.mid(1, close - 1) : text.mid(1)).trimmed();
}

QString orUnknown(const QString &text)
{
    return text.isEmpty() ? CueUnknownText() : text;
}

QString performerValue(const QString &line)
{
    return orUnknown(quotedValue(afterKeyword(line, kPerformer)));
}

QString titleValue(const QString &line)
{
    return orUnknown(quotedValue(afterKeyword(line, kTitle)));
}

// The type words a FILE line may end with.
bool isFileType(const QString &word)
{
    static const QStringList types{QStringLiteral("WAVE"),     QStringLiteral("MP3"),
                                   QStringLiteral("AIFF"),     QStringLiteral("BINARY"),
                                   QStringLiteral("MOTOROLA"), QStringLiteral("FLAC"),
                                   QStringLiteral("WAV")};
    return types.contains(word.toUpper());
}

// "FILE "a b.flac" WAVE" and "FILE a b.flac WAVE" both give "a b.flac": an
// unquoted name is the text before its type word.
QString fileValue(const QString &line)
{
    const QString rest = afterKeyword(line, kFile);
    const bool closed = rest.startsWith(kQuote) && rest.lastIndexOf(kQuote) > 0;
    if (closed)
        return quotedValue(rest);
    const QString bare = rest.startsWith(kQuote) ? rest.mid(1).trimmed() : rest;
    const int blank = bare.lastIndexOf(QRegularExpression(QStringLiteral("\\s")));
    if (blank > 0 && isFileType(bare.mid(blank + 1)))
        return bare.left(blank).trimmed();
    return bare;
}

// "INDEX 01 04:10:37" gives "04:10:37", whatever the blanks between.
QString indexTime(const QString &line)
{
    const QStringList parts = words(withoutEnclosingQuotes(afterKeyword(line, kIndex)));
    return parts.size() >= 2 ? parts.at(1) : QString();
}

TExtraComments remValue(const QString &line)
{
    const QString text = afterKeyword(line, kRem);
    TExtraComments comment;
    const int blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        comment.Name = text.trimmed();
        return comment;
    }
    comment.Name = text.left(blank).trimmed();
    comment.Value = withoutEnclosingQuotes(text.mid(blank + 1).trimmed());
    return comment;
}

QStringList splitLines(const QString &text)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the final line end
    return lines;
}

bool isAbsoluteCuePath(const QString &path)
{
    if (path.startsWith(QLatin1Char('/')))
        return true; // also "//server/share" once backslashes are read as "/"
    return path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter();
}

// The number of an INDEX line ("INDEX 01 00:00:00" gives 1), -1 when it is
// not a number.
int indexNumber(const QString &line)
{
    const QStringList parts = words(withoutEnclosingQuotes(afterKeyword(line, kIndex)));
    const QString number = parts.value(0);
    return IsDigits(number) && number.size() <= 3 ? number.toInt() : -1;
}

// A TRACK line's number and whether it is an audio track: "TRACK 02 AUDIO",
// "track  02\taudio" alike. The number is -1 when it is not one.
struct TrackLine {
    bool audio = false;
    int number = -1;
};

TrackLine readTrackLine(const QString &line)
{
    const QStringList parts = words(afterKeyword(line, kTrack));
    TrackLine track;
    track.audio = parts.size() >= 2 && parts.at(1).toUpper() == QLatin1String("AUDIO");
    if (!parts.isEmpty() && IsDigits(parts.at(0)) && parts.at(0).size() <= 3)
        track.number = parts.at(0).toInt();
    return track;
}

QString twoDigits(int number)
{
    return (number < 10 ? QStringLiteral("0") : QString()) + QString::number(number);
}

// Which INDEX gives a track's start: INDEX 01; without it INDEX 00; without
// either the lowest number the block has. Later indexes (02 and on) mark
// places inside the track and never move its start.
int startRank(int number)
{
    if (number == 1)
        return 0;
    if (number == 0)
        return 1;
    return number < 0 ? 1000 : 1 + number;
}

} // namespace

TCueInfo::TCueInfo()
    : FileName(CueUnknownText()), Performer(CueUnknownText()), Title(CueUnknownText())
{
}

QString CueUnknownText()
{
    return QStringLiteral("Unknown");
}

QString CueSafeName(const QString &text)
{
    static const QString removed = QStringLiteral("<>:\"/\\|?*");
    QString safe;
    safe.reserve(text.size());
    for (QChar c : text) {
        if (!removed.contains(c))
            safe.append(c);
    }
    return safe.isEmpty() ? QStringLiteral("Unknown") : safe;
}

qint64 CueTimeToMs(const QString &time, bool *ok)
{
    if (ok)
        *ok = false;
    const QStringList parts = time.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return 0;
    qint64 values[3];
    for (int i = 0; i < 3; ++i) {
        // Nine digits at most keep the sum far inside 64 bits.
        if (!IsDigits(parts.at(i)) || parts.at(i).size() > 9)
            return 0;
        values[i] = parts.at(i).toLongLong();
    }
    if (ok)
        *ok = true;
    const qint64 frameMs = std::llround(double(values[2]) * 1000.0 / 75.0);
    return values[0] * 60000 + values[1] * 1000 + frameMs;
}

QString ResolveCueFilePath(const QString &sheetFolder, const QString &fileValue)
{
    QString value = fileValue;
    value.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (isAbsoluteCuePath(value))
        value = value.mid(value.lastIndexOf(QLatin1Char('/')) + 1);
    QStringList kept;
    for (const QString &part : value.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (kept.isEmpty())
                return QString(); // out of the sheet's folder
            kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    return sheetFolder + QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

QString DecodeCueSheetText(const QByteArray &data)
{
    if (const auto bom = QStringConverter::encodingForData(data)) {
        QStringDecoder decoder(*bom, QStringDecoder::Flag::ConvertInitialBom);
        QString text = decoder(data);
        if (text.startsWith(QChar(QChar::ByteOrderMark)))
            text.remove(0, 1);
        return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(data);
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid())
        return ansi(data);
    return QString::fromLatin1(data);
}

TCueSplitter::TCueSplitter(const QString &cuePath) : SheetPath(cuePath)
{
    QFile file(cuePath);
    if (!QFileInfo(cuePath).isFile() || !file.open(QIODevice::ReadOnly)) {
        ErrorCode = SheetMissing;
        return;
    }
    SheetLines = splitLines(DecodeCueSheetText(file.readAll()));
}

QString TCueSplitter::folder() const
{
    return QFileInfo(SheetPath).absolutePath();
}

QString TCueSplitter::AudioFilePath()
{
    if (SheetLines.isEmpty()) {
        if (ErrorCode == NoError)
            ErrorCode = SheetEmpty;
        return QString();
    }
    for (const QString &raw : std::as_const(SheetLines)) {
        const QString line = raw.trimmed();
        if (startsWithKeyword(line, kFile))
            return ResolveCueFilePath(folder(), fileValue(line));
    }
    return folder() + QLatin1Char('/');
}

QStringList TCueSplitter::AudioFilePaths() const
{
    QStringList paths;
    QSet<QString> values;
    for (const QString &raw : SheetLines) {
        const QString line = raw.trimmed();
        if (!startsWithKeyword(line, kFile))
            continue;
        const QString value = fileValue(line);
        if (values.contains(value))
            continue;
        values.insert(value);
        const QString path = ResolveCueFilePath(folder(), value);
        if (path.isEmpty() || !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

void TCueSplitter::Parse()
{
    if (SheetLines.isEmpty()) {
        // A sheet that could not be opened keeps its own code.
        if (ErrorCode == NoError)
            ErrorCode = SheetEmpty;
        return;
    }

    // The sheet's own PERFORMER and TITLE stand before its first TRACK line;
    // those after it belong to a track (audio or data) and never become the
    // album or the performer of other tracks.
    bool performerSeen = false;
    bool titleSeen = false;
    bool fileSeen = false;
    bool inTracks = false;
    for (int i = 0; i < SheetLines.size(); ++i) {
        const QString line = SheetLines.at(i).trimmed();
        if (startsWithKeyword(line, kRem))
            Info.Comments.append(remValue(line));
        if (!fileSeen && startsWithKeyword(line, kFile)) {
            Info.FileName = fileValue(line);
            fileSeen = true;
        }
        if (startsWithKeyword(line, kTrack)) {
            inTracks = true;
            if (readTrackLine(line).audio)
                TrackLines.append(i);
        }
        if (inTracks)
            continue;
        if (!performerSeen && startsWithKeyword(line, kPerformer)) {
            Info.Performer = performerValue(line);
            performerSeen = true;
        }
        if (!titleSeen && startsWithKeyword(line, kTitle)) {
            Info.Title = titleValue(line);
            titleSeen = true;
        }
    }

    parseTrackBlocks();
    UpdateEndTimes();

    if (ErrorCode == NoError && UsableTrackCount() == 0)
        ErrorCode = NoAudioTrack;
}

int TCueSplitter::UsableTrackCount() const
{
    return int(std::count_if(Tracks.cbegin(), Tracks.cend(),
                             [](const TCueTrackInfo &t) { return t.Problem.isEmpty(); }));
}

// Each track takes only what its own block says: a block runs from its TRACK
// line to the next TRACK line of any kind (so the TITLE and INDEX of a data
// track never reach an audio track). A track without its own TITLE is
// "Track NN", one without its own PERFORMER has the sheet's. The number is
// the one on the TRACK line (a data track before the audio keeps its place).
//
// The start is the block's INDEX 01 (see startRank), and the track's file is
// the FILE in force at that INDEX line: in the layout with one file per
// track, an INDEX 00 may stand before the next FILE line, in the file of the
// track before. A block without an INDEX, or whose start INDEX is not a time,
// gives a track with a Problem: it is left out, the others are not.
void TCueSplitter::parseTrackBlocks()
{
    // The FILE value in force at each line; lines before the first FILE line
    // take the first one.
    QStringList fileAt;
    fileAt.reserve(SheetLines.size());
    QString current;
    for (const QString &raw : std::as_const(SheetLines)) {
        const QString line = raw.trimmed();
        if (startsWithKeyword(line, kFile))
            current = fileValue(line);
        fileAt.append(current);
    }
    const QString firstFile = Info.FileName == CueUnknownText() ? QString() : Info.FileName;
    const auto fileOfLine = [&](int i) {
        return fileAt.at(i).isEmpty() ? firstFile : fileAt.at(i);
    };

    const QString sheetFolder = folder();
    const QString album = orUnknown(Info.Title);
    int previousNumber = 0;
    for (int k = 0; k < TrackLines.size(); ++k) {
        const int first = TrackLines.at(k);
        TCueTrackInfo work;
        const int number = readTrackLine(SheetLines.at(first).trimmed()).number;
        work.Number = number >= 0 ? number : previousNumber + 1;
        previousNumber = work.Number;
        int bestRank = std::numeric_limits<int>::max();
        bool startRead = false;
        QString startText;
        for (int i = first + 1; i < SheetLines.size(); ++i) {
            const QString line = SheetLines.at(i).trimmed();
            if (startsWithKeyword(line, kTrack))
                break;
            if (startsWithKeyword(line, kTitle)) {
                if (work.TagInfo.Title.isEmpty())
                    work.TagInfo.Title = quotedValue(afterKeyword(line, kTitle));
            } else if (startsWithKeyword(line, kPerformer)) {
                if (work.TagInfo.Performer.isEmpty())
                    work.TagInfo.Performer = quotedValue(afterKeyword(line, kPerformer));
            } else if (startsWithKeyword(line, kIndex)) {
                const int rank = startRank(indexNumber(line));
                if (rank <= bestRank) {
                    bestRank = rank;
                    startText = indexTime(line);
                    work.StartMs = CueTimeToMs(startText, &startRead);
                    work.FileName = fileOfLine(i);
                }
            }
        }
        TCueTrackTagInfo &tags = work.TagInfo;
        if (tags.Title.isEmpty())
            tags.Title = QStringLiteral("Track ") + twoDigits(work.Number);
        tags.SafeTitle = CueSafeName(tags.Title);
        if (tags.Performer.isEmpty())
            tags.Performer = Info.Performer;
        tags.SafePerformer = CueSafeName(tags.Performer);
        tags.Album = album;
        tags.SafeAlbum = CueSafeName(tags.Album);

        if (bestRank == std::numeric_limits<int>::max())
            work.Problem = QStringLiteral("it has no INDEX line");
        else if (!startRead)
            work.Problem = QStringLiteral("its start \"") + startText +
                           QStringLiteral("\" is not a time (mm:ss:ff)");
        if (work.FileName.isEmpty())
            work.FileName = fileOfLine(first); // no INDEX yet in the sheet
        work.AudioPath = ResolveCueFilePath(sheetFolder, work.FileName);
        Tracks.append(work);
    }
}

// A track ends where the next track that can be cut starts, when that one is
// in the same file, otherwise at the end of its own file; never past that
// end. A track left out for a bad start leaves its audio to the track before.
void TCueSplitter::UpdateEndTimes()
{
    const auto fileLength = [this](const QString &path) {
        const auto found = FileLengthsMs.constFind(path);
        return found != FileLengthsMs.constEnd() ? *found : TotalLengthMs;
    };
    for (int k = 0; k < Tracks.size(); ++k) {
        TCueTrackInfo &track = Tracks[k];
        int next = k + 1;
        while (next < Tracks.size() && !Tracks.at(next).Problem.isEmpty() &&
               Tracks.at(next).FileName == track.FileName)
            ++next;
        const qint64 fileEnd = fileLength(track.AudioPath);
        const bool nextInSameFile =
            next < Tracks.size() && Tracks.at(next).FileName == track.FileName;
        track.EndMs = nextInSameFile ? std::min(Tracks.at(next).StartMs, fileEnd) : fileEnd;
        track.LengthMs = track.EndMs - track.StartMs;
    }
}
