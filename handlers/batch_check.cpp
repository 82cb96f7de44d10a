/*
 * Starts the two batch checks from the window's buttons: each reads the speed box at the moment of
 * the click, bounds it through batch_speed, and passes the rows to the batch routines, either
 * every row or only the rows whose status column reads status_unknown().
 */
#include "handlers/batch_check.h"

#include "batch/batch.h"
#include "batch/statuses.h"

namespace stdcheck {

int batch_speed(const Text& speed_text) {
    return clamp_speed(text::text_to_int(speed_text));
}

void start_batch_check(Runtime& runtime, EditBox& speed_box, const std::shared_ptr<BatchList>& list,
                       BatchOptions options) {
    check_all_rows(runtime, list, batch_speed(get_control_text(speed_box)), options);
}

void recheck_unknown_rows(Runtime& runtime, EditBox& speed_box,
                          const std::shared_ptr<BatchList>& list, BatchOptions options) {
    const int speed = batch_speed(get_control_text(speed_box));
    // The rows are chosen now, by identity: what moves meanwhile is still found.
    check_rows(runtime, list, list->rows_with(kColumnStatus, status_unknown()), speed, options);
}

}  // namespace stdcheck
