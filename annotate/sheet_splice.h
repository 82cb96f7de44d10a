// New cells spliced into a worksheet's XML text: the sheet's own bytes stay,
// the results go right of its last used column, rows that have no element
// get one, and the rows' spans and the sheet's <dimension> follow the change.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace annotate {

// 1-based row -> the texts (UTF-8) for consecutive columns; an empty text
// gets no cell.
using SheetCells = std::map<int, const std::vector<std::string>*>;

struct SplicedSheet {
    std::string xml;
    int first_column = 0;  // 1-based: where the new columns begin
    std::string error;     // nonempty: the sheet could not be read
};

SplicedSheet splice_sheet(std::string_view xml, const SheetCells& cells);

// Why splice_sheet would refuse the sheet for `columns` new columns, before
// any cells are known; "" when it would not.
std::string check_sheet(std::string_view xml, std::size_t columns);

}  // namespace annotate
