#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text rules of the companion tools on UTF-8 bytes, the same as the program's
// own (Qt) rules for trimming and comparing names, so that a tool without Qt
// reads what the program wrote exactly as the program reads it.
namespace UnicodeText
{

// A blank as the program trims them: tab, line feed, vertical tab, form feed,
// carriage return, space, U+0085, U+00A0 and the Unicode space, line and
// paragraph separators (U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000).
bool IsBlank(char32_t c);

// The code point that begins at text[at] and its length in bytes. A byte
// that does not begin a well-formed sequence is one U+FFFD of length 1 (the
// program's decoder does the same). Surrogates written as three bytes
// (ED A0..BF xx, which only ToolTagFile::DecodeText produces) decode as themselves.
char32_t DecodeAt(std::string_view text, std::size_t at, std::size_t *length);

void AppendUtf8(std::string *out, char32_t c);

// The bytes as well-formed UTF-8: each byte that begins no well-formed
// sequence becomes U+FFFD.
std::string Sanitized(std::string_view bytes);

// The text without blanks at either end (text is well-formed).
std::string_view Trimmed(std::string_view text);

// True when the bytes, decoded, are all blanks (or none).
bool IsBlankText(std::string_view bytes);

// Whether text equals an ASCII name, letter case ignored as the program
// ignores it (Unicode simple case folding: U+212A KELVIN SIGN is "k" and
// U+017F LONG S is "s", like their ASCII letters).
bool EqualsIgnoringCase(std::string_view text, std::string_view asciiName);

} // namespace UnicodeText
