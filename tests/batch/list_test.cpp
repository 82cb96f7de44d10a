// The in-memory list under the shared list contract, and list_lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "batch/batch_list.h"
#include "batch/list_lock.h"
#include "tests/support/list_contract.h"

namespace {

using listcontract::ListContract;
using listcontract::ListFactory;

INSTANTIATE_TEST_SUITE_P(Memory, ListContract,
                         ::testing::Values(ListFactory{
                             "memory", [] { return std::make_shared<stdcheck::MemoryList>(); },
                             [](const std::function<bool()>& done) {
                                 // Memory list calls run on the calling thread: nothing to serve.
                                 const auto deadline =
                                     std::chrono::steady_clock::now() + std::chrono::seconds(10);
                                 while (!done()) {
                                     if (std::chrono::steady_clock::now() > deadline) return false;
                                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                 }
                                 return true;
                             }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ListLock, WaiterIsReleasedWhenTheLockIsDeleted) {
    stdcheck::create_list_lock();
    ASSERT_TRUE(stdcheck::enter_list_lock());
    EXPECT_TRUE(stdcheck::enter_list_lock());  // re-entrant for its holder
    stdcheck::leave_list_lock();
    std::atomic<int> waiter_got{-1};
    std::atomic<bool> waiter_started{false};
    std::thread waiter([&] {
        waiter_started = true;
        waiter_got = stdcheck::enter_list_lock() ? 1 : 0;
    });
    // The waiter is known to be at the lock, and has had time to pass it.
    while (!waiter_started)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(waiter_got, -1);  // still waiting: the holder has not left
    stdcheck::delete_list_lock();
    waiter.join();
    EXPECT_EQ(waiter_got, 0);
    stdcheck::leave_list_lock();  // the old holder's leave returns at once
    EXPECT_FALSE(stdcheck::enter_list_lock());
}

TEST(ListLock, KeepsHoldersApart) {
    stdcheck::create_list_lock();
    std::atomic<int> inside{0};
    std::atomic<int> most_inside{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                stdcheck::ListLockGuard guard;
                const int now = ++inside;
                for (int seen = most_inside;
                     now > seen && !most_inside.compare_exchange_weak(seen, now);) {
                }
                std::this_thread::yield();
                --inside;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    stdcheck::delete_list_lock();
    EXPECT_EQ(most_inside, 1);
}

}  // namespace
