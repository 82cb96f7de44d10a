#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "pool/worker_pool.h"

using namespace pool;
using namespace std::chrono_literals;

namespace {

// The pool the running test launches on (each test has its own).
WorkerPool* worker_pool = nullptr;

// Records what the tasks saw; tasks hold until released when asked to.
struct Recorder {
    std::mutex mutex;
    std::vector<int> launched;
    std::atomic<int> in_flight{0};
    std::atomic<int> most_in_flight{0};
    std::atomic<bool> release{false};
    std::atomic<int> finished{0};
    std::vector<int> finished_at_start = std::vector<int>(64, -1);

    PoolTask task(std::chrono::milliseconds work = 0ms, bool hold = false) {
        return [this, work, hold](std::int32_t i) {
            {
                std::lock_guard lock(mutex);
                launched.push_back(i);
                finished_at_start[static_cast<std::size_t>(i)] = finished;
            }
            const int now = ++in_flight;
            for (int seen = most_in_flight;
                 now > seen && !most_in_flight.compare_exchange_weak(seen, now);) {
            }
            std::this_thread::sleep_for(work);
            while (hold && !release)
                std::this_thread::sleep_for(1ms);
            --in_flight;
            ++finished;
            worker_pool->task_done();
        };
    }
    std::vector<int> launched_copy() {
        std::lock_guard lock(mutex);
        return launched;
    }
};

// Waits for every task of the test to report done; a bounded wait, so that a
// fault fails the test instead of hanging the run.
void wait_idle() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (worker_pool->running_count > 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "tasks never reported done";
        std::this_thread::sleep_for(1ms);
    }
}

class Pool : public ::testing::Test {
  protected:
    void SetUp() override { worker_pool = pool_.get(); }
    void TearDown() override { wait_idle(); }
    // Kept for the whole process: a task may still wake its pump just after
    // it reports done, as a batch's tasks, which hold their pool, may.
    static std::vector<std::shared_ptr<WorkerPool>>& kept() {
        static auto* pools = new std::vector<std::shared_ptr<WorkerPool>>;
        return *pools;
    }
    std::shared_ptr<WorkerPool> pool_ = kept().emplace_back(std::make_shared<WorkerPool>());
    const std::thread::id main_thread_ = std::this_thread::get_id();
};

TEST_F(Pool, CountZeroLaunchesNothing) {
    Recorder r;
    EXPECT_LT(worker_pool->start(r.task(), 2, 0), 0.5);
    EXPECT_TRUE(r.launched_copy().empty());
    EXPECT_EQ(worker_pool->running_count, 0);
}

TEST_F(Pool, LimitAboveCountNeverWaitsForATask) {
    Recorder r;
    worker_pool->start(r.task(0ms, true), 10, 5);
    EXPECT_EQ(worker_pool->running_count, 5);  // all still running when start returned
    r.release = true;
    wait_idle();
}

