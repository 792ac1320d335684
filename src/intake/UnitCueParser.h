#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// One REM line of a cue sheet: "REM GENRE Rock" gives Name "GENRE", Value "Rock".
struct TExtraComments {
    QString Name;
    QString Value;
};

// Sheet-level values. The three texts read "Unknown" until a line sets them
// (tags and file names of tracks a sheet leaves unnamed carry it).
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
    int Number = 0;     // the number on its TRACK line
    qint64 StartMs = 0; // from the start of the track's audio file
    qint64 EndMs = 0;
    qint64 LengthMs = 0;
    // The FILE value in force at the track's start INDEX line, as written,
    // and the path it resolves to (see ResolveCueFilePath); the path is empty
    // when the value leaves the sheet's folder.
    QString FileName;
    QString AudioPath;
    // Why the track cannot be cut (no INDEX, a start that is not a time);
    // empty for a good track. The caller leaves such a track out, alone.
    QString Problem;
};

// The default of the sheet-level and track texts.
QString CueUnknownText();

// Drops < > : " / \ | ? * from a text; an empty result gives "Unknown".
QString CueSafeName(const QString &text);

// "mm:ss:ff" (75 frames a second) to milliseconds, rounded to the nearest
// millisecond. Anything but three parts of plain digits gives 0, and false
// in ok.
qint64 CueTimeToMs(const QString &time, bool *ok = nullptr);

// The path a FILE value names, for a sheet in sheetFolder. Backslashes are
// read as separators (sheets written on Windows). A relative value is taken
// below the sheet's folder, sub-folders included; one that climbs out of it
// ("../x.wav", "a/../../x.wav") gives an empty text, so it is refused rather
// than read from somewhere the user did not add. An absolute value (a drive
// letter, a UNC or a "/" path) is a rip's path on the machine that wrote the
// sheet: its file name is looked for beside the sheet.
QString ResolveCueFilePath(const QString &sheetFolder, const QString &fileValue);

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
//
// Keywords are read in any letter case and with any blanks or tabs between
// their words. The sheet's PERFORMER and TITLE are the ones before its first
// TRACK line; each track has only its own block's values, else the sheet's
// performer and the title "Track NN". A quoted value runs to the last quote
// of its line; an unquoted FILE name is the text before its type word. Data
// tracks are no tracks, and the audio tracks keep the numbers the sheet gives
// them.
//
// A sheet may name one FILE per track (or per group of tracks): each track
// is read from the file in force at its start INDEX. Before Parse(), the
// caller gives the length of every file AudioFilePaths() lists in
// FileLengthsMs (TotalLengthMs stands for the first file when it is not
// there). A track ends where the next track starts when that track is in the
// same file, otherwise at the end of its own file; so a pregap (INDEX 00)
// written at the end of the previous file stays with the previous track, as
// it does within one file.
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
    QHash<QString, qint64> FileLengthsMs; // by resolved path

    explicit TCueSplitter(const QString &cuePath);

    // The path the first FILE value names (ResolveCueFilePath): empty when it
    // leaves the sheet's folder; the folder itself when there is no FILE
    // line. Empty, with ErrorCode 2, when the sheet has no lines.
    QString AudioFilePath();
    // Every distinct file the FILE lines name, resolved, in sheet order; a
    // value that leaves the sheet's folder gives an empty text in its place.
    QStringList AudioFilePaths() const;
    void Parse();
    // Sets every track's end and length again from FileLengthsMs and
    // TotalLengthMs (Parse does this too): for a caller that learns the
    // lengths of only the files the parsed tracks use.
    void UpdateEndTimes();
    int TrackCount() const { return TrackLines.size(); }
    // The tracks without a Problem. A sheet with none gets ErrorCode 3.
    int UsableTrackCount() const;

private:
    QString folder() const;
    void parseTrackBlocks();
};
