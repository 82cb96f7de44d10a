/*
 * Folds the GBK character at byte `i` to its half-width value and byte width, using its own copies
 * of the row and trail byte constants. Tab, CR, LF and the small hyphen-minus are not folded here:
 * they come back as themselves and as kOtherWide.
 */
#include "numbers/width.h"

namespace numbers {
namespace {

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
constexpr unsigned char kHyphen = 0x5C;  // A9 5C ‐

}  // namespace

FoldedChar fold_char(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) return {lead, 1};
    // A lead byte with no trail byte counts as one byte, so a caller stepping by width never reads
    // past the end.
    if (i + 1 >= s.size()) return {kOtherWide, 1};
    const auto trail = static_cast<unsigned char>(s[i + 1]);
    if (lead == kFullWidthRow && trail >= kFullWidthFirst && trail <= kFullWidthLast)
        return {static_cast<unsigned char>(trail - kFullWidthToAscii), 2};
    if (lead == kSymbolRow) {
        if (trail == kIdeographicSpace) return {' ', 2};
        if (trail == kEmDash || trail == kWideTilde) return {kWideDash, 2};
    }
    if (lead == kPunctuationRow && (trail == kEnDash || trail == kHorizontalBar))
        return {kWideDash, 2};
    if (lead == kHyphenRow && trail == kHyphen) return {kWideDash, 2};
    return {kOtherWide, 2};
}

}  // namespace numbers
