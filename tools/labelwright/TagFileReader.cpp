/*
 * Turns the bytes of a tag file into typed answers about its type, its fields and the writetag
 * switch. FromBytes decodes the bytes to UTF-8 and splits them into a flat list of section and key
 * lines; raw values are kept, and quotes and escapes are undone at lookup. The public getters go
 * through find(), which walks that list in file order. Text leaves typeName() and value() through
 * ExternalText, so unpaired surrogates survive comparisons inside the reader but not the way out.
 */
#include "TagFileReader.h"

#include "UnicodeText.h"

#include <climits>

namespace ToolTagFile
{

namespace
{

struct FamilyName {
    Family family;
    const char *name;
};

const FamilyName kFamilies[] = {
    {Family::Mp4, "mp4"},     {Family::Id3v2, "id3v2"}, {Family::Ogg, "ogg"},
    {Family::Wma, "wma"},     {Family::Alac, "alac"},   {Family::Flac, "flac"},
    {Family::Apev2, "apev2"}, {Family::Wav, "wav"},
};

// Indexed by Field.
const char *const kKeys[FieldCount] = {
    "Title",
    "Artist",
    "Album",
    "Genre",
    "Date",
    "TrackNo",
    "TrackTotal",
    "writetag",
    "tool",
    "DiscNo",
    "DiscTotal",
    "Comment",
    "AlbumArtist",
    "Composer",
    "NameSort",
    "ArtistSort",
    "AlbumArtistSort",
    "AlbumSort",
    "REPLAYGAIN_ALBUM_GAIN",
    "REPLAYGAIN_ALBUM_PEAK",
    "REPLAYGAIN_TRACK_GAIN",
    "REPLAYGAIN_TRACK_PEAK",
    "Cover",
};

const char kInfoSection[] = "taginfo";
const char kTagSection[] = "tag";
const char kTypeKey[] = "type";
// Appended to a key name to form its companion, as in "Comment.escaped".
const char kEscapedSuffix[] = ".escaped";

bool isAsciiBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// A UTF-16 text after its byte-order mark; an odd last byte is dropped, a
// second byte-order mark skipped, pairs of surrogates joined.
std::string decodeUtf16(std::string_view bytes, bool littleEndian)
{
    const std::size_t units = bytes.size() / 2;
    const auto unit = [&](std::size_t i) {
        const unsigned a = static_cast<unsigned char>(bytes[2 * i]);
        const unsigned b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return char32_t(littleEndian ? (b << 8 | a) : (a << 8 | b));
    };
    std::string out;
    out.reserve(units * 2);
    std::size_t i = units > 0 && unit(0) == 0xFEFF ? 1 : 0;
    for (; i < units; ++i) {
        const char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            const char32_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each surrogate carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600. The extra ++i steps over the low half, which would otherwise be
                // written a second time.
                UnicodeText::AppendUtf8(&out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        UnicodeText::AppendUtf8(&out, c); // a lone surrogate stays as three bytes
    }
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Line breaks as blanks, the way the program stores a value in one line.
std::string breaksAsBlanks(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // CR LF counts as one break, so "a\r\nb" becomes "a b" with a single blank. value()
        // compares this result with the main key, so the number of blanks matters.
        if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
            ++i;
        out.push_back(c == '\r' || c == '\n' ? ' ' : c);
    }
    return out;
}

} // namespace

const char *KeyName(Field field)
{
    // The enum value is the index, so a change to the order of Field needs the same change in
    // kKeys, or values are looked up under the wrong key.
    return kKeys[int(field)];
}

bool FamilyFromName(std::string_view name, Family *family)
{
    const std::string_view trimmed = UnicodeText::Trimmed(name);
    for (const FamilyName &f : kFamilies) {
        if (UnicodeText::EqualsIgnoringCase(trimmed, f.name)) {
            *family = f.family;
            return true;
        }
    }
    return false;
}

std::string DecodeText(std::string_view bytes)
{
    // The mark FF FE means little-endian and FE FF big-endian, so the first byte alone settles the
    // order. This branch returns before Sanitized, which is how lone surrogates get into the
    // decoded text.
    if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF"))
        return decodeUtf16(bytes.substr(2), bytes[0] == '\xFF');
    const std::string_view bom = "\xEF\xBB\xBF";
    if (startsWith(bytes, bom)) {
        // The program's decoder skips one more mark after the one it looked for.
        bytes.remove_prefix(bom.size());
        if (startsWith(bytes, bom))
            bytes.remove_prefix(bom.size());
    }
    return UnicodeText::Sanitized(bytes);
}

std::string ExternalText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const unsigned char next =
            i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // In UTF-8 form the surrogates D800 to DFFF are ED, then A0 to BF, then one more byte. ED
        // followed by 80 to 9F is an ordinary character and must pass. The three bytes become one
        // "?", hence the jump by two on top of the loop's own step.
        if (c == 0xED && next >= 0xA0 && next <= 0xBF && i + 2 < text.size()) {
            out.push_back('?');
            i += 2;
            continue;
        }
        out.push_back(char(c));
    }
    return out;
}

