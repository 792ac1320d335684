#pragma once

#include <string>
#include <string_view>
#include <vector>

// The tag file as the tag tool reads it, in plain C++: a small INI file the
// program's job builder writes (builders/TagFile.h, builders/TagStage.h) and
// this reader takes exactly as the program's own reader does:
// - UTF-8 (a byte-order mark is skipped; bytes that are not UTF-8 read as
//   U+FFFD), or UTF-16 after a UTF-16 byte-order mark;
// - lines end in CR LF, LF or CR; "[name]" opens a section, "key=value" sets a
//   key, lines beginning with ";" are comments; names compare without regard
//   to case and the first match wins;
// - a value is trimmed and one pair of enclosing double or single quotes is
//   removed;
// - a value with line breaks is the companion key "<key>.escaped" ("\\", "\r"
//   and "\n" written as escapes) while it still matches its main key, whose
//   text holds each break as a blank.
namespace ToolTagFile
{

enum class Family { Mp4, Id3v2, Ogg, Wma, Alac, Flac, Apev2, Wav };

// The keys of section "tag", in the order the program writes them.
enum class Field {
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
constexpr int FieldCount = int(Field::Cover) + 1;

// "Title", "Artist", ..., "REPLAYGAIN_TRACK_PEAK", "Cover".
const char *KeyName(Field field);
// The family a "type" value names (trimmed, letter case ignored); false when
// it names none.
bool FamilyFromName(std::string_view name, Family *family);

class Contents
{
public:
    // The file's bytes as read from disk.
    static Contents FromBytes(std::string_view bytes);

    // Section "taginfo", key "type"; empty when absent.
    std::string typeName() const;
    // The value of a field, its line breaks restored; empty when absent.
    std::string value(Field field) const;
    // Whether "writetag" holds a non-zero integer.
    bool writeTag() const;

private:
    struct Line {
        bool isSection = false;
        std::string name;  // the section's or the key's name; empty for other lines
        std::string value; // a key's raw text after "="
    };

    // The key's value as read (trimmed, unquoted), or nullptr when absent.
    bool find(std::string_view section, std::string_view key, std::string *value) const;

    std::vector<Line> m_lines;
};

// The bytes of a tag file as UTF-8 text, decoded as the program decodes them.
// UTF-16 surrogates without their pair stay in it (as three bytes each, the
// program keeps them until it writes them out); ExternalText replaces them.
std::string DecodeText(std::string_view bytes);
// The text with each unpaired surrogate written as "?", as the program writes
// such text out.
std::string ExternalText(std::string_view text);

// The value of a raw INI text: trimmed, one pair of enclosing quotes removed.
std::string_view UnquotedValue(std::string_view raw);
// The escapes of a companion key undone ("\\", "\r", "\n"; any other
// backslash is kept).
std::string UnescapedLineBreaks(std::string_view escaped);
// An integer as the program reads one (ASCII blanks around it, an optional
// sign, decimal digits, within the range of int); false otherwise.
bool ParseInteger(std::string_view text, int *value);

} // namespace ToolTagFile
