/*
 * Encodes code points as UTF-8, checks UTF-8 against the strict well-formedness rules, and
 * converts between UTF-16 bytes and UTF-8. utf8_sequence_at is the one check that is_valid_utf8
 * and valid_utf8 build on, and utf8_code_point expects a width it returned. utf16_to_utf8 reads
 * units with utf16_unit and writes them with append_utf8. utf8_to_utf16 goes the other way,
 * splitting code points from U+10000 up into surrogate pairs. display_width counts characters
 * rather than bytes.
 */
#include "text/utf8.h"

#include <cstdint>
#include <cstring>

namespace text {
namespace {

constexpr std::uint32_t kFirstSupplementary = 0x10000;
constexpr std::uint32_t kHighSurrogate = 0xD800;
constexpr std::uint32_t kLowSurrogate = 0xDC00;

// True for a byte of the form 10xxxxxx, which only ever follows a lead byte.
bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

// The byte count follows the value: below 0x80 one byte, below 0x800 two, below 0x10000 three,
// else four. For example U+00E9 gives 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | (0xE9 & 0x3F) = 0xA9.
void append_utf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        const char bytes[] = {static_cast<char>(0xC0 | (cp >> 6)),
                              static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(bytes, sizeof bytes);
    } else if (cp < 0x10000) {
        const char bytes[] = {static_cast<char>(0xE0 | (cp >> 12)),
                              static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                              static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(bytes, sizeof bytes);
    } else {
        const char bytes[] = {
            static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(bytes, sizeof bytes);
    }
}

// Continuation bytes, 0xC0, 0xC1 and 0xF5 to 0xFF start no sequence and report 1, the same as
// ASCII, so a caller tells them apart by checking for ASCII first.
std::size_t utf8_width(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

std::size_t utf8_sequence_at(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    if (c < 0x80) return 1;
    const std::size_t width = utf8_width(c);
    // Width 1 here means a byte that starts nothing. A sequence that would run past the end of s
    // is refused before any of its bytes is read.
    if (width == 1 || i + width > s.size()) return 0;
    // The second byte's range rules out overlong forms, surrogates and
    // code points above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    // E0 80 80 would be an overlong U+0000 and fails the raised floor of 0xA0. ED A0 80 would be
    // the surrogate U+D800 and fails the ceiling of 0x9F.
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    // Bytes after the second only need to be continuation bytes, since the second byte's range
    // already bounds the value.
    for (std::size_t k = 2; k < width; ++k) {
        if (!continuation(at(i + k))) return 0;
    }
    return width;
}

char32_t utf8_code_point(std::string_view s, std::size_t i, std::size_t width) {
    static constexpr unsigned char kLeadBits[] = {0x7F, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = static_cast<unsigned char>(s[i]) & kLeadBits[width];
    // Each continuation byte adds six bits: E4 B8 AD gives 0x4 << 12 | 0x38 << 6 | 0x2D = U+4E2D.
    for (std::size_t k = 1; k < width; ++k)
        cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

bool is_valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        // When all eight bytes have their top bit clear they are all ASCII and are skipped at
        // once. memcpy reads them at any alignment.
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        // Any other stretch, the final fewer than eight bytes included, is read one sequence at a
        // time.
        const std::size_t width = utf8_sequence_at(s, i);
        if (width == 0) return false;
        i += width;
    }
    return true;
}

char32_t utf16_unit(std::string_view bytes, std::size_t i, bool big_endian) {
    const auto hi = static_cast<unsigned char>(bytes[big_endian ? i : i + 1]);
    const auto lo = static_cast<unsigned char>(bytes[big_endian ? i + 1 : i]);
    return (char32_t{hi} << 8) | lo;
}

std::string utf16_to_utf8(std::string_view units, bool big_endian) {
    std::string out;
    // Every unit makes at most three UTF-8 bytes; a pair makes four from two.
    out.reserve(units.size() / 2 * 3 + kUtf8Replacement.size());
    std::size_t i = 0;
    // Steps two bytes per unit. A trailing odd byte leaves the loop and is handled after it.
    for (; i + 2 <= units.size(); i += 2) {
        const char32_t u = utf16_unit(units, i, big_endian);
        // A high surrogate pairs only with a low one in the very next unit. For example D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (is_high_surrogate(u) && i + 4 <= units.size()) {
            const char32_t low = utf16_unit(units, i + 2, big_endian);
            if (is_low_surrogate(low)) {
                append_utf8(
                    kFirstSupplementary + ((u - kHighSurrogate) << 10) + (low - kLowSurrogate),
                    out);
                // With the loop's own step, this passes over both units of the pair.
                i += 2;
                continue;
            }
        }
        // A surrogate that reaches this point is unpaired and cannot be encoded.
        if (is_high_surrogate(u) || is_low_surrogate(u)) {
            out.append(kUtf8Replacement);
        } else {
            append_utf8(u, out);
        }
    }
    if (i < units.size()) out.append(kUtf8Replacement);
    return out;
}

std::string valid_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t width = utf8_sequence_at(s, i);
        // Only the one bad byte is replaced before the scan resumes, so each byte of a bad run
        // gives its own U+FFFD.
        if (width == 0) {
            out.append(kUtf8Replacement);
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
        // The lead byte alone sets the width, and 0x7F >> width keeps its payload bits: 0x1F, 0x0F
        // or 0x07.
        const std::size_t width = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::uint32_t cp = width == 1 ? c : c & (0x7F >> width);
        for (std::size_t k = 1; k < width && i + k < s.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += width;
        // From U+10000 up, 20 bits remain after subtracting 0x10000. The top ten go in the high
        // unit and the low ten in the low unit.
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

double display_width(std::string_view utf8) {
    double width = 0;
    // ASCII adds 1, any other lead byte adds 2 and continuation bytes add nothing, so the three
    // bytes of 中 count 2.
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            width += 1;
        } else if ((byte & 0xC0) != 0x80) {
            width += 2;
        }
    }
    return width;
}

}  // namespace text
