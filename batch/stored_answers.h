// The local store seen from the batch: a page kept between runs turned back
// into the page the batch reads, and the note on what changed since the
// last check of a number.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "batch/batch_run.h"
#include "batch/row_store.h"
#include "store/store.h"

namespace stdcheck {

// Unix seconds now.
std::int64_t unix_now();

// The stored answer for `keyword` younger than the run's maximum age, as the
// page it was; nullopt when there is none, or no store.
std::optional<KnownAnswer> stored_answer(const BatchOptions& options, const text::Text& keyword);
// The latest answer kept for `keyword`, whatever its age: what the site last
// said, for a row whose lookup failed now; nullopt when there is none.
std::optional<KnownAnswer> last_answer(const BatchOptions& options, const text::Text& keyword);
// Keeps an answered lookup's page for later runs.
void store_answer(const BatchOptions& options, const text::Text& keyword,
                  const KnownAnswer& answer);

// "新版本 GB/T 50001-2017（上次 2026-09-01 为现行）" when the latest edition
// changed, "状态由现行变为未知（上次 2026-09-01）" when only the status did;
// "" when nothing changed or there is no earlier check. GBK.
text::Text change_note(const store::Check& previous, const text::Text& status,
                       const text::Text& latest_number);

// The rows with a change note, for the count "较上次变化 N"; `rows` is any
// range of Row (the window's rows, a snapshot).
template <typename Rows>
int changed_row_count(const Rows& rows) {
    return static_cast<int>(std::count_if(std::begin(rows), std::end(rows), [](const Row& row) {
        return !row.details.change_note.empty();
    }));
}

// "2026-09-01", local time, from Unix seconds.
text::Text local_date(std::int64_t unix_seconds);

}  // namespace stdcheck
