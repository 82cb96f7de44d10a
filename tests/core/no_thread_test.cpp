// The core when the system gives no new thread, as under a small process
// limit: the work runs on the calling thread, and nothing hangs or aborts.
#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "core/serving_wait.h"
#include "tests/core/handler_fixture.h"

using namespace coretest;

namespace {

// Refuses every thread while it lives. A pool that kept on trying regardless
// would never return; after many refusals it is stopped, so such a fault fails
// the test instead of hanging it.
class NoThreads {
  public:
    NoThreads() {
        pool::set_thread_starter([this](std::function<void()>) {
            if (++refused_ > 200 && pool::worker_pool != nullptr) pool::worker_pool->stop();
            return false;
        });
    }
    ~NoThreads() { pool::set_thread_starter({}); }
    NoThreads(const NoThreads&) = delete;
    NoThreads& operator=(const NoThreads&) = delete;
    int refused() const { return refused_; }

  private:
    std::atomic<int> refused_{0};
};

class ServingWait : public ::testing::TestWithParam<bool> {};

TEST_P(ServingWait, RunsTheWorkOnceAndReturnsWhenItEnds) {
    const bool threads = GetParam();
    std::optional<NoThreads> no_threads;
    if (!threads) no_threads.emplace();
    int runs = 0;
    std::thread::id ran_on;
    const bool ended = core::run_serving_events(
        [&] {
            ++runs;
            ran_on = std::this_thread::get_id();
        },
        [] { return false; });
    EXPECT_TRUE(ended);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ran_on == std::this_thread::get_id(), !threads);
    if (no_threads) {
        EXPECT_GT(no_threads->refused(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ServingWait, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "to_be_had" : "refused");
});

}  // namespace
