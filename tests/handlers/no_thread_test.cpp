// The core when the system gives no new thread, as under a small process
// limit: the work runs on the calling thread, and nothing hangs or aborts.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "handlers/serving_wait.h"
#include "tests/support/handler_fixture.h"

using namespace coretest;

namespace {

// Refuses every thread while it lives. A pool that kept on trying regardless
// would never return; after many refusals it is stopped, so such a fault fails
// the test instead of hanging it.
class NoThreads {
  public:
    // `pool`, when given, is stopped after many refusals.
    explicit NoThreads(pool::WorkerPool* pool = nullptr) : pool_(pool) {}
    NoThreads(const NoThreads&) = delete;
    NoThreads& operator=(const NoThreads&) = delete;
    pool::ThreadStarter starter() {
        return [this](std::function<void()>) {
            if (++refused_ > 200 && pool_ != nullptr) pool_->stop();
            return false;
        };
    }
    int refused() const { return refused_; }

  private:
    pool::WorkerPool* pool_;
    std::atomic<int> refused_{0};
};

class ServingWait : public ::testing::TestWithParam<bool> {};

TEST_P(ServingWait, RunsTheWorkOnceAndReturnsWhenItEnds) {
    const bool threads = GetParam();
    auto pool = std::make_shared<pool::WorkerPool>();
    std::optional<NoThreads> no_threads;
    if (!threads) {
        no_threads.emplace(pool.get());
        pool->set_thread_starter(no_threads->starter());
    }
    int runs = 0;
    std::thread::id ran_on;
    const bool ended = stdcheck::run_serving_events(
        pool,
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

bool sigint_blocked() {
    sigset_t mask;
    sigemptyset(&mask);
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGINT) == 1;
}

// The whole batch command in this process: with threads to be had it would
// leave a Ctrl+C watcher behind, so only the refused case runs here.
TEST_F(HandlerTest, BatchCommandWithoutThreadsChecksEveryRowAndLeavesCtrlCToTheSystem) {
    const std::string list = write_file("GB/T50001-2017\r\nGB/T50001-2010\r\nGB50045-1995\r\n");
    const std::string out = list + ".tsv";
    std::vector<std::string> args = {"stdcheck", "batch", list, "--speed", "2", "--host",
                                     site_.host(), "--output", out,
                                     // Never the user's store.
                                     "--no-store"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    {
        NoThreads no_threads;
        EXPECT_EQ(stdcheck::run_command_line(static_cast<int>(args.size()), argv.data(),
                                             no_threads.starter()),
                  0);
    }
    EXPECT_FALSE(sigint_blocked());
    std::ifstream in(out, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(written,
              "序号\t待查标准编号\t是否现行\t最新标准编号\t最新标准名称\n"
              "1\tGB/T50001-2017\t现行\tGB/T 50001-2017\t房屋建筑制图统一标准\n"
              "2\tGB/T50001-2010\t有新标准\tGB/T 50001-2017\t房屋建筑制图统一标准\n"
              "3\tGB50045-1995\t有新标准\tGB 50016-2014\t建筑设计防火规范\n");
}

}  // namespace
