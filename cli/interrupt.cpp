#include "cli/interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "cli/exit_codes.h"
#include "files/atomic_file.h"
#include "pool/worker_pool.h"

namespace stdcheck {

namespace {

// The signals that ask a command to stop: Ctrl+C, kill's default and a
// terminal that went away.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The exit code once the work is done; -1 before. Signals are the process's,
// and so is this: the watcher thread reads it when one comes.
std::atomic<int> decided_exit{-1};

// Ends the process with the decided code, when there is one.
void exit_if_decided() {
    if (const int code = decided_exit.load(); code >= 0) {
        std::fflush(stdout);
        _exit(code);
    }
}

struct FirstInterrupt {
    std::mutex mutex;
    int signal = 0;
    std::function<void()> wake;
};

FirstInterrupt& first() {
    static auto* const state = new FirstInterrupt;  // the watcher may use it up to _exit
    return *state;
}

void take_first(int signal) {
    std::function<void()> wake;
    {
        std::lock_guard lock(first().mutex);
        first().signal = signal;
        wake = first().wake;
    }
    if (wake) wake();
}

}  // namespace

void decide_exit_code(int code) {
    decided_exit = code;
}

int first_interrupt() {
    std::lock_guard lock(first().mutex);
    return first().signal;
}

void wake_on_interrupt(std::function<void()> wake) {
    std::unique_lock lock(first().mutex);
    first().wake = wake;
    const bool come = first().signal != 0;
    lock.unlock();
    if (come && wake) wake();
}

void watch_interrupts(std::function<void(int signal)> on_first,
                      const pool::ThreadStarter& starter) {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kStopSignals)
        sigaddset(&set, s);
    // Blocked before the watcher starts: it inherits the mask, and no signal
    // can slip past it to the default action meanwhile.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    const auto start = starter ? starter : pool::ThreadStarter(&pool::start_detached_thread);
    const bool watching = start([set, on_first = std::move(on_first)] {
        int signal = 0;
        sigwait(&set, &signal);
        exit_if_decided();
        take_first(signal);
        on_first(signal);
        sigwait(&set, &signal);
        exit_if_decided();
        remove_unfinished_files();  // a write cut short leaves no temporary file
        static const char line[] = "\n";
        (void)!::write(STDERR_FILENO, line, sizeof line - 1);
        _exit(kExitSignalBase + signal);
    });
    // Blocked with no one to take them, the signals would be lost.
    if (!watching) pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace stdcheck
