#include "pool/worker_pool.h"

#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace pool {

namespace {

using Clock = std::chrono::steady_clock;

// How long a full or paused run sleeps at most before it tests again; a task's
// task_done, resume and stop wake it at once, and window events are served as
// they arrive.
constexpr auto kLongestIdleWait = std::chrono::milliseconds(50);
// malloc_trim walks the whole heap; trimming on every pass of a busy loop
// would cost more than it returns.
constexpr auto kTrimInterval = std::chrono::milliseconds(100);

void trim_if_due(Clock::time_point& last_trim) {
    const auto now = Clock::now();
    if (now - last_trim >= kTrimInterval) {
        trim_working_set();
        last_trim = now;
    }
}

}  // namespace

bool start_detached_thread(std::function<void()> routine) {
    try {
        std::thread(std::move(routine)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void PlainEventPump::wait(std::chrono::microseconds longest) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, longest, [&] { return woken_; });
    woken_ = false;
}

void PlainEventPump::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    cv_.notify_one();
}

WorkerPool::WorkerPool(std::shared_ptr<EventPump> pump)
    : own_pump_(std::move(pump)),
      own_or_plain_(own_pump_ ? own_pump_.get() : &plain_pump_),
      pump_(own_or_plain_.load()) {}

EventPump& WorkerPool::event_pump() {
    return *pump_.load();
}

void WorkerPool::set_event_pump(EventPump* pump) {
    pump_ = pump != nullptr ? pump : own_or_plain_.load();
}

void WorkerPool::set_thread_starter(ThreadStarter starter) {
    std::lock_guard lock(starter_mutex_);
    starter_ = std::move(starter);
}

ThreadStarter WorkerPool::current_starter() {
    std::lock_guard lock(starter_mutex_);
    return starter_ ? starter_ : ThreadStarter(&start_detached_thread);
}

bool WorkerPool::start_thread(std::function<void()> routine) {
    return current_starter()(std::move(routine));
}

double WorkerPool::start(const PoolTask& task, std::int32_t limit, std::int32_t count,
                         std::int32_t* launched) {
    const std::int32_t started_at = tick_count();
    if (limit < 1) limit = 1;  // no second task could ever start otherwise
    paused = 0;
    stop_requested = 0;
    auto last_trim = Clock::now() - kTrimInterval;
    const ThreadStarter starter = current_starter();
    if (launched != nullptr) *launched = 0;
    for (std::int32_t i = 1; i <= count; ++i) {
        if (stop_requested == 1) break;
        ++running_count;
        bool started = starter([task, i] { task(i); });
        while (!started && stop_requested == 0) {
            // No thread to be had: the task never ran, so its slot is free
            // again. A running task's end frees a thread; wait for one, then
            // try again.
            if (--running_count == 0) {
                // None runs, so none will free a thread: waiting would never
                // end. The task runs here instead and reports done itself.
                ++running_count;
                task(i);
                started = true;
                break;
            }
            trim_if_due(last_trim);
            event_pump().wait(kLongestIdleWait);
            ++running_count;
            started = starter([task, i] { task(i); });
        }
        if (!started) {
            --running_count;
            break;  // stopped while waiting for a thread
        }
        if (launched != nullptr) *launched = i;
        while (running_count >= limit || (paused == 1 && stop_requested == 0)) {
            trim_if_due(last_trim);
            event_pump().wait(kLongestIdleWait);
        }
        delay_with_events(1);
    }
    trim_working_set();
    return static_cast<double>(tick_count() - started_at) / 1000.0;
}

void WorkerPool::pause() {
    paused = 1;
}

void WorkerPool::resume() {
    paused = 0;
    event_pump().wake();
}

void WorkerPool::stop() {
    stop_requested = 1;
    event_pump().wake();
}

void WorkerPool::task_done() {
    --running_count;
    event_pump().wake();
}

void WorkerPool::delay_with_events(std::int32_t units) {
    const auto due = Clock::now() + std::chrono::microseconds(units < 0 ? 0 : units);
    EventPump& pump = event_pump();
    pump.serve_pending();
    for (auto now = Clock::now(); now < due; now = Clock::now()) {
        pump.wait(std::chrono::duration_cast<std::chrono::microseconds>(due - now));
    }
}

void trim_working_set() {
    malloc_trim(0);
}

std::int32_t tick_count() {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

}  // namespace pool
