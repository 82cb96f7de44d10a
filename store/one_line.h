// Keeps the store's messages on one line whatever a path or SQLite's text holds.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace store {

inline std::string one_line(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace store
