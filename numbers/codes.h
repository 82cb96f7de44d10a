// The standard codes known by name: they are recognized in any letter case and
// without an edition year, where an unknown run of capitals ("HTTP 400") is not.
#pragma once

#include <string_view>

namespace numbers {

// `letters` is the code's letter run, uppercase, without digits, slash or
// suffix: "GB" for GB/T, "DB" for DB11/T, "CECS" for T/CECS.
bool is_known_code(std::string_view letters);

}  // namespace numbers
