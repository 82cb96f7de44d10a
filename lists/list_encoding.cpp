#include "lists/list_encoding.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "text/codepage.h"

namespace stdcheck {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

bool all_ascii(std::string_view s) {
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if (word & 0x8080808080808080ULL) return false;
    }
    for (; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    }
    return true;
}

void append_utf8(std::uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// A lone surrogate or a dangling last byte becomes U+FFFD, as the platform's
// conversion does with what it cannot read.
std::string utf16_to_utf8(std::string_view units, bool big_endian) {
    std::string out;
    // Every unit makes at most three UTF-8 bytes; a pair makes four from two.
    out.reserve(units.size() / 2 * 3 + kUtf8Replacement.size());
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto hi = static_cast<unsigned char>(units[big_endian ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(units[big_endian ? i + 1 : i]);
        return (std::uint32_t{hi} << 8) | lo;
    };
    std::size_t i = 0;
    for (; i + 2 <= units.size(); i += 2) {
        const std::uint32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 4 <= units.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                append_utf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out);
                i += 2;
                continue;
            }
        }
        if (u >= 0xD800 && u < 0xE000) {
            out.append(kUtf8Replacement);
        } else {
            append_utf8(u, out);
        }
    }
    if (i < units.size()) out.append(kUtf8Replacement);
    return out;
}

// Bytes the UTF-8 sequence led by `lead` takes; 1 for a byte that leads none.
std::size_t utf8_width(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        const std::size_t width = utf8_width(c);
        if (width == 1 || i + width > n) return false;
        // The second byte's range rules out overlong forms, surrogates and
        // code points above U+10FFFF.
        const unsigned char second = p[i + 1];
        unsigned char low = 0x80, high = 0xBF;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
        if (second < low || second > high) return false;
        for (std::size_t k = 2; k < width; ++k) {
            if (!continuation(p[i + k])) return false;
        }
        i += width;
    }
    return true;
}

DecodedList::DecodedList(std::string_view raw) {
    if (raw.starts_with(kUtf8Mark)) {
        bytes_ = raw.substr(kUtf8Mark.size());
    } else if (raw.starts_with(kUtf16LeMark) || raw.starts_with(kUtf16BeMark)) {
        converted_ = utf16_to_utf8(raw.substr(kUtf16LeMark.size()), raw.starts_with(kUtf16BeMark));
        bytes_ = converted_;
    } else {
        bytes_ = raw;
        if (!is_valid_utf8(raw)) encoding_ = ListEncoding::kGbk;
    }
}

GbkConverter::GbkConverter(ListEncoding from)
    : from_(from), cd_(from == ListEncoding::kUtf8 ? iconv_open("CP936", "UTF-8") : kNoConverter) {}

GbkConverter::~GbkConverter() {
    if (cd_ != kNoConverter) iconv_close(cd_);
}

void GbkConverter::append(std::string_view piece, text::Text& out) {
    if (from_ == ListEncoding::kGbk || all_ascii(piece)) {
        out.append(piece);
        return;
    }
    if (cd_ == kNoConverter) {
        out.append(text::utf8_to_gbk(piece));
        return;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // A GBK character never takes more bytes than its UTF-8 form, nor does
    // the "?" for one GBK lacks, so one resize is enough for valid UTF-8.
    std::size_t used = out.size();
    out.resize(used + piece.size());
    char* src = const_cast<char*>(piece.data());
    std::size_t src_left = piece.size();
    while (src_left > 0) {
        char* dst = out.data() + used;
        std::size_t dst_left = out.size() - used;
        const std::size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
        used = out.size() - dst_left;
        if (rc != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() + src_left + 4);
            continue;
        }
        // A character GBK lacks, or a malformed or cut sequence.
        if (used == out.size()) out.resize(out.size() + src_left + 4);
        out[used++] = '?';
        const auto lead = static_cast<unsigned char>(*src);
        std::size_t skip = 1;
        const std::size_t width = utf8_width(lead);
        if (width <= src_left) {
            skip = width;
            for (std::size_t k = 1; k < width; ++k) {
                if (!continuation(static_cast<unsigned char>(src[k]))) skip = 1;
            }
        }
        src += skip;
        src_left -= skip;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
}

}  // namespace stdcheck
