// The in-memory list under the shared list contract, and list_lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/list_lock.h"
#include "core/memory_list.h"
#include "tests/support/list_contract.h"

namespace {

using listcontract::ListContract;
using listcontract::ListFactory;

// Runs the shared list contract against core::MemoryList. The factory gives a name, a maker for a
// fresh list, and a wait function that polls done every millisecond and returns false after 10
// seconds.
INSTANTIATE_TEST_SUITE_P(Memory, ListContract,
                         ::testing::Values(ListFactory{
                             "memory", [] { return std::make_shared<core::MemoryList>(); },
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
    core::create_list_lock();
    ASSERT_TRUE(core::enter_list_lock());
    EXPECT_TRUE(core::enter_list_lock());  // re-entrant for its holder
    // Two enters and one leave, so this thread still holds the lock.
    core::leave_list_lock();
    std::atomic<int> waiter_got{-1};
    std::thread waiter([&] { waiter_got = core::enter_list_lock() ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Sleeping 20 ms gives the waiter time to block on the lock.
    EXPECT_EQ(waiter_got, -1);  // still waiting: the holder has not left
    // Deleting the lock wakes the blocked waiter, whose enter then returns false, not true.
    core::delete_list_lock();
    waiter.join();
    EXPECT_EQ(waiter_got, 0);
    core::leave_list_lock();  // the old holder's leave returns at once
    // Once the lock is deleted, enter fails at once instead of blocking.
    EXPECT_FALSE(core::enter_list_lock());
}

// Four threads each enter 200 times and record the most holders seen inside at once, which must
// stay 1.
TEST(ListLock, KeepsHoldersApart) {
    core::create_list_lock();
    std::atomic<int> inside{0};
    std::atomic<int> most_inside{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                core::ListLockGuard guard;
                const int now = ++inside;
                // Raises most_inside to now only if now is larger; compare_exchange_weak reloads
                // seen on failure and may fail spuriously, hence the loop.
                for (int seen = most_inside;
                     now > seen && !most_inside.compare_exchange_weak(seen, now);) {
                }
                // Yielding while inside widens the window in which a second holder would be
                // caught.
                std::this_thread::yield();
                --inside;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    core::delete_list_lock();
    EXPECT_EQ(most_inside, 1);
}

}  // namespace
