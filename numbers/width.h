// Reading GBK text one character at a time as the half-width character it
// stands for, so the number grammar sees "ＧＢ／Ｔ５０００１" as "GB/T50001".
#pragma once

#include <cstddef>
#include <string_view>

namespace numbers {

// Folded values for characters that have no half-width ASCII form.
constexpr unsigned char kOtherWide = 0x80;  // any other double-byte character
constexpr unsigned char kWideDash = 0x81;   // — – ― ‐ ～: year separators only

struct FoldedChar {
    unsigned char c;    // the ASCII byte, kOtherWide or kWideDash
    std::size_t width;  // bytes the character takes in the input (1 or 2)
};

// The character starting at byte `i` (< s.size()): full-width ASCII forms
// (A3 A1..A3 FD) as ASCII, the ideographic space (A1 A1) as ' '. A lead byte
// at the very end stands alone, as the text operations treat it.
FoldedChar fold_char(std::string_view s, std::size_t i);

inline bool is_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}
inline bool is_letter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool is_alnum(unsigned char c) {
    return is_digit(c) || is_letter(c);
}
inline char upper(unsigned char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

}  // namespace numbers
