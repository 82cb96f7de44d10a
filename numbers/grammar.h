// The shape of a standard number, read from a given character of GBK text:
// [group/]code[/suffix] serial[-part...][ separator year].
#pragma once

#include <cstddef>
#include <string_view>

#include "numbers/standard_number.h"

namespace numbers {

// Fills `number` with the number starting exactly at byte `begin` (a
// character start) and returns true, or returns false and leaves it as it was.
// It never reads more than about kMaxNumberBytes past `begin`. An out
// parameter: the recognizer builds each number in place in its result.
bool match_number_at(std::string_view gbk, std::size_t begin, StandardNumber& number);

}  // namespace numbers
