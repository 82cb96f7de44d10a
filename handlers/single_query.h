// 按钮1: the single query of the 查询 tab.
#pragma once

#include <functional>

#include "batch/runtime.h"
#include "handlers/controls.h"

namespace stdcheck {

// Looks up the number in `number_box` and writes the report into
// `report_box`. The calling thread serves its events while the lookup runs;
// once `abandon` holds the handler returns at once, writing nothing more.
// The box's standard number is recognized first; `literal` looks the box's
// text up as it stands.
void run_single_query(Runtime& runtime, EditBox& number_box, EditBox& report_box,
                      const std::function<bool()>& abandon = {}, bool literal = false);

}  // namespace stdcheck
