// How old a stored answer may be and still be reused: "0" (never), or a count
// of seconds, minutes, hours or days ("90s", "30m", "12h", "7d").
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace store {

inline constexpr std::chrono::seconds kDefaultMaxAge = std::chrono::hours(24);

// The age `value` names, or nullopt when it names none. A count needs its
// unit (only 0 stands alone), so "7" is never read as seven seconds by
// someone who meant seven days.
std::optional<std::chrono::seconds> parse_max_age(std::string_view value);

// The age as parse_max_age reads it back, in the largest unit that holds it
// whole: "0", "90s", "30m", "12h", "7d"; for a setting kept or handed on.
std::string max_age_text(std::chrono::seconds age);

// The one-line complaint about a value parse_max_age refused.
std::string max_age_message(std::string_view value);

}  // namespace store
