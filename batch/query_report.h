// The single query: one typed text answered by the engine as a run of one
// row, and the report the 查询 tab and `stdcheck query` write for it.
#pragma once

#include <optional>
#include <vector>

#include "batch/engine.h"
#include "batch/row_store.h"
#include "batch/title_search.h"
#include "lookup/extract.h"
#include "text/text.h"

namespace stdcheck {

// The report's lines as written, after its opening "\r\n", each ending in
// "\r\n\r\n": 状态未知 and the page when nothing current was found; else the
// status, the current edition's number and title, with its date and
// department when the editions differ, and the page. `normalized_number`:
// the typed number once normalized.
text::Text query_report(const text::Text& normalized_number, const text::Text& url,
                        const lookup::LookupResult& result);

// The report of a verdict on a typed number, the batch's words on its status
// line: "标准状态：现行" with the edition's number and title; for any other
// status with an edition named, "标准状态：" and the status, then the latest
// edition's number, title, date and department, or the status alone when no
// edition is named (abolished); "状态未知" when nothing could be told. Right
// after the status line, why it reads 未知 or why the lookup failed; then the
// page, and after it one line for each of the site's further words (the
// coming edition, the revision in force, the replacements).
text::Text verdict_report(const RowResult& verdict, const text::Text& url);

// What a single query came to.
struct QueryOutcome {
    text::Text report;  // the report's lines after its opening "\r\n"
    // The typed text held no standard number: the words searched as a title,
    // and the standards the site lists for them.
    std::optional<text::Text> title;
    std::vector<TitleMatch> matches;
    // Why the site gave no answer, GBK (the row's reason); "" when it did.
    text::Text unanswered;
    bool stopped = false;  // the run was stopped before the site answered
};

// Answers `typed` within `run` (a single_run): the standard number recognized
// in it, through check_standard; a text without one, as a title's words; a
// literal query, the text as written with the written report.
QueryOutcome answer_query(BatchRun& run, const text::Text& typed, bool literal);

}  // namespace stdcheck