std::string_view UnquotedValue(std::string_view raw)
{
    const std::string_view value = UnicodeText::Trimmed(raw);
    // The size check keeps a lone quote from being taken as both ends of a pair. Blanks inside the
    // quotes survive because trimming comes first. The result is a view into raw, so it is valid
    // only as long as that text.
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string UnescapedLineBreaks(std::string_view escaped)
{
    std::string out;
    out.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        // A backslash at the very end has nothing to escape and is copied as it is.
        if (c != '\\' || i + 1 >= escaped.size()) {
            out.push_back(c);
            continue;
        }
        const char next = escaped[i + 1];
        if (next == '\\')
            out.push_back('\\');
        else if (next == 'r')
            out.push_back('\r');
        else if (next == 'n')
            out.push_back('\n');
        else {
            out.push_back(c); // not an escape: kept as written
            // Skips the ++i below, so the character after the backslash gets its own turn: "\x"
            // comes out as both characters.
            continue;
        }
        ++i;
    }
    return out;
}

bool ParseInteger(std::string_view text, int *value)
{
    while (!text.empty() && isAsciiBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiBlank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    long long magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        // Checked after each digit, so the long long cannot overflow however long the text is. One
        // more than INT_MAX is let through because INT_MIN has that magnitude; with a 32-bit int,
        // 2147483648 passes here and is then accepted only with a minus sign.
        if (magnitude > 1LL + INT_MAX)
            return false;
    }
    const long long result = negative ? -magnitude : magnitude;
    if (result < INT_MIN || result > INT_MAX)
        return false;
    *value = int(result);
    return true;
}

// Lines that are neither a section nor a key with a name are dropped here, so find() meets nothing
// else. The order of the file is kept, as the first match wins and a key belongs to the section
// line before it.
Contents Contents::FromBytes(std::string_view bytes)
{
    const std::string text = DecodeText(bytes);
    Contents contents;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        const std::string_view raw = std::string_view(text).substr(
            at, end == std::string::npos ? std::string::npos : end - at);
        if (end == std::string::npos)
            at = text.size();
        else
            at =
                end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);

        Line line;
        const std::string_view trimmed = UnicodeText::Trimmed(raw);
        if (startsWith(trimmed, "[")) {
            const std::size_t close = trimmed.find(']');
            // A line that begins with "[" but has no "]" is dropped, even when it holds "=". For
            // "[tag]" close is 4, and the three characters from index 1 are the name.
            if (close != std::string_view::npos) {
                line.isSection = true;
                line.name = UnicodeText::Trimmed(trimmed.substr(1, close - 1));
            }
        } else if (!startsWith(trimmed, ";")) {
            // The first "=" divides the line, so later ones belong to the value: "Title=a=b" gives
            // "a=b".
            const std::size_t eq = raw.find('=');
            if (eq != std::string_view::npos && eq > 0) {
                line.name = UnicodeText::Trimmed(raw.substr(0, eq));
                line.value = raw.substr(eq + 1);
            }
        }
        // A section with an empty name is kept too, since it still ends the section before it.
        if (line.isSection || !line.name.empty())
            contents.m_lines.push_back(std::move(line));
    }
    return contents;
}

// Searches the first section of that name and no later one with the same name. *value is left
// untouched when nothing matches; typeName() and value() rely on this to get an empty string for
// an absent key.
bool Contents::find(std::string_view section, std::string_view key, std::string *value) const
{
    std::size_t i = 0;
    while (i < m_lines.size() &&
           !(m_lines[i].isSection && UnicodeText::EqualsIgnoringCase(m_lines[i].name, section)))
        ++i;
    // The ++i steps past the section line itself. When the section was not found, i is already at
    // the end and the loop does not run.
    for (++i; i < m_lines.size() && !m_lines[i].isSection; ++i) {
        if (UnicodeText::EqualsIgnoringCase(m_lines[i].name, key)) {
            *value = UnquotedValue(m_lines[i].value);
            return true;
        }
    }
    return false;
}

std::string Contents::typeName() const
{
    std::string type;
    find(kInfoSection, kTypeKey, &type);
    return ExternalText(type);
}

std::string Contents::value(Field field) const
{
    const std::string key = KeyName(field);
    std::string plain;
    find(kTagSection, key, &plain);
    std::string escaped;
    if (find(kTagSection, key + kEscapedSuffix, &escaped)) {
        // The companion counts only while its main key still shows the same
        // value with blanks for the breaks.
        std::string full = UnescapedLineBreaks(escaped);
        // Main key "a b" with companion "a\nb" matches, and the text with the real break is
        // returned. If the main key has since been changed to "c", the companion is stale and "c"
        // is returned.
        if (breaksAsBlanks(full) == plain)
            return ExternalText(full);
    }
    return ExternalText(plain);
}

bool Contents::writeTag() const
{
    std::string text;
    int number = 0;
    // Any non-zero integer switches it on, "2" and "-1" included; an absent key or text that is
    // not an integer leaves it off.
    return find(kTagSection, KeyName(Field::WriteTag), &text) && ParseInteger(text, &number) &&
           number != 0;
}

} // namespace ToolTagFile
