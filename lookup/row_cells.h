// The five cells of a search-result row as the site lays them out: number
// (linked to the standard's detail page), title, issuing department,
// implementation date and status word, each as the site writes it.
#pragma once

#include <string_view>

#include "text/text.h"

namespace lookup {

struct RowCells {
    text::Text number;          // the first cell's text ("GB 50016-2014(2018年版)")
    text::Text title;           // the second
    text::Text publisher;       // the third
    text::Text implement_date;  // the fourth: 实施日期 ("2027-06-01")
    // The fifth cell's word as written, whatever it is (现行, 即将实施, 作废,
    // 废止, or a word no one has seen yet).
    text::Text site_status;
    // The href of the first link in the number's cell ("/detail/12.html"),
    // as written; "" when the cell has none.
    text::Text detail_link;

    friend bool operator==(const RowCells&, const RowCells&) = default;
};

// The cells of one row, from just after its row start to its end. A row with
// fewer than five cells gives the cells it has and empty texts for the rest;
// cells past the fifth are not read. A cell's text is its bytes outside tags,
// "&nbsp;" dropped, other entities as written, ASCII blanks trimmed.
RowCells read_row_cells(std::string_view row);

}  // namespace lookup
