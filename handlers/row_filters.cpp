#include "handlers/row_filters.h"

#include "batch/columns.h"
#include "pool/worker_pool.h"

namespace stdcheck {

namespace {
// Delete tasks in flight during a filter pass.
constexpr std::int32_t kFilterPassLimit = 10;

// The filter's task: removes row index - 1 if its status column equals `status`.
void delete_row_if_status(pool::WorkerPool& pool, BatchList& list, const Text& status, int index) {
    // The check and the removal are one list operation, so another task's
    // removal in between can never make this one hit a row it did not check.
    list.delete_row_if(index - 1, kColumnStatus, status);
    pool.task_done();
}
}  // namespace

void delete_rows_with_status(const std::shared_ptr<pool::WorkerPool>& pool,
                             const std::shared_ptr<BatchList>& list, const Text& status) {
    while (list_find_row(*list, status, kColumnStatus) != -1) {
        const int count = list_row_count(*list);
        pool->start([pool, list, status](
                        std::int32_t index) { delete_row_if_status(*pool, *list, status, index); },
                    kFilterPassLimit, count);
    }
}

}  // namespace stdcheck
