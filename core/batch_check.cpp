#include "core/classify.h"
#include "core/handlers.h"
#include "core/list_lock.h"
#include "lookup/normalize.h"
#include "lookup/search.h"
#include "pool/worker_pool.h"

namespace core {

void start_batch_check(EditBox& speed_box, const std::shared_ptr<BatchList>& list) {
    // A speed below 1, or text that is not a number, runs at 1 (the pool's floor).
    const std::int32_t speed = text::text_to_int(get_control_text(speed_box));
    const int count = list_row_count(*list);
    pool::worker_pool->start([list](std::int32_t index) { check_row(*list, index); }, speed, count);
}

void check_row(BatchList& list, int index) {
    const int row = index - 1;
    // The row's identity comes with its number, and the result goes to that
    // row wherever it stands by then: an import or a filter meanwhile can move
    // or remove rows, and no row may show another row's result.
    auto [row_id, number] = list.read_row(row, kColumnNumber);
    if (row_id != 0) {
        list_ensure_visible(list, row);
        const Text keyword = lookup::search_keyword(number);
        ListLockGuard lock;
        const lookup::LookupResult result = lookup::lookup_standard(keyword);
        const Text status = classify(result.number, number);
        list.set_cells_of(row_id, row, kColumnStatus, {status, result.number, result.title});
    }
    pool::worker_pool->task_done();
}

}  // namespace core
