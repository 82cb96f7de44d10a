#include "annotate/utf8.h"

namespace annotate {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::uint32_t kFirstSupplementary = 0x10000;
constexpr std::uint32_t kHighSurrogate = 0xD800;
constexpr std::uint32_t kLowSurrogate = 0xDC00;

// The length of the well-formed sequence at s[i] (Unicode table 3-7), 0 when
// there is none.
std::size_t sequence_at(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    if (c < 0x80) return 1;
    std::size_t width = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        width = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        width = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        width = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + width > s.size() || at(i + 1) < low || at(i + 1) > high) return 0;
    for (std::size_t k = 2; k < width; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    }
    return width;
}

}  // namespace

std::string valid_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t width = sequence_at(s, i);
        if (width == 0) {
            out.append(kReplacement);
            ++i;
        } else {
            out.append(s.substr(i, width));
            i += width;
        }
    }
    return out;
}

std::vector<std::uint16_t> utf8_to_utf16(std::string_view s) {
    std::vector<std::uint16_t> units;
    units.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t width = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::uint32_t cp = width == 1 ? c : c & (0x7F >> width);
        for (std::size_t k = 1; k < width && i + k < s.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += width;
        if (cp >= kFirstSupplementary) {
            cp -= kFirstSupplementary;
            units.push_back(static_cast<std::uint16_t>(kHighSurrogate + (cp >> 10)));
            units.push_back(static_cast<std::uint16_t>(kLowSurrogate + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(cp));
        }
    }
    return units;
}

}  // namespace annotate
