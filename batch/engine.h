// The one way any front end learns the state of an edition: the batch's
// rows, the 查询 tab, `stdcheck query`, a title's chosen standard and a
// scheduled run all ask check_standard, so that one question never gets two
// answers.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "batch/batch_run.h"
#include "batch/edition_match.h"
#include "batch/page_source.h"
#include "batch/row_store.h"
#include "batch/runtime.h"
#include "lookup/search_page.h"
#include "text/text.h"

namespace stdcheck {

// What the engine says of one typed number.
struct StandardAnswer {
    RowResult result;
    // The page the typed number's own keyword brought, for a report that
    // shows the site's row as written; null when no page came.
    std::shared_ptr<const lookup::SearchPage> page;
};

// The state of the edition `query` names, within `run`: the page from the
// run's page source (the run's own, the store's while fresh, else the site's
// at the run's pace with its tries), the whole row read (status, edition in
// force, 年版, an edition coming), replacements followed through detail
// pages, the change since the last check noted and kept. A lookup that
// brought no answer reads 未知 (or the site's last answer) with why in the
// details' failure. nullopt when the run was stopped before the site answered.
// Holds no lock itself (the plain mode's caller holds list_lock).
std::optional<StandardAnswer> check_standard(BatchRun& run, const TypedQuery& query);

// What one page says of a recognized number: the status, the edition in
// force in the latest-edition fields, the revision in force and an edition
// coming. Returns the match, so that a caller can tell why the number reads
// 未知 when it does.
EditionMatch read_edition(RowResult& result, const lookup::SearchPage& page,
                          const numbers::StandardNumber& typed);

// Why a row reads 未知, e.g. "网站未列出现行版本" or "所查版本晚于现行版本 X",
// followed by the typed edition's own status on the page when there is one.
text::Text unknown_reason(int http_status, const lookup::LookupResult& current,
                          const text::Text& normalized_number, const text::Text& edition_status);

// A run of its own for one standard (a 查询, a title's search): the runtime's
// pool and site, the options' store, tries and pace. It is stopped with the
// batches, but its row is no batch's: progress does not count it. Call its
// task_ended() once the check is over.
std::shared_ptr<BatchRun> single_run(Runtime& runtime, BatchOptions options);

// The page a title's words bring, asked the way a number's keyword is;
// nullopt when the run was stopped first.
std::optional<PageAnswer> title_page(BatchRun& run, const text::Text& words);

}  // namespace stdcheck
