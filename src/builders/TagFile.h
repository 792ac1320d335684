#pragma once

#include "common/IniFile.h"

#include <QList>
#include <QString>

// The tag file: a small UTF-8 INI file that the job builder writes into the
// temporary folder and the tag tool (labelwright) reads. Section "taginfo"
// holds "type", the tag family; section "tag" holds the values under the keys
// listed by TagField, in that writing order.
//
// Values are stored so that they read back exactly: the INI layer keeps
// quotes, backslashes and leading or trailing blanks. A line break cannot live
// in a line-based file, so the main key of a value with a line break holds the
// value with each break as a blank (what any INI reader shows), and a companion
// key, the key name + ".escaped", holds the whole value with "\" written "\\",
// a carriage return "\r" and a line feed "\n". The companion is used only while
// it still matches its main key, so a main key rewritten by another writer is
// never shadowed by an old companion. Values without a line break are written
// exactly as the plain format describes and get no companion.

enum class TagFamily { Mp4, Id3v2, Ogg, Wma, Alac, Flac, Apev2, Wav };

// "mp4", "id3v2", "ogg", "wma", "alac", "flac", "apev2", "wav".
QString TagFamilyName(TagFamily family);
// The family of a "type" value (compared without regard to case); false when
// the text names none.
bool TagFamilyFromName(const QString &name, TagFamily *family);

enum class TagField {
    Title,
    Artist,
    Album,
    Genre,
    Date,
    TrackNo,
    TrackTotal,
    WriteTag, // "1" or "0": whether the encoder's name goes into the file
    Tool,     // the encoder's name
    DiscNo,
    DiscTotal,
    Comment,
    AlbumArtist,
    Composer,
    NameSort, // title sort name
    ArtistSort,
    AlbumArtistSort,
    AlbumSort,
    AlbumGain,
    AlbumPeak,
    TrackGain,
    TrackPeak,
    Cover // path of the picture to embed as front cover
};

class TagFile
{
public:
    static const QString InfoSection;   // "taginfo"
    static const QString TagSection;    // "tag"
    static const QString TypeKey;       // "type"
    static const QString EscapedSuffix; // ".escaped"

    // Every field in the order the builder writes them.
    static QList<TagField> fieldsInWritingOrder();
    static QString keyName(TagField field);

    // The bound a tag file is read within when no other is given (MB).
    static constexpr int DefaultReadLimitMb = 50;

    TagFile() = default;
    // Reads the file when it exists; keys not set again keep their values. It
    // is read only when it is a regular file (after links) of at most
    // limitBytes: a FIFO or a link to a device in its place is neither waited
    // on nor read, and readProblem() says why nothing was read.
    explicit TagFile(const QString &path,
                     qint64 limitBytes = qint64(DefaultReadLimitMb) * 1024 * 1024);

    QString path() const { return m_ini.path(); }
    bool exists() const;
    // Why a file at the path was not read ("<path> is not a regular file",
    // "<path> is larger than 50 MB", ...); empty when it was read or is absent.
    QString readProblem() const { return m_readProblem; }

    QString typeName() const;
    void setType(TagFamily family);
    void setTypeName(const QString &name);

    bool hasValue(TagField field) const;
    QString value(TagField field) const;
    void setValue(TagField field, const QString &value);
    bool writeTag() const;
    void setWriteTag(bool on);

    bool save() const;
    QString toText() const { return m_ini.toText(); }
    static TagFile fromText(const QString &text);

    // The companion-key escape, public for its tests and for readers of the
    // file written elsewhere.
    static QString escapeLineBreaks(const QString &value);
    static QString unescapeLineBreaks(const QString &escaped);

private:
    IniFile m_ini;
    QString m_readProblem;
};
