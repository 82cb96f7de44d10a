/*
 * Turns a --max-age value into seconds and back again, and builds the complaint line shown for a
 * value that cannot be read. Both conversions rely on the same table of unit letters.
 */
#include "store/max_age.h"

#include <cstdint>
#include <limits>

namespace store {
namespace {

// Seconds per unit letter, or 0 for a letter that is no unit.
std::int64_t unit_seconds(char unit) {
    switch (unit) {
        case 's':
        case 'S':
            return 1;
        case 'm':
        case 'M':
            return 60;
        case 'h':
        case 'H':
            return 60 * 60;
        case 'd':
        case 'D':
            return 24 * 60 * 60;
        default:
            return 0;
    }
}

}  // namespace

std::optional<std::chrono::seconds> parse_max_age(std::string_view value) {
    // Only "0" may stand without a unit; "0s" or "0d" also come out as zero through the path
    // below.
    if (value == "0") return std::chrono::seconds(0);
    // A single character other than "0", such as "7" or "d", is refused.
    if (value.size() < 2) return std::nullopt;
    const std::int64_t unit = unit_seconds(value.back());
    if (unit == 0) return std::nullopt;
    const std::string_view digits = value.substr(0, value.size() - 1);
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    std::int64_t count = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // An age past what the clock can subtract is no age at all.
        if (count > (kMost / unit - digit) / 10) return std::nullopt;
        count = count * 10 + digit;
    }
    return std::chrono::seconds(count * unit);
}

std::string max_age_text(std::chrono::seconds age) {
    const std::int64_t seconds = age.count();
    // A negative age is shown as "0", like zero itself.
    if (seconds <= 0) return "0";
    // Tries the largest unit first: 7200 fails 86400 but divides by 3600 to give "2h"; 90 fails
    // all three and gives "90s".
    for (const char unit : {'d', 'h', 'm'}) {
        if (seconds % unit_seconds(unit) == 0)
            return std::to_string(seconds / unit_seconds(unit)) + unit;
    }
    return std::to_string(seconds) + "s";
}

std::string max_age_message(std::string_view value) {
    std::string shown;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes become '?', so the message stays on one line.
        shown += (byte < 0x20 || byte == 0x7F) ? '?' : c;
    }
    return "--max-age：“" + shown +
           "”不是时长；请给 0（不用本地记录）或数字加 s、m、h、d，如 30m、12h、7d";
}

}  // namespace store
