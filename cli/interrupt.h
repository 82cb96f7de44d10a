// Ctrl+C for a command that should end cleanly: the first SIGINT calls
// `on_first` (from a thread of its own, not from a signal handler), a second
// one ends the process at once with exit code 130.
#pragma once

#include <functional>

namespace stdcheck {

// Takes SIGINT for the rest of the process. Call before any other thread is
// started, so that every thread inherits SIGINT blocked and only the
// watcher's sigwait receives it. When no thread can be had for the watcher,
// SIGINT is left unblocked with its default action: the first Ctrl+C ends the
// process at once and `on_first` is never called.
void watch_interrupts(std::function<void()> on_first);

// Exit code of a command ended by Ctrl+C.
constexpr int kInterruptedExitCode = 130;

}  // namespace stdcheck
