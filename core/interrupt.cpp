/*
 * Turns Ctrl+C into a callback. SIGINT is blocked, and a detached thread waits for it with
 * sigwait. The first signal runs on_first; the second ends the process at once with
 * kInterruptedExitCode.
 */
#include "core/interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

namespace core {

void watch_interrupts(std::function<void()> on_first) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    // Threads inherit the mask, so this must run before other threads start; a thread that still
    // has SIGINT unblocked could take the signal away from sigwait.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set, on_first = std::move(on_first)] {
        int signal = 0;
        sigwait(&set, &signal);
        on_first();
        sigwait(&set, &signal);
        static const char line[] = "\n";
        (void)!::write(STDERR_FILENO, line, sizeof line - 1);
        _exit(kInterruptedExitCode);
    }).detach();
}

}  // namespace core
