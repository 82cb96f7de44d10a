#include "annotate/utf8.h"

#include "text/utf8.h"

namespace annotate {
namespace {

constexpr std::uint32_t kFirstSupplementary = 0x10000;
constexpr std::uint32_t kHighSurrogate = 0xD800;
constexpr std::uint32_t kLowSurrogate = 0xDC00;

}  // namespace

std::string valid_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t width = text::utf8_sequence_at(s, i);
        if (width == 0) {
            out.append(text::kUtf8Replacement);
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
