// The caller's UTF-8 made safe to write: a malformed sequence would make a
// workbook's XML unreadable, so each one becomes U+FFFD; and UTF-8 turned into
// UTF-16 code units for tables kept in UTF-16.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace annotate {

// `s` with each malformed sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view s);

// The code points of valid UTF-8 `s` as UTF-16 units.
std::vector<std::uint16_t> utf8_to_utf16(std::string_view s);

}  // namespace annotate
