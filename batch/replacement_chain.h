// A standard with no edition in force on its own page: its newest edition's
// detail page says what replaced it ("被X代替"), and X's own page says whether
// X is in force, and so on, until an edition in force is found.
#pragma once

#include "batch/batch_run.h"
#include "batch/row_store.h"
#include "lookup/search_page.h"
#include "numbers/standard_number.h"

namespace stdcheck {

// At most this many replacements are followed from the typed edition.
constexpr int kMostReplacementSteps = 5;

// Follows the replacements from the typed standard's edition on `page` (the
// typed edition's row, else its newest listed) and writes what they come to:
// 有新标准 with the edition in force and the chain, 已废止 when it was
// abolished and nothing replaces it, else 未知 with why (a loop, a dead
// detail page, a chain too long, a failed request). A partial replacement
// met on the way is told. False when the page lists no edition of the
// standard (the row is left as it was) or the run stopped.
bool follow_replacements(BatchRun& run, const lookup::SearchPage& page,
                         const numbers::StandardNumber& typed, RowResult& result);

}  // namespace stdcheck
