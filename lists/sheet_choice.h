// Which sheets of a workbook make its list: the sheets the user names, or
// else every register sheet (one whose header names a standard-number
// column), or else the one sheet holding the most numbers; so a cover or a
// 说明 sheet that mentions a standard in a sentence is not taken for the list.
#pragma once

#include <string>
#include <vector>

#include "lists/list_read.h"

namespace stdcheck {

// One sheet's own reading, as a table reader makes it.
struct SheetList {
    std::string name;  // UTF-8
    ListRead read;
};

// The workbook's list from its sheets, in the workbook's order: the entries
// of the sheets taken, their notes and counts, and ListRead::sheets saying
// which were. `wanted`: sheet names the user gave; a name the workbook does
// not have makes the read a kNoSuchSheet error naming the sheets it has.
ListRead choose_sheets(std::vector<SheetList> sheets, const std::vector<std::string>& wanted);

}  // namespace stdcheck
