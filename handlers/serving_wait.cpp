#include "handlers/serving_wait.h"

#include <atomic>
#include <chrono>
#include <memory>

#include "pool/worker_pool.h"

namespace stdcheck {

namespace {

// How long a wait sleeps at most before it looks at `abandon` again; the
// work's end and every event wake it sooner.
constexpr auto kLongestWait = std::chrono::milliseconds(50);

}  // namespace

bool run_serving_events(const std::shared_ptr<pool::WorkerPool>& pool, std::function<void()> work,
                        const std::function<bool()>& abandon) {
    // Shared, not moved into the thread's routine: a starter that refuses has
    // taken the routine all the same, and the work must still run here.
    auto shared_work = std::make_shared<std::function<void()>>(std::move(work));
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The thread holds the pool: an abandoned work may end after the window.
    const bool started = pool->start_thread([shared_work, done, pool] {
        (*shared_work)();
        *done = true;
        pool->event_pump().wake();
    });
    if (!started) {
        (*shared_work)();
        return true;
    }
    while (!*done) {
        if (abandon()) return false;
        pool->event_pump().wait(kLongestWait);
    }
    return true;
}

}  // namespace stdcheck
