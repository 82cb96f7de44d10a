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

namespace gbk {
constexpr unsigned char kFullWidthRow = 0xA3;
constexpr unsigned char kFullWidthFirst = 0xA1;  // ！
constexpr unsigned char kFullWidthLast = 0xFD;   // ｝ (A3 FE is ￣, no ASCII form)
constexpr unsigned char kFullWidthToAscii = 0x80;
constexpr unsigned char kSymbolRow = 0xA1;
constexpr unsigned char kIdeographicSpace = 0xA1;
constexpr unsigned char kEmDash = 0xAA;     // A1 AA —
constexpr unsigned char kWideTilde = 0xAB;  // A1 AB ～
constexpr unsigned char kPunctuationRow = 0xA8;
constexpr unsigned char kEnDash = 0x43;         // A8 43 –
constexpr unsigned char kHorizontalBar = 0x44;  // A8 44 ―
constexpr unsigned char kHyphenRow = 0xA9;
constexpr unsigned char kHyphen = 0x5C;            // A9 5C ‐
constexpr unsigned char kSmallHyphenMinus = 0x81;  // A9 81 ﹣

}  // namespace gbk

// The character starting at byte `i` (< s.size()): full-width ASCII forms
// (A3 A1..A3 FD) and the small hyphen-minus as ASCII, the ideographic space
// (A1 A1) and the tab, CR and LF of a cell or a pasted range as ' '. A lead byte
// at the very end stands alone, as the text operations treat it. Inline: it
// runs once per character of every text recognized.
inline FoldedChar fold_char(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
        const bool space = lead == '\t' || lead == '\r' || lead == '\n';
        return {space ? static_cast<unsigned char>(' ') : lead, 1};
    }
    if (i + 1 >= s.size()) return {kOtherWide, 1};
    const auto trail = static_cast<unsigned char>(s[i + 1]);
    if (lead == gbk::kFullWidthRow && trail >= gbk::kFullWidthFirst && trail <= gbk::kFullWidthLast)
        return {static_cast<unsigned char>(trail - gbk::kFullWidthToAscii), 2};
    if (lead == gbk::kSymbolRow) {
        if (trail == gbk::kIdeographicSpace) return {' ', 2};
        if (trail == gbk::kEmDash || trail == gbk::kWideTilde) return {kWideDash, 2};
    }
    if (lead == gbk::kPunctuationRow && (trail == gbk::kEnDash || trail == gbk::kHorizontalBar))
        return {kWideDash, 2};
    if (lead == gbk::kHyphenRow && trail == gbk::kHyphen) return {kWideDash, 2};
    if (lead == gbk::kHyphenRow && trail == gbk::kSmallHyphenMinus) return {'-', 2};
    return {kOtherWide, 2};
}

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
