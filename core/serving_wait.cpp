#include "core/serving_wait.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

#include "pool/worker_pool.h"

namespace core {

namespace {

// How long a wait sleeps at most before it looks at `abandon` again; the
// work's end and every event wake it sooner.
constexpr auto kLongestWait = std::chrono::milliseconds(50);

}  // namespace

bool run_serving_events(std::function<void()> work, const std::function<bool()>& abandon) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread([work = std::move(work), done] {
            work();
            *done = true;
            pool::event_pump().wake();
        }).detach();
    } catch (const std::system_error&) {
        work();
        return true;
    }
    while (!*done) {
        if (abandon()) return false;
        pool::event_pump().wait(kLongestWait);
    }
    return true;
}

}  // namespace core
