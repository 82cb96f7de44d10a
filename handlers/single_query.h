// 按钮1: the single query of the 查询 tab.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "batch/batch_run.h"
#include "batch/runtime.h"
#include "batch/title_search.h"
#include "handlers/controls.h"

namespace stdcheck {

// Which of the standards a title search found the user checks; nullopt when
// none (cancelled).
using TitleChoice =
    std::function<std::optional<std::size_t>(const std::vector<TitleMatch>& matches)>;

// Looks up the number in `number_box` and writes the report into
// `report_box`. The calling thread serves its events while the lookup runs;
// once `abandon` holds the handler returns at once, writing nothing more.
// The box's standard number is recognized first; `literal` looks the box's
// text up as it stands. A text that holds no number is searched as a title:
// the report lists what the site found, and the standard `choose` picks, if
// any, is put in `number_box` and checked. `options`: the store, the tries
// and the maximum age the batch is given too.
void run_single_query(Runtime& runtime, EditBox& number_box, EditBox& report_box,
                      const std::function<bool()>& abandon = {}, bool literal = false,
                      const TitleChoice& choose = {}, const BatchOptions& options = {});

}  // namespace stdcheck
