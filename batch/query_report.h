// The single query's report: what the 查询 tab and `stdcheck query` write
// for one typed number once its lookup has answered.
#pragma once

#include <optional>

#include "batch/edition_match.h"
#include "batch/row_store.h"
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

// The report of a verdict on a typed number, the batch's words on its status
// line: "标准状态：现行" with the edition's number and title; for any other
// status with an edition named, "标准状态：" and the status, then the latest
// edition's number, title, date and department, or the status alone when no
// edition is named (abolished); "状态未知" when nothing could be told. Then
// the page, and after it one line for each of the site's further
// words (the coming edition, the revision in force, the replacements).
text::Text verdict_report(const RowResult& verdict, const text::Text& url);

// The report for the page the query's keyword brought: the current edition
// of the typed standard, never a look-alike listed first (which the report
// names instead); as written when nothing was recognized, the site's own
// words as written too when the query is literal.
// A page the site sent that is not its result page (a block page, another
// layout, another charset) reads 状态未知 with "网站返回的页面无法识别".
text::Text report_for(const TypedQuery& query, const lookup::SearchAnswer& answer);

// The site answered a recognized number's query with a page that is not its
// result page: no answer, whatever the page lists. Numbers taken as written
// read any page, as they always have.
bool unreadable_page(const TypedQuery& query, const lookup::SearchAnswer& answer);

}  // namespace stdcheck
