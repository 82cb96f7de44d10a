// The batch check as an engine: numbers in, rows with their results out,
// through the worker pool, every row's result written to that row by
// identity wherever it has moved meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_list.h"
#include "batch/batch_run.h"
#include "batch/runtime.h"
#include "text/text.h"

namespace stdcheck {

// The speed the batch runs at for a requested one: below 1 runs at 1, above
// kMaxSpeed at kMaxSpeed.
int clamp_speed(std::int64_t speed);

// Replaces the list with one row per number, labelled 1, 2, ...; `sources`,
// when given, holds each number's source in the same order.
void fill_list(BatchList& list, const std::vector<text::Text>& numbers,
               const std::vector<RowSource>& sources = {});

// Checks every row of the list, `speed` rows in progress at once: as many
// lookups wait for the site side by side (in the plain mode, one at a time
// under list_lock). Returns once every row is launched; up to speed - 1 may
// still be in progress then. The run, for what it tells once over.
std::shared_ptr<BatchRun> check_all_rows(Runtime& runtime, const std::shared_ptr<BatchList>& list,
                                         int speed, BatchOptions options = {});
// Checks the rows with these identities (looked for first at their index).
void check_rows(Runtime& runtime, const std::shared_ptr<BatchList>& list,
                std::vector<std::pair<int, RowId>> targets, int speed, BatchOptions options = {});
// The batch's task for launch index `index` (row index - 1).
void check_row(BatchRun& run, BatchList& list, int index);

// No further row is launched or looked up, and back-off waits end at once;
// lookups under way end as they do.
void stop_batches(Runtime& runtime);
// Holds and releases launching.
void pause_batches(Runtime& runtime);
void resume_batches(Runtime& runtime);

}  // namespace stdcheck
