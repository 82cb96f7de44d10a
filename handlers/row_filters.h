// 按钮4 / 按钮5: removing rows by status.
#pragma once

#include <memory>

#include "handlers/controls.h"
#include "pool/worker_pool.h"

namespace stdcheck {

// Removes every row whose status column equals `status`.
// Its tasks hold the pool: one may still report done after the window went.
void delete_rows_with_status(const std::shared_ptr<pool::WorkerPool>& pool,
                             const std::shared_ptr<BatchList>& list, const Text& status);

}  // namespace stdcheck
