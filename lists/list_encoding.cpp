#include "lists/list_encoding.h"

#include <cstdint>
#include <cstring>

#include "text/codepage.h"
#include "text/encoding.h"
#include "text/utf8.h"

namespace stdcheck {
namespace {

// GBK: a byte below 0x80 (or 0x80 itself, the euro sign) alone, else a lead
// byte 0x81..0xFE and a trail byte 0x40..0xFE other than 0x7F.
constexpr unsigned char kEuro = 0x80;
constexpr unsigned char kFirstLead = 0x81;
constexpr unsigned char kLastLead = 0xFE;
constexpr unsigned char kFirstTrail = 0x40;
constexpr unsigned char kLastTrail = 0xFE;
constexpr unsigned char kNotTrail = 0x7F;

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

bool is_trail(unsigned char c) {
    return c >= kFirstTrail && c <= kLastTrail && c != kNotTrail;
}

// Appends the GBK characters of `piece`, dropping each byte that begins none.
std::size_t append_gbk(std::string_view piece, text::Text& out) {
    std::size_t dropped = 0;
    const std::size_t n = piece.size();
    std::size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(piece[i]);
        if (c <= kEuro) {
            out.push_back(piece[i++]);
        } else if (c >= kFirstLead && c <= kLastLead && i + 1 < n &&
                   is_trail(static_cast<unsigned char>(piece[i + 1]))) {
            out.append(piece.substr(i, 2));
            i += 2;
        } else {
            ++dropped;
            ++i;
        }
    }
    return dropped;
}

}  // namespace

DecodedList::DecodedList(std::string_view raw) {
    const text::DetectedEncoding detected = text::detect_encoding(raw);
    const std::string_view body = raw.substr(detected.mark);
    switch (detected.encoding) {
        case text::FileEncoding::kUtf16Le:
        case text::FileEncoding::kUtf16Be:
            converted_ =
                text::utf16_to_utf8(body, detected.encoding == text::FileEncoding::kUtf16Be);
            bytes_ = converted_;
            break;
        case text::FileEncoding::kGbk:
            encoding_ = ListEncoding::kGbk;
            bytes_ = body;
            break;
        case text::FileEncoding::kUtf8:
            bytes_ = body;
            break;
    }
}

GbkConverter::GbkConverter(ListEncoding from) : from_(from), to_gbk_("CP936", "UTF-8") {}

std::size_t GbkConverter::append(std::string_view piece, text::Text& out) {
    if (all_ascii(piece)) {
        out.append(piece);
        return 0;
    }
    if (from_ == ListEncoding::kGbk) return append_gbk(piece, out);
    std::size_t dropped = 0;
    // A GBK character never takes more bytes than its UTF-8 form, nor does
    // the "?" for one GBK lacks, so one resize is enough for valid UTF-8.
    to_gbk_.append(piece, out, piece.size(), [&](std::string_view rest, std::string& to) {
        const std::size_t width = text::utf8_width(static_cast<unsigned char>(rest[0]));
        const bool whole = width <= rest.size() && text::utf8_sequence_at(rest, 0) == width;
        if (!whole || rest.starts_with(text::kUtf8Replacement)) {
            ++dropped;
            return whole ? width : std::size_t{1};
        }
        to.push_back(text::gbk_stand_in(text::utf8_code_point(rest, 0, width)));
        return width;
    });
    return dropped;
}

}  // namespace stdcheck