TEST_F(Pool, LimitTwoWaitsForASlotBeforeEachFurtherLaunch) {
    Recorder r;
    worker_pool->start(r.task(20ms), 2, 8);
    EXPECT_LE(worker_pool->running_count, 1);
    wait_idle();
    std::vector<int> launched = r.launched_copy();
    std::sort(launched.begin(), launched.end());
    EXPECT_EQ(launched, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(r.most_in_flight, 2);
    // Task k is launched only once k - 2 tasks have reported done.
    for (int k = 3; k <= 8; ++k)
        EXPECT_GE(r.finished_at_start[static_cast<std::size_t>(k)], k - 2) << k;
}

TEST_F(Pool, LimitBelowOneRunsAsOne) {
    for (int limit : {0, -3}) {
        Recorder r;
        worker_pool->start(r.task(1ms), limit, 4);
        EXPECT_EQ(worker_pool->running_count, 0);
        EXPECT_EQ(r.launched_copy().size(), 4u);
        EXPECT_EQ(r.most_in_flight, 1);
    }
}

TEST_F(Pool, StopFromATaskEndsLaunching) {
    std::atomic<int> ran{0};
    worker_pool->start(
        [&](std::int32_t i) {
            ++ran;
            if (i == 3) worker_pool->stop();
            worker_pool->task_done();
        },
        1, 10);
    EXPECT_EQ(ran, 3);
}

TEST_F(Pool, PauseAndResumeFromOtherThreads) {
    Recorder r;
    std::atomic<bool> resumed{false};
    std::thread resumer;
    std::atomic<long long> launch_two_after_resume{-1};
    worker_pool->start(
        [&](std::int32_t i) {
            if (i == 1) {
                worker_pool->pause();
                resumer = std::thread([&] {
                    std::this_thread::sleep_for(50ms);
                    resumed = true;
                    worker_pool->resume();
                });
            } else if (i == 2) {
                launch_two_after_resume = resumed ? 1 : 0;
            }
            worker_pool->task_done();
        },
        1, 2);
    resumer.join();
    wait_idle();
    EXPECT_EQ(launch_two_after_resume, 1);
}

TEST_F(Pool, StopWhilePausedEndsTheRun) {
    std::atomic<int> ran{0};
    std::thread stopper;
    worker_pool->start(
        [&](std::int32_t i) {
            ++ran;
            if (i == 1) {
                worker_pool->pause();
                stopper = std::thread([] {
                    std::this_thread::sleep_for(20ms);
                    worker_pool->stop();
                });
            }
            worker_pool->task_done();
        },
        1, 4);
    stopper.join();
    EXPECT_EQ(ran, 1);
}

TEST_F(Pool, FlagsSetBeforeARunHaveNoEffect) {
    worker_pool->pause();
    worker_pool->stop();
    Recorder r;
    worker_pool->start(r.task(), 3, 3);
    wait_idle();  // start returns with up to two tasks still running
    EXPECT_EQ(r.launched_copy().size(), 3u);
}

// A pump that starts a nested run the first time it serves events, as a second
// click would from inside the first run's wait.
class NestingPump : public PlainEventPump {
  public:
    std::function<void()> once;
    void serve_pending() override {
        if (once) {
            auto run = std::move(once);
            once = nullptr;
            run();
        }
    }
};

TEST_F(Pool, NestedRunSharesTheRunningCount) {
    Recorder outer, inner;
    // Kept for the whole process: a task may still wake it just after it
    // reports done. Reachable, so no leak is reported.
    static NestingPump& pump = *new NestingPump;
    std::atomic<int> inner_saw_at_start{-1};
    pump.once = [&] {
        inner_saw_at_start = worker_pool->running_count.load();
        worker_pool->start(inner.task(5ms), 2, 4);
    };
    worker_pool->set_event_pump(&pump);
    worker_pool->start(outer.task(0ms, true), 3, 1);  // one outer task holds a slot
    worker_pool->set_event_pump(nullptr);
    EXPECT_EQ(inner_saw_at_start, 1);
    EXPECT_EQ(inner.most_in_flight, 1);  // limit 2 less the outer task's slot
    EXPECT_EQ(inner.launched_copy().size(), 4u);
    outer.release = true;
    wait_idle();
}

// A thread starter with a limit on live threads, as a process under a small
// `ulimit -u` has: starts beyond it fail.
class LimitedThreads {
  public:
    explicit LimitedThreads(int most) : most_(most) {
        worker_pool->set_thread_starter([this](std::function<void()> routine) {
            if (++alive_ > most_) {
                --alive_;
                ++refused_;
                return false;
            }
            std::thread([this, routine = std::move(routine)] {
                routine();
                --alive_;
            }).detach();
            return true;
        });
    }
    ~LimitedThreads() { worker_pool->set_thread_starter({}); }
    int refused() const { return refused_; }
    int alive() const { return alive_; }

  private:
    const int most_;
    std::atomic<int> alive_{0};
    std::atomic<int> refused_{0};
};

TEST_F(Pool, ThreadsThatCannotStartAreTriedAgainAndNoIndexIsSkipped) {
    LimitedThreads threads(3);
    Recorder r;
    worker_pool->start(r.task(2ms), 50, 40);
    wait_idle();
    std::vector<int> launched = r.launched_copy();
    std::sort(launched.begin(), launched.end());
    std::vector<int> all(40);
    for (int i = 0; i < 40; ++i)
        all[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(launched, all);
    EXPECT_GT(threads.refused(), 0);  // the limit was met
    EXPECT_LE(r.most_in_flight, 3);
    while (threads.alive() > 0)  // the wrappers' last step runs after task_done
        std::this_thread::sleep_for(1ms);
}

TEST_F(Pool, AStopEndsTheTriesWhileWaitingForARunningTask) {
    LimitedThreads threads(1);
    std::thread stopper([] {
        std::this_thread::sleep_for(30ms);
        worker_pool->stop();
    });
    Recorder r;
    worker_pool->start(r.task(0ms, true), 5, 5);  // returns once stopped
    stopper.join();
    EXPECT_EQ(r.launched_copy(), (std::vector<int>{1}));
    EXPECT_EQ(worker_pool->running_count, 1);  // the held task, not the one that never started
    r.release = true;
    wait_idle();
    while (threads.alive() > 0)
        std::this_thread::sleep_for(1ms);
}

// No thread at all and nothing running that could free one: waiting would
// never end, so each task runs on the launching thread.
TEST_F(Pool, WithNoThreadToBeHadEachTaskRunsOnTheLaunchingThreadInOrder) {
    std::atomic<int> refused{0};
    worker_pool->set_thread_starter([&refused](std::function<void()>) {
        // A pool that kept on trying would never return; stopping it after a
        // while fails the test instead of hanging it.
        if (++refused > 200) worker_pool->stop();
        return false;
    });
    std::vector<int> ran;
    bool all_here = true;
    std::int32_t launched = 0;
    worker_pool->start(
        [&](std::int32_t i) {
            ran.push_back(i);
            all_here = all_here && std::this_thread::get_id() == main_thread_;
            worker_pool->task_done();
        },
        3, 5, &launched);
    worker_pool->set_thread_starter({});
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(all_here);
    EXPECT_EQ(launched, 5);
    EXPECT_EQ(worker_pool->running_count, 0);
}

TEST(DelayWithEvents, ReturnsAfterItsTimeAndServesEvents) {
    struct CountingPump : PlainEventPump {
        int served = 0;
        void serve_pending() override { ++served; }
    };
    auto pump = std::make_shared<CountingPump>();
    WorkerPool pool(pump);
    pool.delay_with_events(1);
    EXPECT_GE(pump->served, 1);
    const auto start = std::chrono::steady_clock::now();
    pool.delay_with_events(20000);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

}  // namespace
