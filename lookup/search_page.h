// A search-result page read once: the current edition's row, and every
// listed edition's number (normalized) with its own status, so that rows of
// the same standard can be classified from one page without keeping it.
#pragma once

#include <string_view>
#include <vector>

#include "lookup/extract.h"
#include "lookup/row_cells.h"
#include "lookup/site_status.h"
#include "text/text.h"

namespace lookup {

struct ListedEdition {
    text::Text normalized_number;  // the row's "编号：" text, normalized as a typed number is
    SiteStatus status = SiteStatus::kNone;  // the row's status word, when a known one
    // The row's fields as shown (shown_site_text); `fields.status` is 现行
    // when the row holds the site's current cell, else "".
    LookupResult fields;
    // The row's five cells: its 实施日期, the status word as written (any
    // word), the detail page's link, and the number, title and department
    // as the cells show them; trailing spaces taken off each.
    RowCells cells{};
    bool current() const { return !fields.status.empty(); }
};

struct SearchPage {
    // As extract_current_row gives it, its texts as shown (shown_site_text).
    LookupResult current;
    // The same as the site wrote it, for the report of a number taken as
    // written; a page made again from kept answers has none.
    LookupResult written_current;
    std::vector<ListedEdition> editions;  // every result row, in page order
    // The body carries the marks of the site's result page (is_result_page);
    // a page without them (a block page, another layout, another charset)
    // says nothing about the standard, even when it lists no current edition.
    bool result_page = false;
};

SearchPage read_search_page(std::string_view page);

// The whole body, as it came, is the site's result page: well-formed GBK with
// no NUL, and something only that page has: a result row (a row start whose
// title names an edition, "编号："), the site's "nothing found" notice, or the
// page count of its crumb trail ("共3页", "共 0 页"). Any one of them will do,
// so that a page that loses one (one page of results, a new crumb) still reads.
bool is_result_page(std::string_view body);

// "没有找到相关标准": what the result page says when it lists nothing.
const text::Text& nothing_found_notice();

}  // namespace lookup
