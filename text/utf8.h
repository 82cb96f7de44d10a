// UTF-8 written and checked in one place: the encoder every reader uses, the
// strict test of validity, and UTF-16 to and from UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// U+FFFD, which stands for what could not be read.
constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

// Appends `code_point` (at most U+10FFFF, not a surrogate) to `out`.
void append_utf8(char32_t code_point, std::string& out);

// Bytes the sequence led by `lead` takes; 1 for a byte that leads none.
std::size_t utf8_width(unsigned char lead);

// The bytes of the well-formed sequence at bytes[i] (Unicode table 3-7: no
// overlong forms, no surrogates, nothing above U+10FFFF); 0 when none starts there.
std::size_t utf8_sequence_at(std::string_view bytes, std::size_t i);

// The code point of the well-formed sequence of `width` bytes at bytes[i],
// as utf8_sequence_at measured it.
char32_t utf8_code_point(std::string_view bytes, std::size_t i, std::size_t width);

// Strict UTF-8: every sequence well formed, as utf8_sequence_at reads them.
bool is_valid_utf8(std::string_view bytes);

constexpr bool is_high_surrogate(char32_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}
constexpr bool is_low_surrogate(char32_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

// The UTF-16 code unit whose two bytes start at bytes[i].
char32_t utf16_unit(std::string_view bytes, std::size_t i, bool big_endian);

// UTF-16 code units (after any byte-order mark) as UTF-8. A lone surrogate or
// a dangling last byte becomes U+FFFD.
std::string utf16_to_utf8(std::string_view units, bool big_endian);

// `s` with each malformed sequence replaced by U+FFFD: one would make a
// workbook's XML unreadable.
std::string valid_utf8(std::string_view s);

// The code points of valid UTF-8 `s` as UTF-16 units.
std::vector<std::uint16_t> utf8_to_utf16(std::string_view s);

// The width of UTF-8 text in Latin characters, as a sheet's column width
// counts: a character outside ASCII (CJK, mostly) counts two.
double display_width(std::string_view utf8);

}  // namespace text
