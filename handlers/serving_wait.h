// Long work off the window thread: the work runs on a thread of its own while
// the calling thread keeps serving its events, as the pool's waits do, so the
// window stays responsive and can be closed meanwhile.
#pragma once

#include <functional>
#include <memory>

#include "pool/worker_pool.h"

namespace stdcheck {

// Runs `work` and returns true once it has ended; returns false at once when
// `abandon` holds first (the work then ends on its own, unwatched, so it may
// only touch what it owns). Runs `work` on the calling thread when no thread
// can be had.
// The work's thread comes from the pool's starter, and the calling thread
// waits with the pool's pump.
bool run_serving_events(const std::shared_ptr<pool::WorkerPool>& pool, std::function<void()> work,
                        const std::function<bool()>& abandon);

}  // namespace stdcheck
