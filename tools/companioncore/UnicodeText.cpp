/*
 * Decodes, repairs, trims and compares UTF-8 text without any library beyond the standard one.
 * DecodeAt is the base: the other functions step through the bytes by the length it reports, which
 * is at least 1, so their loops always advance. Malformed input is never an error; it shows up as
 * U+FFFD.
 */
#include "UnicodeText.h"

namespace UnicodeText
{

namespace
{

constexpr char32_t Replacement = 0xFFFD;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

char asciiLower(char32_t c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
}

} // namespace

bool IsBlank(char32_t c)
{
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D))
        return true;
    if (c < 0x80)
        return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Requires at < text.size(). The length stays 1 until the whole sequence has passed its checks, so
// a broken one costs a single byte and decoding resumes at the next: E2 82 41 gives U+FFFD,
// U+FFFD, "A".
char32_t DecodeAt(std::string_view text, std::size_t at, std::size_t *length)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    *length = 1;
    if (lead < 0x80)
        return lead;
    std::size_t size;
    char32_t c;
    char32_t least;
    // C0 and C1 could only begin overlong forms of ASCII, so they are not accepted as lead bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return Replacement;
    }
    if (at + size > text.size())
        return Replacement;
    for (std::size_t i = 1; i < size; ++i) {
        if (!isContinuation(byte(at + i)))
            return Replacement;
        // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 << 6 | 0x29 =
        // 0xE9.
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // Rejects code points written with more bytes than they need, such as E0 80 80, and those
    // beyond the Unicode range.
    if (c < least || c > 0x10FFFF)
        return Replacement;
    *length = size;
    return c;
}

void AppendUtf8(std::string *out, char32_t c)
{
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (c >> 18)));
        out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

std::string Sanitized(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t length;
        const char32_t c = DecodeAt(bytes, at, &length);
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        // Length tells a bad byte from a genuine U+FFFD in the text, which takes three bytes (EF
        // BF BD) and is copied as it is.
        if (surrogate || (c == Replacement && length == 1))
            AppendUtf8(&out, Replacement);
        else
            out.append(bytes.substr(at, length));
        // A surrogate advances one byte only; its two remaining bytes are then stray
        // continuations, so ED A0 80 becomes three U+FFFD.
        at += surrogate ? 1 : length;
    }
    return out;
}

std::string_view Trimmed(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t length;
        if (!IsBlank(DecodeAt(text, begin, &length)))
            break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        // Steps back to the lead byte of the last character: for "a" followed by U+3000 (E3 80
        // 80), start goes from 3 to 1.
        while (start > begin && isContinuation(static_cast<unsigned char>(text[start])))
            --start;
        std::size_t length;
        // The character must end exactly at end; otherwise stray continuation bytes follow it and
        // the trimming stops.
        if (!IsBlank(DecodeAt(text, start, &length)) || start + length != end)
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool IsBlankText(std::string_view bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t length;
        if (!IsBlank(DecodeAt(bytes, at, &length)))
            return false;
        at += length;
    }
    return true;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view asciiName)
{
    std::size_t at = 0;
    for (const char wanted : asciiName) {
        if (at >= text.size())
            return false;
        std::size_t length;
        char32_t c = DecodeAt(text, at, &length);
        at += length;
        if (c == 0x212A)
            c = 'k';
        else if (c == 0x017F)
            c = 's';
        // The test for non-ASCII comes first because asciiLower narrows to char and would cut
        // larger code points down to a wrong letter.
        if (c >= 0x80 || asciiLower(c) != asciiLower(char32_t(wanted)))
            return false;
    }
    return at == text.size();
}

} // namespace UnicodeText
