#include "cli/interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "files/atomic_file.h"
#include "pool/worker_pool.h"

namespace stdcheck {

void watch_interrupts(std::function<void()> on_first) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    // Blocked before the watcher starts: it inherits the mask, and no SIGINT
    // can slip past it to the default action meanwhile.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    const bool watching = pool::start_thread([set, on_first = std::move(on_first)] {
        int signal = 0;
        sigwait(&set, &signal);
        on_first();
        sigwait(&set, &signal);
        remove_unfinished_files();  // a write cut short leaves no temporary file
        static const char line[] = "\n";
        (void)!::write(STDERR_FILENO, line, sizeof line - 1);
        _exit(kInterruptedExitCode);
    });
    // Blocked with no one to take it, a Ctrl+C would be lost.
    if (!watching) pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace stdcheck
