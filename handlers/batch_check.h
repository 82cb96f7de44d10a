// 按钮3 and 重查未知: the batch check as the window starts it, with the speed
// typed in 编辑框3.
#pragma once

#include <memory>

#include "batch/batch.h"
#include "handlers/controls.h"

namespace stdcheck {

// 按钮3: checks every row, `speed` (from 编辑框3, 1 to kMaxSpeed) rows in progress at once.
void start_batch_check(Runtime& runtime, EditBox& speed_box, const std::shared_ptr<BatchList>& list,
                       BatchOptions options = {});
// 重查未知: checks again only the rows that read 未知 now, leaving the others alone.
void recheck_unknown_rows(Runtime& runtime, EditBox& speed_box,
                          const std::shared_ptr<BatchList>& list, BatchOptions options = {});
// The speed typed beside the buttons, as the batch uses it: below 1, or not a
// number, runs at 1; above kMaxSpeed at kMaxSpeed.
int batch_speed(const Text& speed_text);

}  // namespace stdcheck
