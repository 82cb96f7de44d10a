// A query by a standard's name: the words searched, and the standards the
// site lists for them, the ones in force first.
#pragma once

#include <optional>
#include <vector>

#include "batch/page_source.h"
#include "lookup/search.h"
#include "lookup/search_page.h"
#include "text/text.h"

namespace stdcheck {

// One standard the site lists for the words, its texts as shown.
struct TitleMatch {
    text::Text number;
    text::Text title;
    text::Text status;          // the row's status word (现行, 作废 ...); "" when it has none
    text::Text implement_date;  // 实施日期; "" when the row gives none

    friend bool operator==(const TitleMatch&, const TitleMatch&) = default;
};

// The words a query's text searches when it holds no standard number: the
// text less its blanks at either end and its 《》; nullopt when the text
// holds a number, or nothing but blanks and brackets.
std::optional<text::Text> title_words(const text::Text& typed_text);

// Every standard the page lists: those in force first, else in page order.
std::vector<TitleMatch> title_matches(const lookup::SearchPage& page);

// A match in one line, as the report and the window's choice show it:
// number, title, status and "实施日期：" with the date, apart by full-width
// spaces; an empty status or date left out.
text::Text title_match_line(const TitleMatch& match);

// The report's lines after its opening "\r\n", each ending in "\r\n\r\n":
// "按名称“WORDS”找到 N 项标准：", one line per match (number, title, status,
// 实施日期), then the page; "按名称“WORDS”没有找到标准" when the site lists
// none; 状态未知 with why when the search brought no list, as a number's
// report has it.
text::Text title_report(const text::Text& words, const PageAnswer& answer);

}  // namespace stdcheck
