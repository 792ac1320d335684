#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// One REM line of a cue sheet: "REM GENRE Rock" gives Name "GENRE", Value "Rock".
struct TExtraComments {
    QString Name;
    QString Value;
};

// Sheet-level values. The three texts read "Unkown" until a line sets them
// (that spelling is the one the program has always shown).
class TCueInfo
{
public:
    QString FileName;
    QString Performer;
    QString Title;
    QList<TExtraComments> Comments;

    TCueInfo();
};

// The tag texts of one cue track; Spare is left empty by the parser.
struct TCueTrackTagInfo {
    QString Title;
    QString Performer;
    QString Album;
    QString SafeTitle;
    QString SafePerformer;
    QString SafeAlbum;
    QString Spare;
};

struct TCueTrackInfo {
    TCueTrackTagInfo TagInfo;
    qint64 StartMs = 0; // from the start of the audio file
    qint64 EndMs = 0;
    qint64 LengthMs = 0;
};

// The default of the sheet-level and track texts.
QString CueUnknownText();

// Drops < > : " / \ | ? * from a text; an empty result gives "Unknown".
QString CueSafeName(const QString &text);

// "mm:ss:ff" (75 frames a second) to milliseconds, rounded to the nearest
// millisecond. Anything but three parts of plain digits gives 0.
qint64 CueTimeToMs(const QString &time);

// Cue sheet text from raw bytes: a byte-order mark decides the encoding;
// without one, valid UTF-8 is read as UTF-8 and anything else as Windows-1252
// (the code page most sheets written on Windows use).
QString DecodeCueSheetText(const QByteArray &data);

// Reads one cue sheet: the audio file it names, the sheet-level performer,
// title and REM comments, and one record per audio track with its title,
// performer and start, end and length in milliseconds.
//
// Use: construct, AudioFilePath(), set TotalLengthMs to the audio file's
// length, Parse(), then read ErrorCode, TrackCount(), Tracks and Info.
class TCueSplitter
{
public:
    enum ErrorCodes { NoError = 0, SheetMissing = 1, SheetEmpty = 2, NoAudioTrack = 3 };

    TCueInfo Info;
    QVector<TCueTrackInfo> Tracks;
    QStringList SheetLines;
    int ErrorCode = NoError;
    QVector<int> TrackLines;
    qint64 TotalLengthMs = 0;
    QString SheetPath;

    explicit TCueSplitter(const QString &cuePath);

    // The cue file's folder + "/" + the file-name part of the first FILE
    // value (split at "/" and "\", so a sheet written on Windows with a full
    // path still names a file beside it). Empty, with ErrorCode 2, when the
    // sheet has no lines.
    QString AudioFilePath();
    void Parse();
    int TrackCount() const { return TrackLines.size(); }

private:
    void parseTrackBlocks();
    void setEndTimes();
};
