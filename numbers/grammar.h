// The shape of a standard number, read from a given character of GBK text:
// [group/]code[/suffix] serial[-part...][ separator year].
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "numbers/standard_number.h"

namespace numbers {

// The number starting exactly at byte `begin` (a character start whose
// character is a letter), or nullopt. It never reads more than about
// kMaxNumberBytes past `begin`.
std::optional<StandardNumber> match_number_at(std::string_view gbk, std::size_t begin);

}  // namespace numbers
