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

// How a line that a page or a document broke is joined to the next when one
// number runs over the break: a code at the end and its serial at the start
// ("GB/T" + "50189-2015", kSpaced), or a serial with its dash at the end and
// the year at the start ("GB 50016-" + "2014", kClose).
enum class LineJoin { kNone, kSpaced, kClose };
LineJoin line_join(std::string_view line, std::string_view next);

}  // namespace numbers
