// The single query's report: what the 查询 tab and `stdcheck query` write
// for one typed number once its lookup has answered.
#pragma once

#include <optional>

#include "batch/edition_match.h"
#include "lookup/extract.h"
#include "lookup/search.h"
#include "numbers/standard_number.h"
#include "text/text.h"

namespace stdcheck {

// The report's lines after its opening "\r\n", each ending in "\r\n\r\n":
// 状态未知 and the page when nothing current was found; else the status, the
// current edition's number and title, with its date and department when the
// editions differ, and the page. `normalized_number`: the typed number once
// normalized.
text::Text query_report(const text::Text& normalized_number, const text::Text& url,
                        const lookup::LookupResult& result);

// The report for the page the query's keyword brought: the current edition
// of the typed standard, never a look-alike listed first (which the report
// names instead); as written when nothing was recognized.
// A page the site sent that is not its result page (a block page, another
// layout, another charset) reads 状态未知 with "网站返回的页面无法识别".
text::Text report_for(const TypedQuery& query, const lookup::SearchAnswer& answer);

// The site answered a recognized number's query with a page that is not its
// result page: no answer, whatever the page lists. Numbers taken as written
// read any page, as they always have.
bool unreadable_page(const TypedQuery& query, const lookup::SearchAnswer& answer);

}  // namespace stdcheck
