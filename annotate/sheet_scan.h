// What the annotation needs to know of a worksheet's XML before it changes
// it: where each row element and the sheet's data lie in the text, and the
// range its cells and merged cells really use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace annotate {

struct RowElement {
    int number = 0;
    std::size_t tag_begin = 0;  // the start tag, from '<'
    std::size_t tag_size = 0;
    bool self_closing = false;
    std::size_t insert_at = 0;  // where cells after its last go: its end tag or extLst
};

struct SheetScan {
    std::string error;
    std::string prefix;  // the elements' namespace prefix with its colon, or ""
    bool has_data = false;
    std::size_t data_tag_begin = 0;  // <sheetData ...>
    std::size_t data_tag_size = 0;
    bool data_self_closing = false;
    std::size_t data_end = 0;  // where </sheetData> begins
    bool has_dimension = false;
    std::size_t dimension_begin = 0;
    std::size_t dimension_size = 0;
    std::vector<RowElement> rows;  // in order, numbers rising
    // The used range; max_column also counts merged ranges. 0: none.
    int min_row = 0, max_row = 0, min_column = 0, max_column = 0;
};

SheetScan scan_sheet(std::string_view xml);

}  // namespace annotate
