/*
 * Undoes the _xHHHH_ escape that spreadsheet text uses, writing each decoded code point as UTF-8.
 */
#include "archive/shared_strings.h"

#include "text/utf8.h"

namespace stdcheck {

std::string unescape_ooxml(std::string s) {
    if (s.find("_x") == std::string::npos) return s;
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        // All seven bytes of _xHHHH_ must be present; e.g. _x0041_ gives code 0x41 and appends
        // "A".
        if (i + 7 <= s.size() && s[i] == '_' && s[i + 1] == 'x' && s[i + 6] == '_') {
            std::uint32_t code = 0;
            bool ok = true;
            for (std::size_t k = 2; k < 6; ++k) {
                const int h = hex(s[i + k]);
                ok = ok && h >= 0;
                code = code * 16 + static_cast<std::uint32_t>(h < 0 ? 0 : h);
            }
            // A zero byte has no place in a text, nor half a surrogate pair.
            if (ok && code != 0 && (code < 0xD800 || code >= 0xE000)) {
                text::append_utf8(code, out);
                i += 7;
                continue;
            }
        }
        // A malformed, zero or surrogate escape is copied one byte at a time, so the bytes after
        // its underscore are scanned again.
        out.push_back(s[i++]);
    }
    return out;
}

}  // namespace stdcheck
