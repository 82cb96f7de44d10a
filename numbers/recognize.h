// Finding every standard number in a line, a cell or a pasted text, whatever
// surrounds it: titles, notes, list numbers, other numbers.
#pragma once

#include <string_view>
#include <vector>

#include "numbers/standard_number.h"

namespace numbers {

// Every number in `gbk`, in order; none in text without one. Linear in the
// input: each candidate is read for at most a few hundred bytes.
std::vector<StandardNumber> recognize(std::string_view gbk);

}  // namespace numbers
