// An event pump for the window-less tests that stands in for the window's
// event loop: what a test posts runs on the thread that serves the pump, inside
// the pool's waits, as a second click or an import would in the window.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "pool/event_pump.h"

namespace coretest {

class ScriptedPump : public pool::EventPump {
  public:
    // Runs `action` once, the first time the pump is served while `when` holds.
    void post(std::function<bool()> when, std::function<void()> action) {
        std::lock_guard lock(mutex_);
        pending_.push_back({std::move(when), std::move(action)});
    }
    void post(std::function<void()> action) {
        post([] { return true; }, std::move(action));
    }

    void serve_pending() override {
        for (;;) {
            std::function<void()> ready;
            {
                std::lock_guard lock(mutex_);
                for (auto it = pending_.begin(); it != pending_.end(); ++it) {
                    if (it->when()) {
                        ready = std::move(it->action);
                        pending_.erase(it);
                        break;
                    }
                }
            }
            if (!ready) return;
            ready();
        }
    }

    void wait(std::chrono::microseconds longest) override {
        serve_pending();
        // Conditions are polled: a posted action waits at most a millisecond.
        const auto step =
            std::min<std::chrono::microseconds>(longest, std::chrono::milliseconds(1));
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, step, [this] { return woken_; });
        woken_ = false;
        lock.unlock();
        serve_pending();
    }

    void wake() override {
        {
            std::lock_guard lock(mutex_);
            woken_ = true;
        }
        cv_.notify_one();
    }

    bool idle() {
        std::lock_guard lock(mutex_);
        return pending_.empty();
    }

  private:
    struct Posted {
        std::function<bool()> when;
        std::function<void()> action;
    };
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
    std::vector<Posted> pending_;
};

// A new pump that lives as long as the process: a task's task_done wakes the
// pump just after its count drops, which can be after a test has seen the
// count reach zero and ended. Kept reachable, so no leak is reported.
inline ScriptedPump& lasting_pump() {
    static auto* const kept = new std::vector<std::unique_ptr<ScriptedPump>>;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    kept->push_back(std::make_unique<ScriptedPump>());
    return *kept->back();
}

}  // namespace coretest
