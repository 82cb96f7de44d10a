// Checking one row's number within a batch run: the page for its keyword
// from the run's page source, the row's status, and why it reads 未知 when
// it does.
#pragma once

#include <chrono>
#include <optional>

#include "batch/batch_run.h"
#include "batch/edition_match.h"
#include "batch/row_store.h"
#include "lookup/search.h"
#include "numbers/standard_number.h"
#include "pace/pace.h"

namespace stdcheck {

// A lookup failed when no answer came, or the site refused (403, 429, 5xx)
// and its page holds no current row; such a lookup is worth trying again.
bool lookup_failed(int http_status, const lookup::LookupResult& current);

// The row's result for a number the caller has normalized, looked up with
// `keyword`; nullopt when the run was stopped before the site was asked. Holds
// no lock itself: the run's lookup slots bound the searches in flight, at the
// run's pace (the plain mode calls it under list_lock, one at a time). A row
// whose lookup brought no answer reads 未知 with what happened (its
// details' failure).
// `typed`: the standard number recognized in the row, whose own current
// edition the row takes; nullptr takes the page's first current edition.
std::optional<RowResult> check_number(BatchRun& run, const text::Text& keyword,
                                      const text::Text& normalized_number,
                                      const numbers::StandardNumber* typed = nullptr);

// What one page says of a recognized number, for the batch's rows and the
// 查询 report alike: the status, the edition in force in the latest-edition
// fields, the revision in force and an edition coming. Returns the match, so
// that a caller can tell why the number reads 未知 when it does.
EditionMatch read_edition(RowResult& result, const lookup::SearchPage& page,
                          const numbers::StandardNumber& typed);

// Why a row reads 未知, e.g. "查询失败：HTTP 503" or "网站未列出现行版本", followed
// by the typed edition's own status on the page when there is one.
text::Text unknown_reason(int http_status, const lookup::LookupResult& current,
                          const text::Text& normalized_number, const text::Text& edition_status);

}  // namespace stdcheck
