/*
 * Copies a string byte by byte, writing each C0 control and DEL as \xNN so that no line break
 * survives; bytes of 0x80 and above, C1 controls included, pass through unchanged.
 */
#include "text/one_line.h"

#include <cstdio>

namespace text {

std::string one_line(std::string_view s) {
    constexpr unsigned char kFirstPrintable = 0x20;
    constexpr unsigned char kDelete = 0x7F;
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < kFirstPrintable || byte == kDelete) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace text
