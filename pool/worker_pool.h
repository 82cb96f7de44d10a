// One task per list row, each on a thread of its own, at most `limit` in
// flight, launched from the window thread while it keeps serving events.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "pool/event_pump.h"

namespace pool {

// A task routine: takes the 1-based launch index, runs on its own thread, and
// calls task_done() on its pool once at its end.
using PoolTask = std::function<void(std::int32_t index)>;

// Starts `routine` on a thread of its own, detached; false when no thread could
// be had (the system's thread or memory limit).
using ThreadStarter = std::function<bool(std::function<void()> routine)>;

// The program's pool: made once by the start-up sequence and passed to whoever
// launches or waits. Tasks hold it (through their run) until they end, so a
// late task_done always lands on a live pool.
class WorkerPool {
  public:
    // `pump`: the launching thread's events, served while it waits; null: a
    // plain pump (no window). The pool keeps it as long as it lives itself.
    explicit WorkerPool(std::shared_ptr<EventPump> pump = nullptr);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Tasks launched and not yet reported done; shared by nested runs.
    std::atomic<std::int32_t> running_count{0};
    std::atomic<std::int32_t> paused{0};
    std::atomic<std::int32_t> stop_requested{0};

    // Launches task(1..count) in order, at most `limit` in flight (a limit below
    // 1 counts as 1), serving events while it waits. Returns the seconds taken,
    // once the last task is launched and fewer than `limit` are in flight. A
    // launch whose thread cannot be started waits for a running task to end and
    // tries again, so no index is skipped; a stop ends those tries too. When no
    // task runs to free a thread, the task runs on the calling thread instead,
    // which serves no events until it ends: a task must be fit to run there
    // whenever none of its fellows is in flight.
    // `launched`, when given, receives how many tasks this run launched.
    double start(const PoolTask& task, std::int32_t limit, std::int32_t count,
                 std::int32_t* launched = nullptr);
    void pause();
    void resume();
    void stop();
    void task_done();

    // The pump the pool waits with; another may stand in for a while (the
    // command line's, which also hears Ctrl+C; its owner keeps it alive that
    // long); null puts the pool's own back.
    EventPump& event_pump();
    void set_event_pump(EventPump* pump);
    // Waits `units` microseconds, serving the calling thread's events meanwhile.
    void delay_with_events(std::int32_t units);

    // The starter the pool launches with; an empty one puts std::thread back.
    void set_thread_starter(ThreadStarter starter);
    // Starts `routine` with that starter, for threads of the program's own
    // beside the pool's; false when no thread could be had.
    bool start_thread(std::function<void()> routine);

  private:
    ThreadStarter current_starter();

    PlainEventPump plain_pump_;
    const std::shared_ptr<EventPump> own_pump_;
    std::atomic<EventPump*> own_or_plain_;
    std::atomic<EventPump*> pump_;
    std::mutex starter_mutex_;
    ThreadStarter starter_;
};

// Starts `routine` on a std::thread of its own, detached; false when none
// could be had. For a thread started before the pool is made.
bool start_detached_thread(std::function<void()> routine);

// Returns freed heap memory to the system (glibc malloc_trim).
void trim_working_set();
// Milliseconds from a monotonic clock; wraps around in 32 bits.
std::int32_t tick_count();

}  // namespace pool
